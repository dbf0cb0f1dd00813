// Record evaluation: every field type and operator, the rules for empty answers, missing
// fields and date lookups.
#include <gtest/gtest.h>

#include "query/CriteriaGroup.h"
#include "tests/query/RecordSetFixture.h"

namespace {

struct CAcceptCase {
    const char* name;
    int op;
    const char* answer;
    int record;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const CAcceptCase& c)
{
    return out << c.name << " op " << c.op << " '" << c.answer << "' record " << c.record;
}

class RecordSetAccept : public CRecordSetTest {
protected:
    void SetUp() override
    {
        CRecordSetTest::SetUp();
        path = Table("send.dbf", {
            {.subDate = "19980213", .subTime = "000000", .subject = "Invoice 12", .viewed = "T"},
            {.status = "3", .subDate = "19980213", .subTime = "235959", .compDate = "19980214",
             .compTime = "101010", .subject = "banana", .viewed = "t", .pages = "7"},
            {.subDate = "19980214", .subTime = "000000", .compDate = "19980214", .subject = "Apple",
             .viewed = "Y"},
            {.subDate = "20991231", .subTime = "120000", .subject = "\xC9t\xE9", .viewed = "y"},
            {.viewed = "1"},
            {.viewed = "F"},
            {.viewed = "0"},
        });
        table = std::make_unique<CQueueTable>(path.c_str(), Platform::ACCESS_READ,
                                              Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(table->Open());
    }

    BOOL AcceptOne(const CAcceptCase& c)
    {
        CRecordSet recordSet(nullptr);
        CCriterion* criterion = recordSet.AddCriterion(c.name);
        criterion->SetOperator(c.op);
        criterion->SetAnswer(c.answer);
        EXPECT_TRUE(table->GoTo(c.record));
        return recordSet.Accept(*table);
    }

    std::string path;
    std::unique_ptr<CQueueTable> table;
};

TEST_F(RecordSetAccept, ComparesEachFieldTypeByItsOperators)
{
    const CAcceptCase cases[] = {
        // Dates: the answer's day at 00:00:00, or at 23:59:59 for "<=".
        {"SUB_DATE", 4, "19980213", 0, true},
        {"SUB_DATE", 2, "19980213", 1, true},
        {"SUB_DATE", 2, "19980213", 2, false},
        {"SUB_DATE", 1, "19980213", 0, false},
        {"SUB_DATE", 0, "19980213", 0, true},
        {"SUB_DATE", 0, "19980213", 1, false},
        {"SUB_DATE", 3, "19980213", 1, true},
        {"SUB_DATE", 5, "19980213", 0, true},
        {"SUB_DATE", 7, "19980213", 1, false},
        // Seconds are unsigned: a date in 2099 still comes after 2038.
        {"SUB_DATE", 3, "20380201", 3, true},
        {"SUB_DATE", 1, "20380201", 3, false},
        // Operator 6 on a date: exactly the records without that date.
        {"COMP_DATE", 6, "", 0, true},
        {"COMP_DATE", 6, "", 1, false},
        {"COMP_DATE", 3, "19000101", 0, false},
        {"COMP_DATE", 3, "19000101", 1, true},
        // An answer shorter than a date reads as no date (seconds 0).
        {"SUB_DATE", 3, "1998", 0, true},
        // Text: case-insensitive order, contains and does not contain.
        {"SUBJECT", 5, "inv", 0, true},
        {"SUBJECT", 7, "inv", 0, false},
        {"SUBJECT", 7, "inv", 1, true},
        {"SUBJECT", 0, "BANANA", 1, true},
        {"SUBJECT", 0, "banan", 1, false},
        {"SUBJECT", 1, "b", 2, true},
        {"SUBJECT", 1, "apple", 2, false},
        {"SUBJECT", 2, "apple", 2, true},
        {"SUBJECT", 3, "B", 1, true},
        {"SUBJECT", 4, "BANANA", 1, true},
        {"SUBJECT", 6, "zzz", 1, true},
        {"SUBJECT", 0, "\xE9T\xC9", 3, true},
        // Logical: "TRUE" exactly is true; ordering operators pass.
        {"VIEWED", 0, "TRUE", 0, true},
        {"VIEWED", 0, "TRUE", 1, true},
        {"VIEWED", 0, "TRUE", 2, true},
        {"VIEWED", 0, "TRUE", 3, true},
        {"VIEWED", 0, "TRUE", 4, true},
        {"VIEWED", 0, "TRUE", 5, false},
        {"VIEWED", 0, "TRUE", 6, false},
        {"VIEWED", 0, "true", 0, false},
        {"VIEWED", 0, "true", 5, true},
        {"VIEWED", 1, "TRUE", 5, true},
        {"VIEWED", 7, "TRUE", 5, false},
        // Number: unsigned, leading blanks skipped, "-5" reads as 0.
        {"N_PAGES", 0, "-5", 0, true},
        {"N_PAGES", 0, "-5", 1, false},
        {"N_PAGES", 3, "5", 1, true},
        {"N_PAGES", 1, "  10", 1, true},
        {"N_PAGES", 4, "8", 1, false},
        {"N_PAGES", 5, "7", 1, true},
        {"N_PAGES", 7, "6", 1, false},
        {"N_PAGES", 6, "", 1, true},
        {"STATUS", 3, "0", 1, true},
        {"STATUS", 3, "0", 0, false},
    };
    for (const CAcceptCase& c : cases)
        EXPECT_EQ(AcceptOne(c), c.accepted ? TRUE : FALSE) << c;
}

TEST_F(RecordSetAccept, IgnoresCriteriaThatCannotApply)
{
    const CAcceptCase cases[] = {
        // An empty answer (other than operator 6) restricts nothing.
        {"SUBJECT", 0, "", 5, true},
        {"SUB_DATE", 4, "", 6, true},
        // A field the table lacks.
        {"NO_FIELD", 0, "x", 0, true},
        // A text field whose name holds DATE is looked up as UPDATED/TIME, which is no field.
        {"UPDATED", 0, "zzz", 0, true},
    };
    for (const CAcceptCase& c : cases)
        EXPECT_EQ(AcceptOne(c), c.accepted ? TRUE : FALSE) << c;
}

TEST_F(RecordSetAccept, AnEmptyAnswerEndsItsGroupAndAnyRejectionEndsTheRecord)
{
    ASSERT_TRUE(table->GoTo(1));
    CRecordSet recordSet(nullptr);
    // Group 0: an empty answer, then a criterion that would reject: skipped with the rest.
    CCriterion* empty = recordSet.AddCriterion("SUBJECT");
    recordSet.GetGroup(0)->Add(new CCriterion("SUBJECT=zzz"));
    recordSet.GetGroup(0)->GetAt(1)->SetAnswer("zzz");
    EXPECT_TRUE(empty->GetAnswer()[0] == '\0');
    EXPECT_TRUE(recordSet.Accept(*table));

    // A later group that rejects rejects the record.
    recordSet.AddCriterion("N_PAGES")->SetAnswer("8");
    EXPECT_FALSE(recordSet.Accept(*table));
}

TEST_F(RecordSetAccept, ABlankTextStatusCountsAsZero)
{
    const std::string statusPath = directory.File("status.dbf");
    CDbfWriter writer;
    writer.AddField("STATUS", 'C', 5);
    ASSERT_TRUE(writer.Write(statusPath.c_str(), {{""}, {"12"}}));
    CQueueTable statusTable(statusPath.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ);
    ASSERT_TRUE(statusTable.Open());
    ASSERT_TRUE(statusTable.GoTo(0));

    struct {
        int op;
        bool accepted;
    } cases[] = {{4, true}, {3, false}, {0, true}, {1, false}};
    for (const auto& c : cases) {
        CRecordSet recordSet(nullptr);
        CCriterion* criterion = recordSet.AddCriterion("STATUS");
        criterion->SetOperator(c.op);
        criterion->SetAnswer("0");
        EXPECT_EQ(recordSet.Accept(statusTable), c.accepted ? TRUE : FALSE) << "op " << c.op;
    }
}

}  // namespace

// A text criterion sees the field's text as the table hands it out: blanks and control bytes
// around it gone, cut at a NUL. Answers with and without blanks at their ends.
TEST(RecordSetAcceptText, ContainsSeesTheTextAsTheTableHandsItOut)
{
    CTempDirectory directory;
    const std::string path = directory.File("texts.dbf");
    WriteSendTable(path, {{.subject = "  invoice  "},
                          {.subject = std::string("pre\0invoice", 11)},
                          {.subject = std::string("invoice\0tail", 12)},
                          {.subject = "\x01\x02Invoice"},
                          {.subject = "x invoice y"}});
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    ASSERT_TRUE(table.Open());
    struct CTextCase {
        int op;
        const char* answer;
        std::vector<bool> accepted;  // record by record
    };
    const CTextCase cases[] = {
        {CCriterion::OPERATOR_CONTAINS, "invoice", {true, false, true, true, true}},
        {CCriterion::OPERATOR_CONTAINS, "INVOICE", {true, false, true, true, true}},
        {CCriterion::OPERATOR_CONTAINS, "tail", {false, false, false, false, false}},
        {CCriterion::OPERATOR_CONTAINS, "pre", {false, true, false, false, false}},
        {CCriterion::OPERATOR_CONTAINS, " invoice", {false, false, false, false, true}},
        {CCriterion::OPERATOR_CONTAINS, "invoice ", {false, false, false, false, true}},
        {CCriterion::OPERATOR_NOT_CONTAINS, "invoice", {false, true, false, false, false}},
        {CCriterion::OPERATOR_EQUAL, "invoice", {true, false, true, true, false}},
    };
    for (const CTextCase& c : cases) {
        CRecordSet recordSet(nullptr);
        CCriterion* criterion = recordSet.AddCriterion("SUBJECT");
        criterion->SetOperator(c.op);
        criterion->SetAnswer(c.answer);
        for (long record = 0; record < 5; ++record) {
            ASSERT_TRUE(table.GoTo(record));
            EXPECT_EQ(recordSet.Accept(table) != FALSE, c.accepted[size_t(record)])
                << "op " << c.op << " '" << c.answer << "' record " << record;
        }
    }
}
