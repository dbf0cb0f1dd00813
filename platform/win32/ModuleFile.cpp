// The file of a module and the version record of a file, read from its VERSIONINFO resource.
#include "platform/Module.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

// The string values a version record carries, in the order the build writes them.
constexpr const char* kStringNames[] = {
    "ProductName", "ProductVersion", "FileDescription", "FileVersion", "LegalCopyright", "Comments",
    "CompanyName", "InternalName", "OriginalFilename", "LegalTrademarks", "PrivateBuild", "SpecialBuild",
};

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

void AddEntry(std::string& record, const std::string& key, const std::string& value)
{
    record += key;
    record += '\0';
    record += value;
    record += '\0';
}

// The resource's translations: pairs of language and code page.
std::vector<std::pair<WORD, WORD>> Translations(const std::vector<char>& block)
{
    std::vector<std::pair<WORD, WORD>> translations;
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &length))
        return translations;
    const auto* words = static_cast<const WORD*>(data);
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
        translations.emplace_back(words[i], words[i + 1]);
    return translations;
}

// The module that holds an address, without taking a reference on it; null when none does.
HMODULE ModuleOfAddress(const void* address)
{
    HMODULE handle = nullptr;
    if (!address ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(address), &handle))
        return nullptr;
    return handle;
}

}  // namespace

// LoadStringA's longest text: a string resource holds at most 65535 characters, our texts far
// fewer. Texts once loaded stay in a table of the module's handle and id, so the pointer handed
// out lives as long as the compiled-in texts of other systems do.
const char* LoadResourceString(const CModule& module, UINT id)
{
    HMODULE handle = ModuleOfAddress(module.anchor);
    if (!handle)
        return nullptr;
    static std::mutex mutex;
    static std::map<std::pair<HMODULE, UINT>, std::string> loaded;
    std::lock_guard<std::mutex> hold(mutex);
    const auto known = loaded.find({handle, id});
    if (known != loaded.end())
        return known->second.c_str();
    std::vector<char> text(65536);
    const int length = LoadStringA(handle, id, text.data(), static_cast<int>(text.size()));
    if (length <= 0)
        return nullptr;
    return loaded.emplace(std::make_pair(handle, id), std::string(text.data(), length)).first->second.c_str();
}

std::string GetModuleFileName(const CModule* module)
{
    if (!module || !module->anchor)
        return GetProgramPath();
    HMODULE handle = ModuleOfAddress(module->anchor);
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::string();
    }
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const WIN32_DWORD length = ::GetModuleFileNameA(handle, buffer.data(), static_cast<WIN32_DWORD>(buffer.size()));
        if (length == 0) {
            SetLastErrorFromSystem();
            return std::string();
        }
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

BOOL ReadVersionResource(const char* file, std::string& record)
{
    record.clear();
    std::string native;
    if (!file)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!ToNativePath(file, native))
        return FALSE;
    if (GetFileAttributesA(native.c_str()) == INVALID_FILE_ATTRIBUTES) {
        SetLastErrorFromSystem();
        return FALSE;
    }
    WIN32_DWORD ignored = 0;
    const WIN32_DWORD size = GetFileVersionInfoSizeA(native.c_str(), &ignored);
    if (size == 0) {
        const WIN32_DWORD error = ::GetLastError();
        // A file that is no module, or a module without the resource.
        return Fail(error == ERROR_RESOURCE_DATA_NOT_FOUND || error == ERROR_RESOURCE_TYPE_NOT_FOUND ||
                            error == ERROR_RESOURCE_NAME_NOT_FOUND
                        ? ERROR_NOT_SUPPORTED
                        : ERROR_INVALID_DATA);
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(native.c_str(), 0, size, block.data()))
        return Fail(ERROR_INVALID_DATA);
    const std::vector<std::pair<WORD, WORD>> translations = Translations(block);
    if (translations.empty())
        return Fail(ERROR_NOT_SUPPORTED);
    for (const auto& [language, codePage] : translations) {
        char code[9];
        snprintf(code, sizeof code, "%04X%04X", language, codePage);
        AddEntry(record, "\\VarFileInfo\\Translation", code);
        snprintf(code, sizeof code, "%04x%04x", language, codePage);
        const std::string table = std::string("\\StringFileInfo\\") + code + "\\";
        for (const char* name : kStringNames) {
            void* text = nullptr;
            UINT length = 0;
            if (VerQueryValueA(block.data(), (table + name).c_str(), &text, &length))
                AddEntry(record, table + name, length > 0 ? std::string(static_cast<const char*>(text)) : std::string());
        }
    }
    return TRUE;
}

}  // namespace Platform
