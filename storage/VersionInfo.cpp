/*
 * Reads named texts from the version resource of a module. The constructor loads the record, takes
 * its first language and code page and builds the path prefix of that string table; each getter
 * then has GetValue complete the path and query the stored record. Validity is set as the last
 * step, so a failure anywhere before it makes every getter return an empty text.
 */
#include "storage/VersionInfo.h"

#include <cstdio>

#include "platform/NativePath.h"

namespace {

// The first translation entry: eight hexadecimal digits, language then code page.
BOOL ParseTranslation(const std::string& value, unsigned& language, unsigned& codePage)
{
    // Further entries may follow; only the first eight digits are read.
    if (value.size() < 8)
        return FALSE;
    unsigned numbers[2] = {0, 0};
    for (size_t i = 0; i < 8; ++i) {
        const char c = value[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return FALSE;
        // Digits 0-3 go to the language, 4-7 to the code page: "040904B0" gives 0x0409 and 0x04B0.
        // The results are handed out only after all eight have passed.
        numbers[i / 4] = numbers[i / 4] * 16 + digit;
    }
    language = numbers[0];
    codePage = numbers[1];
    return TRUE;
}

}  // namespace

CVersionInfo::CVersionInfo(const Platform::CModule* module)
{
    const std::string file =
        module ? Platform::GetModuleFileName(module) : Platform::GetProgramPath();
    if (file.empty() || !Platform::ReadVersionResource(file.c_str(), m_record))
        return;
    std::string translation;
    unsigned language = 0;
    unsigned codePage = 0;
    if (!Platform::QueryVersionValue(m_record, "\\VarFileInfo\\Translation", translation) ||
        !ParseTranslation(translation, language, codePage) || language == 0 || codePage == 0)
        return;
    char prefix[40];
    // The fixed part takes 16 characters, the two numbers 4 each as neither exceeds 0xFFFF; with
    // the closing zero that is 25 of the 40 bytes.
    snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x", language, codePage);
    m_prefix.Assign(prefix);
    m_valid = TRUE;
}

CStringBuffer CVersionInfo::GetProductName() const
{
    return GetValue("%s\\ProductName");
}

CStringBuffer CVersionInfo::GetProductVersion() const
{
    return GetValue("%s\\ProductVersion");
}

CStringBuffer CVersionInfo::GetComments() const
{
    return GetValue("%s\\Comments");
}

CStringBuffer CVersionInfo::GetFileDescription() const
{
    return GetValue("%s\\FileDescription");
}

CStringBuffer CVersionInfo::GetFileVersion() const
{
    return GetValue("%s\\FileVersion");
}

CStringBuffer CVersionInfo::GetLegalCopyright() const
{
    return GetValue("%s\\LegalCopyright");
}

CStringBuffer CVersionInfo::GetValue(const char* format) const
{
    if (!m_valid)
        return CStringBuffer();
    // The format must hold exactly one %s, which the prefix fills, as in
    // "\StringFileInfo\040904b0\ProductName".
    const CStringBuffer subBlock(format, m_prefix.GetText());
    std::string value;
    if (!Platform::QueryVersionValue(m_record, subBlock.GetText(), value))
        return CStringBuffer();
    return CStringBuffer(value.c_str());
}
