/*
 * These tests pin how a criterion string such as "STATUS>=0" is split into name, operator and
 * value, and how it is put together again. Parsing and writing must mirror each other, because
 * query files hold criteria as plain strings that are read and rewritten. The second half covers
 * the group that holds criteria: lookup by name, adding, and removal by pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "query/CriteriaGroup.h"
#include "query/Criterion.h"

namespace {

// The answer has its own column because it differs from the value when the value contains "%": it
// then starts empty. Otherwise it starts as a copy of the value.
struct CParseCase {
    const char* text;
    const char* name;
    int code;
    const char* value;
    const char* answer;
};

// Longer operators have to be tried before the ones they contain. If "=" came before ">=",
// "STATUS>=0" would give the name "STATUS>"; if "?" came before "-?", "STATUS-?7" would give
// "STATUS-". The same rule that skips a match at the first character makes "=A=B" split at its
// second "=".
const CParseCase PARSE_CASES[] = {
    {"STATUS>=0", "STATUS", CCriterion::OPERATOR_GREATER_OR_EQUAL, "0", "0"},
    {"STATUS-?7", "STATUS", CCriterion::OPERATOR_NOT_CONTAINS, "7", "7"},
    {"RECV_CSID?%CSID:%", "RECV_CSID", CCriterion::OPERATOR_CONTAINS, "%CSID:%", ""},
    {"SUB_DATE<=19980213", "SUB_DATE", CCriterion::OPERATOR_LESS_OR_EQUAL, "19980213", "19980213"},
    {"SUB_DATE>=%Date:%", "SUB_DATE", CCriterion::OPERATOR_GREATER_OR_EQUAL, "%Date:%", ""},
    {"SUB_DATE<=%%", "SUB_DATE", CCriterion::OPERATOR_LESS_OR_EQUAL, "%%", ""},
    {"PRIORITY<5", "PRIORITY", CCriterion::OPERATOR_LESS, "5", "5"},
    {"PRIORITY>5", "PRIORITY", CCriterion::OPERATOR_GREATER, "5", "5"},
    {"VIEWED=TRUE", "VIEWED", CCriterion::OPERATOR_EQUAL, "TRUE", "TRUE"},
    // The form callers use to make a fresh criterion for a field.
    {"STATUS=", "STATUS", CCriterion::OPERATOR_EQUAL, "", ""},
    // Kinds are tried in a fixed order, not by position: "=" comes before "?".
    {"SUBJECT?a=b", "SUBJECT?a", CCriterion::OPERATOR_EQUAL, "b", "b"},
    {"SUBJECT-?a?b", "SUBJECT", CCriterion::OPERATOR_NOT_CONTAINS, "a?b", "a?b"},
    {"SUBJECT?50%", "SUBJECT", CCriterion::OPERATOR_CONTAINS, "50%", ""},
    // No operator: all name.
    {"COMP_DATE", "COMP_DATE", CCriterion::OPERATOR_NONE, "", ""},
    {"SUB_DATE19980213", "SUB_DATE19980213", CCriterion::OPERATOR_NONE, "", ""},
    {"", "", CCriterion::OPERATOR_NONE, "", ""},
    // A match at the first character does not count.
    {"=5", "=5", CCriterion::OPERATOR_NONE, "", ""},
    {"?abc", "?abc", CCriterion::OPERATOR_NONE, "", ""},
    {">=5", ">", CCriterion::OPERATOR_EQUAL, "5", "5"},
    {"=A=B", "=A", CCriterion::OPERATOR_EQUAL, "B", "B"},
};

TEST(Criterion, ParsesEveryKindInTheFixedOrderAndWritesTheSameStringBack)
{
    for (const CParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(c.text);
        CCriterion criterion(c.text);
        EXPECT_STREQ(criterion.GetName(), c.name);
        EXPECT_EQ(criterion.GetOperator(), c.code);
        EXPECT_STREQ(criterion.GetValue(), c.value);
        EXPECT_STREQ(criterion.GetAnswer(), c.answer);
        // What is read is written back unchanged, so rewriting criteria never alters them.
        EXPECT_EQ(criterion.GetText(), c.text);
    }
}

TEST(Criterion, NullTextIsAnEmptyCriterion)
{
    // A null pointer must act like an empty string, so the getters return empty strings here and
    // not null.
    CCriterion criterion(nullptr);
    EXPECT_STREQ(criterion.GetName(), "");
    EXPECT_EQ(criterion.GetOperator(), CCriterion::OPERATOR_NONE);
    EXPECT_EQ(criterion.GetText(), "");
}

TEST(Criterion, OperatorTexts)
{
    // The index is the operator code, so this array also fixes the numbering. Code 6 has no text,
    // which is why such a criterion is written as name and value run together.
    const char* expected[] = {"=", "<", "<=", ">", ">=", "?", "", "-?"};
    for (int code = 0; code < 8; ++code) {
        EXPECT_STREQ(CCriterion::GetOperatorText(code), expected[code]) << code;
    }
    // The codes just outside 0 to 7 give an empty text instead of reading beyond the table.
    EXPECT_STREQ(CCriterion::GetOperatorText(-1), "");
    EXPECT_STREQ(CCriterion::GetOperatorText(8), "");
}

TEST(Criterion, SettersChangeOnlyTheirOwnMember)
{
    CCriterion criterion("SUB_DATE>=%Date:%");
    ASSERT_TRUE(criterion.IsPrompted());
    // The answer is kept apart from the value, so the prompt text "%Date:%" survives for the next
    // time the criterion is written.
    criterion.SetAnswer("19980213");
    EXPECT_STREQ(criterion.GetValue(), "%Date:%");
    EXPECT_STREQ(criterion.GetAnswer(), "19980213");

    criterion.SetValue("19980101");
    criterion.SetOperator(CCriterion::OPERATOR_LESS_OR_EQUAL);
    // Whether a criterion is prompted follows from its present value, so replacing the "%" text
    // ends it. The answer given earlier stays as it was.
    EXPECT_FALSE(criterion.IsPrompted());
    EXPECT_STREQ(criterion.GetAnswer(), "19980213");
    EXPECT_EQ(criterion.GetText(), "SUB_DATE<=19980101");

    // Without an operator the value follows the name directly.
    criterion.SetOperator(CCriterion::OPERATOR_NONE);
    EXPECT_EQ(criterion.GetText(), "SUB_DATE19980101");

    criterion.SetValue(nullptr);
    criterion.SetAnswer(nullptr);
    EXPECT_STREQ(criterion.GetValue(), "");
    EXPECT_STREQ(criterion.GetAnswer(), "");
}

TEST(CriteriaGroup, FromOneStringHoldsThatCriterion)
{
    CCriteriaGroup group("VIEWED=");
    ASSERT_EQ(group.GetCount(), 1u);
    EXPECT_STREQ(group.GetAt(0)->GetName(), "VIEWED");
    EXPECT_EQ(group.GetAt(0)->GetOperator(), CCriterion::OPERATOR_EQUAL);
    EXPECT_STREQ(group.GetAt(0)->GetValue(), "");
    // An index past the end gives null, so callers can test the pointer.
    EXPECT_EQ(group.GetAt(1), nullptr);
}

TEST(CriteriaGroup, FindAddAndRemove)
{
    CCriteriaGroup group;
    EXPECT_EQ(group.GetCount(), 0u);
    // The criteria are handed over as new objects and the test does not delete them itself.
    group.Add(new CCriterion("STATUS>=0"));
    group.Add(new CCriterion("SUBJECT?inv"));
    group.Add(new CCriterion("STATUS=5"));
    // A null pointer is ignored, so the count stays at 3.
    group.Add(nullptr);
    ASSERT_EQ(group.GetCount(), 3u);

    // The first one of that exact name, case-sensitive.
    CCriterion* status = group.FindByName("STATUS");
    ASSERT_NE(status, nullptr);
    EXPECT_STREQ(status->GetValue(), "0");
    EXPECT_EQ(group.FindByName("status"), nullptr);
    EXPECT_EQ(group.FindByName("STATU"), nullptr);
    EXPECT_EQ(group.FindByName(nullptr), nullptr);

    // Removal compares pointers, not contents: this criterion has the same text as the first one
    // in the group but is not a member of it.
    CCriterion stranger("STATUS>=0");
    EXPECT_FALSE(group.Remove(&stranger));
    EXPECT_FALSE(group.Remove(nullptr));
    EXPECT_EQ(group.GetCount(), 3u);

    EXPECT_TRUE(group.Remove(status));
    ASSERT_EQ(group.GetCount(), 2u);
    // Later members move down to close the gap, so an index held across a removal points at
    // another criterion. The second "STATUS" is now the first match by name.
    EXPECT_STREQ(group.GetAt(0)->GetName(), "SUBJECT");
    EXPECT_STREQ(group.FindByName("STATUS")->GetValue(), "5");
    EXPECT_FALSE(group.Remove(status));
}

}  // namespace
