#include <gtest/gtest.h>

#include <string>

#include "platform/LastError.h"
#include "storage/Utf8Text.h"

namespace {

struct CAnsiCase {
    const char* utf8;
    const char* ansi;
};

TEST(Utf8TextTest, TableTextRoundTripsThroughUtf8)
{
    const CAnsiCase cases[] = {
        {"", ""},
        {"Invoice 12", "Invoice 12"},
        {"M\xC3\xBC" "ller \xE2\x82\xAC" "5", "M\xFCller \x80" "5"},   // u umlaut, euro sign
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D", "\x93quoted\x94"},
        {"\xC2\x81", "\x81"},   // an unassigned byte comes back as the C1 control of its number
    };
    for (const CAnsiCase& c : cases) {
        std::string ansi = "old";
        ASSERT_TRUE(CUtf8Text::ToAnsi(c.utf8, ansi)) << c.utf8;
        EXPECT_EQ(ansi, c.ansi);
        std::string utf8;
        CUtf8Text::AppendAnsi(utf8, ansi.c_str());
        EXPECT_EQ(utf8, c.utf8);
    }
}

TEST(Utf8TextTest, CharactersThatCp1252CannotHoldAreRefused)
{
    const char* refused[] = {
        "\xE4\xB8\xAD",        // a CJK character
        "Fax \xF0\x9F\x93\xA0", // an emoji
        "\xC3",                // a cut sequence
        "\xC0\xAF",            // an overlong form
    };
    for (const char* text : refused) {
        std::string ansi = "kept";
        Platform::SetLastError(0);
        EXPECT_FALSE(CUtf8Text::ToAnsi(text, ansi));
        EXPECT_EQ(Platform::GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_EQ(ansi, "kept");
    }
}

}  // namespace
