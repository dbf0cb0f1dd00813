// The JSON reader of the program's line files: what it takes and what it refuses, and the quoting
// of texts read back whole.
#include <gtest/gtest.h>

#include <string>

#include "storage/JsonValue.h"

namespace {

struct CRefused {
    const char* text;
    const char* why;
};

TEST(JsonValueTest, ReadsObjectsArraysStringsAndNumbers)
{
    CJsonValue value;
    std::string error;
    ASSERT_TRUE(CJsonValue::Parse(
        " {\"a\": \"x\\\"y\\\\z\\n\\u00e9\\ud83d\\ude00\", \"n\": -12, \"big\": 1e3, \"list\": [true, false, null, []],"
        " \"a\": \"second\", \"o\": {}} ",
        value, error))
        << error;
    EXPECT_EQ(value.GetKind(), CJsonValue::Kind::Object);
    // The first of two members of one name counts.
    EXPECT_EQ(value.GetMemberString("a"), "x\"y\\z\n\xC3\xA9\xF0\x9F\x98\x80");
    int64_t number = 0;
    ASSERT_NE(value.Find("n"), nullptr);
    EXPECT_TRUE(value.Find("n")->GetInteger(number));
    EXPECT_EQ(number, -12);
    // A number with an exponent is a number, but no whole number as written.
    EXPECT_TRUE(value.Find("big")->IsNumber());
    EXPECT_FALSE(value.Find("big")->GetInteger(number));
    const std::vector<CJsonValue>& items = value.Find("list")->GetItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].GetBool());
    EXPECT_EQ(items[2].GetKind(), CJsonValue::Kind::Null);
    EXPECT_EQ(items[3].GetKind(), CJsonValue::Kind::Array);
    EXPECT_EQ(value.Find("missing"), nullptr);
    EXPECT_EQ(value.GetMemberString("n"), "");
}

TEST(JsonValueTest, RefusesWhatIsNotOneWholeValue)
{
    const CRefused refused[] = {
        {"", "nothing"},
        {"{\"a\": 1", "an object cut short"},
        {"{\"a\" 1}", "no colon"},
        {"{\"a\": 1,}", "a trailing comma"},
        {"[1 2]", "no comma"},
        {"\"open", "a string cut short"},
        {"\"tab\there\"", "a control character in a string"},
        {"\"\\x41\"", "an unknown escape"},
        {"\"\\ud83d\"", "a lone high surrogate"},
        {"\"\\ude00\"", "a lone low surrogate"},
        {"\"\\u12\"", "a short escape"},
        {"\"\xC3\"", "a string that is not UTF-8"},
        {"\"\\u0000\"", "a NUL inside a string"},
        {"01", "a leading zero"},
        {"-", "a sign alone"},
        {"1.", "a point without digits"},
        {"tru", "a word cut short"},
        {"{} {}", "two values"},
        {"99999999999999999999", nullptr},
    };
    for (const CRefused& refusal : refused) {
        CJsonValue value;
        std::string error;
        if (!refusal.why) {
            // Out of range for 64 bits: read as a number, refused as a whole number.
            ASSERT_TRUE(CJsonValue::Parse(refusal.text, value, error));
            int64_t number = 0;
            EXPECT_FALSE(value.GetInteger(number));
            continue;
        }
        EXPECT_FALSE(CJsonValue::Parse(refusal.text, value, error)) << refusal.why;
        EXPECT_NE(error.find("at byte"), std::string::npos) << refusal.why << ": " << error;
        EXPECT_EQ(value.GetKind(), CJsonValue::Kind::Null);
    }
}

TEST(JsonValueTest, NestingDeeperThanTheLimitIsRefusedNotFollowed)
{
    CJsonValue value;
    std::string error;
    const int deep = CJsonValue::MAX_DEPTH;
    EXPECT_TRUE(CJsonValue::Parse(std::string(deep - 1, '[') + std::string(deep - 1, ']'), value, error)) << error;
    EXPECT_FALSE(CJsonValue::Parse(std::string(100000, '['), value, error));
}

TEST(JsonValueTest, QuotedTextsReadBackAsTheyWere)
{
    // Controls, quotes, backslashes, UTF-8; a byte that is no UTF-8 is taken as cp1252 (0xE9 e acute).
    const std::string texts[] = {"plain", "quote \" back \\ slash", "line\nbreak\r\ttab\x01", "caf\xC3\xA9 \xE2\x82\xAC",
                                 "caf\xE9", ""};
    const std::string expected[] = {"plain", "quote \" back \\ slash", "line\nbreak\r\ttab\x01",
                                    "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9", ""};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        std::string quoted;
        CJsonValue::AppendQuoted(quoted, texts[i]);
        CJsonValue value;
        std::string error;
        ASSERT_TRUE(CJsonValue::Parse(quoted, value, error)) << quoted << ": " << error;
        EXPECT_EQ(value.GetString(), expected[i]);
    }
}

}  // namespace
