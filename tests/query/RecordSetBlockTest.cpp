// Criteria on a table of several read-ahead blocks, tested on each record where it lies in its
// block: the records kept are exactly those the criteria accept read one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/QueryResult.h"
#include "tests/query/RecordSetFixture.h"

namespace {

class RecordSetBlock : public CRecordSetTest {};

TEST_F(RecordSetBlock, ALargeTableKeepsWhatTheCriteriaAcceptRecordByRecord)
{
    // More records than several read-ahead blocks hold, with deleted ones, blank and zero
    // statuses, subjects that hold the text in any case or not, and dates across years.
    const char* const subjects[] = {"Invoice ", "Letter ", "pro-INVOICE ", "  invoiced ", "Order "};
    std::vector<CSendRow> rows;
    for (int i = 0; i < 30000; ++i) {
        CSendRow row;
        row.status = i % 5 == 0 ? "0" : i % 5 == 1 ? "" : std::to_string(3200 + i % 7);
        row.subject = subjects[i % 5 == 2 ? (i / 5) % 5 : (i * 7) % 5] + std::to_string(i);
        row.subDate = std::to_string(2015 + i % 12) + "0" + std::to_string(1 + i % 9) +
                      std::to_string(10 + i % 18);
        row.subTime = "120000";
        row.pages = std::to_string(i % 13);
        row.deleted = i % 11 == 0;
        rows.push_back(row);
    }
    const std::string table = Table("large.dbf", rows);

    const std::vector<std::vector<std::vector<const char*>>> cases = {
        {{"STATUS", ">", "0"}, {"SUBJECT", "?", "invoice"}},
        {{"SUB_DATE", ">=", "20210101"}, {"SUB_DATE", "<=", "20230831"}},
        {{"SUBJECT", ">", "letter 2"}, {"N_PAGES", "<", "7"}},
        {{"SUBJECT", "=", "LETTER 29998"}},
    };
    for (const auto& criteria : cases) {
        SCOPED_TRACE(std::string(criteria[0][0]) + " " + criteria[0][1] + " " + criteria[0][2]);
        auto definition = CriteriaQuery(table, criteria, 30);
        std::vector<DWORD> kept;
        std::vector<DWORD> accepted;
        DWORD records = 0;
        KeptAndAccepted(table, *definition, kept, accepted, records);
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(accepted.empty());
        EXPECT_EQ(kept, accepted);
    }
}

}  // namespace
