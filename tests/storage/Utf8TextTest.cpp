#include <gtest/gtest.h>

#include <string>

#include "platform/LastError.h"
#include "storage/TextFunctions.h"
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

struct COrderCase {
    const char* a;
    const char* b;
    int order;  // the sign of the comparison
};

// UTF-8 texts order as their cp1252 texts do, case folded; what cp1252 has not comes last.
TEST(Utf8TextTest, TextsCompareAsTheirCp1252TextsWithoutRegardToCase)
{
    const COrderCase cases[] = {
        {"\xC3\x84pfel", "\xC3\xA4PFEL", 0},   // A and a umlaut
        {"\xC3\xA9t\xC3\xA9", "zoo", 1},        // e acute after z, as in cp1252
        {"\xE2\x82\xAC", "z", 1},                // the euro sign is byte 0x80
        {"z\xC5\x82", "z\xC3\xBF", 1},          // l stroke after y diaeresis (0xFF)
        {"abc", "ab", 1},
        {"M\xFCller", "M\xC3\xBCller", 0},       // a byte that is no UTF-8 is read as cp1252
    };
    for (const COrderCase& c : cases) {
        const int order = CUtf8Text::CompareNoCase(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
        std::string a;
        std::string b;
        if (CUtf8Text::ToAnsi(c.a, a) && CUtf8Text::ToAnsi(c.b, b)) {
            const int ansi = CompareNoCase(a.c_str(), b.c_str());
            EXPECT_EQ((ansi > 0) - (ansi < 0), c.order) << c.a << " / " << c.b;
        }
    }
    const std::string text = "M\xC3\xBCller \xE2\x82\xAC";
    EXPECT_EQ(CUtf8Text::CountCharacters(text), 8u);
    EXPECT_EQ(text.substr(0, CUtf8Text::PrefixLength(text, 2)), "M\xC3\xBC");
    EXPECT_EQ(CUtf8Text::PrefixLength(text, 20), text.size());
}

}  // namespace
