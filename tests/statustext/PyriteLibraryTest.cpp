// The library as a module of its own: its exports, and a string table and module record that
// stay apart from the program's although both are built from the same sources.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/Module.h"
#include "statustext/Pyrite.h"
#include "storage/ErrorText.h"
#include "storage/OwnModule.h"
#include "tests/TestSupport.h"

namespace {

const std::string kLibrary = ORVANE_BIN_DIR "/libPyrite.so";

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
