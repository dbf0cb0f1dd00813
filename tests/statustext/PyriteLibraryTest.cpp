// The library as a module of its own: its exports, and a string table and module record that
// stay apart from the program's although both are built from the same sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/Module.h"
#include "statustext/Pyrite.h"
#include "storage/ErrorText.h"
#include "storage/OwnModule.h"
#include "tests/TestSupport.h"
#ifdef _WIN32
#include <iterator>
#include <vector>

#include "platform/win32/Win32Api.h"
#endif

namespace {

const std::string kLibrary = PyriteLibraryPath();

#ifdef _WIN32
// The export directory of a PE file, read from the file: each exported name with its ordinal.
// Every offset is checked against the file before it is read.
class CPeExports {
public:
    explicit CPeExports(const std::string& bytes) : m_bytes(bytes) {}

    bool Read(std::map<std::string, uint32_t>& ordinals)
    {
        uint32_t peAt = 0, directoryRva = 0, base = 0, names = 0, nameTable = 0, ordinalTable = 0;
        uint16_t sectionCount = 0, optionalSize = 0;
        if (!Get(0x3C, peAt) || m_bytes.compare(peAt, 4, std::string("PE\0\0", 4)) != 0 ||
            !Get(peAt + 6, sectionCount) || !Get(peAt + 20, optionalSize))
            return false;
        const size_t optional = peAt + 24;
        uint16_t magic = 0;
        // PE32+: the data directories begin 112 bytes into the optional header, the export
        // directory first.
        if (!Get(optional, magic) || magic != 0x20B || !Get(optional + 112, directoryRva))
            return false;
        m_sections = optional + optionalSize;
        m_sectionCount = sectionCount;
        size_t directory = 0;
        if (!Offset(directoryRva, directory) || !Get(directory + 16, base) || !Get(directory + 24, names) ||
            !Get(directory + 32, nameTable) || !Get(directory + 36, ordinalTable))
            return false;
        size_t nameAt = 0, ordinalAt = 0;
        if (!Offset(nameTable, nameAt) || !Offset(ordinalTable, ordinalAt))
            return false;
        for (uint32_t i = 0; i < names; ++i) {
            uint32_t nameRva = 0;
            uint16_t index = 0;
            size_t text = 0;
            if (!Get(nameAt + 4 * i, nameRva) || !Get(ordinalAt + 2 * i, index) || !Offset(nameRva, text))
                return false;
            const size_t end = m_bytes.find('\0', text);
            if (end == std::string::npos)
                return false;
            ordinals[m_bytes.substr(text, end - text)] = base + index;
        }
        return true;
    }

private:
    template <typename T>
    bool Get(size_t at, T& value) const
    {
        if (at > m_bytes.size() || sizeof(T) > m_bytes.size() - at)
            return false;
        memcpy(&value, m_bytes.data() + at, sizeof(T));
        return true;
    }

    // The file offset of a relative virtual address, through the section table.
    bool Offset(uint32_t rva, size_t& offset) const
    {
        for (uint16_t i = 0; i < m_sectionCount; ++i) {
            const size_t header = m_sections + 40 * size_t(i);
            uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawAt = 0;
            if (!Get(header + 8, virtualSize) || !Get(header + 12, virtualAddress) || !Get(header + 16, rawSize) ||
                !Get(header + 20, rawAt))
                return false;
            if (rva >= virtualAddress && rva - virtualAddress < std::max(virtualSize, rawSize)) {
                offset = size_t(rawAt) + (rva - virtualAddress);
                return offset < m_bytes.size();
            }
        }
        return false;
    }

