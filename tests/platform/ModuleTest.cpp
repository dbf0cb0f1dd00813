/*
 * Checks the lookup of strings and file names for a module and the reading of the version record
 * that a program file carries. A module is described by a string table and an anchor, an address
 * whose containing file is the module's file. The version tests read the record out of the running
 * test program and then query values from it by path. The last test writes altered copies of that
 * same program to a temporary directory and expects a particular error for each kind of damage.
 */
#include <gtest/gtest.h>
#include <elf.h>

#include <cstring>
#include <string>

#include "platform/LastError.h"
#include "platform/Module.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"

using namespace Platform;

namespace {

// The ids must stay in ascending order, as the lookup is for sorted tables, and the count in
// kTestModule must follow the number of entries.
const CStringTableEntry kStrings[] = {{1, "one"}, {7, "seven"}, {664, "%1 version %2"}, {65535, "last"}};
// Only its address is used: it lies in the test program, so the module's file is the test program
// itself.
int g_anchorInProgram;
const CModule kTestModule = {"test", kStrings, 4, &g_anchorInProgram};

// Returns the error of reading a file's version record, or ERROR_SUCCESS. The record starts with
// stale text, so the check inside also proves that a failed read empties it and a successful one
// fills it.
DWORD ReadError(const std::string& path)
{
    std::string record = "stale";
    SetLastError(0);
    const BOOL read = ReadVersionResource(path.c_str(), record);
    EXPECT_EQ(record.empty(), !read);
    return read ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

TEST(Module, LoadModuleStringFindsIdsInTheSortedTable)
{
    for (const auto& entry : kStrings)
        EXPECT_STREQ(LoadModuleString(kTestModule, entry.id), entry.text);
    // Ids before the first entry, in a gap, directly on both sides of 664, and past the last
    // entry, where a search is most likely to run off the table or settle on a neighbour.
    for (UINT missing : {0u, 2u, 663u, 665u, 70000u})
        EXPECT_EQ(LoadModuleString(kTestModule, missing), nullptr);
    const CModule empty = {"empty", nullptr, 0, nullptr};
    EXPECT_EQ(LoadModuleString(empty, 1), nullptr);
}

TEST(Module, ModuleFileNameFromTheAnchor)
{
    EXPECT_EQ(GetModuleFileName(&kTestModule), GetProgramPath());
    // An address inside the platform library names the library's file.
    const CModule library = {"platform", nullptr, 0, reinterpret_cast<const void*>(&ReadVersionResource)};
    const std::string file = GetModuleFileName(&library);
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "libOrvanePlatform.so");
}

TEST(Module, VersionRecordOfTheTestProgram)
{
    std::string record;
    ASSERT_TRUE(ReadVersionResource(GetModuleFileName(&kTestModule).c_str(), record));
    std::string value;
    // The translation value is the name of the block under StringFileInfo that the following
    // queries use.
    ASSERT_TRUE(QueryVersionValue(record, "\\VarFileInfo\\Translation", value));
    EXPECT_EQ(value, "040904E4");
    ASSERT_TRUE(QueryVersionValue(record, "\\StringFileInfo\\040904E4\\ProductName", value));  // any case
    EXPECT_EQ(value, "Orvane");
    ASSERT_TRUE(QueryVersionValue(record, "\\StringFileInfo\\040904e4\\FileDescription", value));
    EXPECT_EQ(value, "Orvane platform tests");
    ASSERT_TRUE(QueryVersionValue(record, "\\StringFileInfo\\040904e4\\LegalCopyright", value));
    EXPECT_EQ(value, "Copyright (C) 2026 Orvane developers");
    std::string product;
    ASSERT_TRUE(QueryVersionValue(record, "\\StringFileInfo\\040904e4\\ProductVersion", product));
    ASSERT_TRUE(QueryVersionValue(record, "\\StringFileInfo\\040904e4\\FileVersion", value));
    // The two versions are compared with each other and not with a fixed text, so a new version
    // number needs no change here.
    EXPECT_EQ(value, product);
    EXPECT_NE(value.find('.'), std::string::npos);
    SetLastError(0);
    EXPECT_FALSE(QueryVersionValue(record, "\\StringFileInfo\\040904e4\\PrivateBuild", value));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, "");
    // The library carries no record.
    EXPECT_EQ(ReadError(GetProgramDirectory() + "/libOrvanePlatform.so"), ERROR_NOT_SUPPORTED);
}

