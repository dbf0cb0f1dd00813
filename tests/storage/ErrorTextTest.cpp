/*
 * Checks how an error number becomes text. Numbers without a source go to the system messages;
 * source 1, in the bits from 16 up, means the string table of the recorded module, with up to two
 * inserts; whatever has no text gives the number in hexadecimal. The module is global state, so
 * the fixture records it before each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/LastError.h"
#include "platform/SystemMessages.h"
#include "storage/ErrorText.h"
#include "storage/OwnModule.h"

namespace {

const std::string kLongText(600, 'L');

const Platform::CStringTableEntry kStrings[] = {
    {664, "%1 version %2"},
    {665, "Report formula \"%1\" is incorrect"},
    {700, kLongText.c_str()},
    {701, "%2 before %1, 100%"},
};
const Platform::CModule kTestModule = {"test", kStrings, std::size(kStrings), &kStrings};

// Records the test's own string table for message source 1, and forgets it afterwards.
class ErrorTextTest : public testing::Test {
protected:
    void SetUp() override { RecordOwnModule(&kTestModule); }
    void TearDown() override { RecordOwnModule(nullptr); }
};

}  // namespace

TEST_F(ErrorTextTest, SystemMessage)
{
    const char* system = Platform::GetSystemMessageText(ERROR_ACCESS_DENIED);
    ASSERT_NE(system, nullptr);
    // A different error is planted to show that building a text leaves the caller's last error
    // alone.
    Platform::SetLastError(ERROR_LOCK_VIOLATION);
    CErrorText text(ERROR_ACCESS_DENIED);
    EXPECT_STREQ(text.GetText(), system);
    EXPECT_EQ(Platform::GetLastError(), ERROR_LOCK_VIOLATION);
}

TEST_F(ErrorTextTest, ModuleStringsWithInserts)
{
    // 66200 is 0x10000 + 664: source 1, string 664.
    EXPECT_STREQ(CErrorText(66200, "Orvane", "1.0.0").GetText(), "Orvane version 1.0.0");
    // Without inserts the marks stay; with one insert only %1 is replaced.
    EXPECT_STREQ(CErrorText(66200).GetText(), "%1 version %2");
    EXPECT_STREQ(CErrorText(66200, "Orvane").GetText(), "Orvane version %2");
    EXPECT_STREQ(CErrorText(0x10000 + 665, "{@Total}").GetText(),
                 "Report formula \"{@Total}\" is incorrect");
    // Inserts go by their number, not by their order in the string, and a percent sign without a
    // digit stays.
    EXPECT_STREQ(CErrorText(0x10000 + 701, "A", "B").GetText(), "B before A, 100%");
    EXPECT_STREQ(CErrorText(66200, nullptr, "2").GetText(), " version 2");
    // The high bits 28-31 do not belong to the source.
    EXPECT_STREQ(CErrorText(0xF0010298, "X", "Y").GetText(), "X version Y");
}

TEST_F(ErrorTextTest, ModuleStringsAreCutAt500Characters)
{
    EXPECT_EQ(CErrorText(0x10000 + 700).GetText(), kLongText.substr(0, 500));
}

TEST_F(ErrorTextTest, NumbersWithoutTextGiveTheNumber)
{
    const struct {
        DWORD number;
        const char* text;
    } cases[] = {
        {0x10FFF, "Error 00010FFF"},      // no such string
        {0x20298, "Error 00020298"},      // unknown source
        {0xABCDEF01, "Error ABCDEF01"},   // unknown source, upper bits set
    };
    for (const auto& c : cases) {
        Platform::SetLastError(ERROR_HANDLE_EOF);
        EXPECT_STREQ(CErrorText(c.number, "a", "b").GetText(), c.text);
        EXPECT_EQ(Platform::GetLastError(), ERROR_HANDLE_EOF);
    }
    // Without a recorded module, the number that gave a text above has none and falls back to its
    // hexadecimal form.
    RecordOwnModule(nullptr);
    EXPECT_STREQ(CErrorText(66200).GetText(), "Error 00010298");
}