    const std::string& m_bytes;
    size_t m_sections = 0;
    uint16_t m_sectionCount = 0;
};

TEST(PyriteLibrary, ExportsTheFiveTextFunctionsByNameAndOrdinal)
{
    const std::string bytes = ReadWholeFile(kLibrary);
    std::map<std::string, uint32_t> ordinals;
    ASSERT_TRUE(CPeExports(bytes).Read(ordinals)) << kLibrary;
    const std::map<std::string, uint32_t> expected = {{"statusString", 1},      {"statusClass", 2},
                                                      {"statusLongString", 3},  {"statusShortString", 4},
                                                      {"mapiLongString", 5}};
    EXPECT_EQ(ordinals, expected);
}

// The table the Linux library compiles in, which the Windows build makes the DLL's string table.
constexpr Platform::CStringTableEntry kCompiledTable[] = {
#include "statustext/PyriteStrings.inc"
};

BOOL CALLBACK AddStringBlock(HMODULE, LPCSTR, LPSTR name, LONG_PTR blocks)
{
    reinterpret_cast<std::vector<UINT>*>(blocks)->push_back(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

// Read from the file as resources, apart from the library's own loading: every text of the
// table, under its number, and no other.
TEST(PyriteLibrary, CarriesTheTableAsItsStringResources)
{
    HMODULE module = LoadLibraryExA(kLibrary.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << kLibrary;
    char text[4096];
    for (const Platform::CStringTableEntry& entry : kCompiledTable) {
        const int length = LoadStringA(module, entry.id, text, sizeof text);
        EXPECT_EQ(std::string(text, std::max(length, 0)), entry.text) << entry.id;
    }
    // String resources come in blocks of 16 numbers: block n holds 16 (n - 1) to 16 n - 1.
    std::vector<UINT> blocks;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(6), AddStringBlock, reinterpret_cast<LONG_PTR>(&blocks));
    size_t count = 0;
    for (UINT block : blocks) {
        for (UINT id = (block - 1) * 16; id < block * 16; ++id)
            count += LoadStringA(module, id, text, sizeof text) > 0;
    }
    EXPECT_EQ(count, std::size(kCompiledTable));
    FreeLibrary(module);
}
#else
TEST(PyriteLibrary, ExportsExactlyTheFiveTextFunctions)
{
    std::string output;
    ASSERT_EQ(RunProgram({"/usr/bin/nm", "-D", "--defined-only", kLibrary}, &output), 0);
    std::set<std::string> functions;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        EXPECT_EQ(type, "T") << line;
        functions.insert(name);
    }
    const std::set<std::string> expected = {"statusString", "statusClass", "statusLongString",
                                            "statusShortString", "mapiLongString"};
    EXPECT_EQ(functions, expected);
}
#endif

// Text 4001 ("%1") and 8001 exist only in the library's string table.
TEST(PyriteLibrary, ProgramDoesNotSeeTheLibrarysModule)
{
    char buffer[64];
    EXPECT_STREQ(statusShortString(4711, buffer, sizeof buffer), "4711");
    EXPECT_STREQ(CErrorText(0x10000 + 4001, "4711").GetText(), "Error 00010FA1");
    const Platform::CModule* module = GetOwnModule();
    if (module) {
        EXPECT_EQ(Platform::LoadModuleString(*module, 4001), nullptr);
    }
}

TEST(PyriteLibrary, ProgramAndLibraryEachLoadFromTheirOwnModule)
{
    static const Platform::CStringTableEntry strings[] = {{8001, "program text %1"}};
    static const Platform::CModule program = {"test program", strings, std::size(strings), strings};
    const Platform::CModule* before = GetOwnModule();
    RecordOwnModule(&program);

    char buffer[64];
    EXPECT_STREQ(statusLongString(4711, buffer, sizeof buffer), "Unexpected status code 4711");
    EXPECT_STREQ(CErrorText(0x10000 + 8001, "4711").GetText(), "program text 4711");

    RecordOwnModule(before);
}

TEST(PyriteLibrary, CarriesItsVersionRecord)
{
    std::string record;
    ASSERT_TRUE(Platform::ReadVersionResource(kLibrary.c_str(), record));
    std::string description;
    ASSERT_TRUE(Platform::QueryVersionValue(record, "\\StringFileInfo\\040904e4\\FileDescription",
                                            description));
    EXPECT_EQ(description, "Pyrite status text library");
}

}  // namespace