TEST(Module, QueryVersionValueOfDamagedRecords)
{
    // The length is given because the text has nulls inside. The 26 bytes include the literal's
    // own terminator, giving "two" a second null after it. Runs of extra nulls between the pairs
    // must be skipped and not taken for empty names.
    const std::string padded("\0\0key\0value\0\0\0second\0two\0", 26);
    std::string value;
    EXPECT_TRUE(QueryVersionValue(padded, "SECOND", value));
    EXPECT_EQ(value, "two");
    // A name without a value, a value whose terminating null is cut off (3 + 1 + 5 = 9 bytes), and
    // an empty record. An unterminated value is not returned, even though its text is there.
    for (const std::string& bad : {std::string("key"), std::string("key\0value", 9), std::string()}) {
        SetLastError(0);
        EXPECT_FALSE(QueryVersionValue(bad, "key", value));
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}

TEST(Module, DamagedFilesGiveErrorsNotCrashes)
{
    CTempDirectory directory;
    const std::string program = ReadWholeFile(GetProgramPath());
    ASSERT_GT(program.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    memcpy(&header, program.data(), sizeof header);

    auto write = [&](const std::string& name, const std::string& bytes) {
        WriteWholeFile(directory.File(name), bytes);
        return directory.File(name);
    };
    // Each call changes a fresh copy of the original header, so every file written below has just
    // one fault.
    auto patched = [&](auto change) {
        Elf64_Ehdr copy = header;
        change(copy);
        std::string bytes = program;
        memcpy(bytes.data(), &copy, sizeof copy);
        return bytes;
    };
    EXPECT_EQ(ReadError(directory.File("missing")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadError(directory.Path()), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadError(write("text.txt", "just some text, long enough to be a header of a kind ...........")),
              ERROR_INVALID_DATA);
    EXPECT_EQ(ReadError(write("empty", "")), ERROR_INVALID_DATA);
    // An Elf64_Ehdr has 64 bytes, so 40 bytes end inside the header.
    EXPECT_EQ(ReadError(write("header-only", program.substr(0, 40))), ERROR_INVALID_DATA);
    // The file ends 10 bytes into the section header table, before its first entry is complete.
    EXPECT_EQ(ReadError(write("no-sections", program.substr(0, static_cast<size_t>(header.e_shoff) + 10))),
              ERROR_INVALID_DATA);
    EXPECT_EQ(ReadError(write("cut", program.substr(0, program.size() - 1))), ERROR_INVALID_DATA);
    // An offset this close to the top of 64 bits wraps to a small number when the table's size is
    // added, so a plain comparison of the sum with the file size would accept it.
    EXPECT_EQ(ReadError(write("far-table", patched([](Elf64_Ehdr& h) { h.e_shoff = ~0ULL - 8; }))), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadError(write("entry-size", patched([](Elf64_Ehdr& h) { h.e_shentsize = 32; }))), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadError(write("count", patched([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; }))), ERROR_INVALID_DATA);
    // Valid section indexes end at e_shnum - 1, so this is the first one outside the table.
    EXPECT_EQ(ReadError(write("names", patched([](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; }))), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadError(write("class", patched([](Elf64_Ehdr& h) { h.e_ident[EI_CLASS] = ELFCLASS32; }))),
              ERROR_NOT_SUPPORTED);
    // The unchanged copy reads well, which shows that the errors above come from the damage and
    // not from copying the file.
    EXPECT_EQ(ReadError(write("intact", program)), ERROR_SUCCESS);
}
