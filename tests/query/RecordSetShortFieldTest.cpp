// Text criteria on fields of at most eight bytes, whose verdicts a scan keeps by the field's
// bytes: over many more values than it keeps verdicts for, the records kept are exactly those
// the criteria accept read one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query/QueryResult.h"
#include "tests/query/RecordSetFixture.h"

namespace {

class RecordSetShortField : public CRecordSetTest {
protected:
    std::string MakeTable()
    {
        // Statuses of up to four bytes and codes of all eight, in both cases, with blanks
        // before, after and between, blank ones, and hundreds of values of each.
        std::vector<std::vector<std::string>> records;
        for (int i = 0; i < 6000; ++i) {
            const std::string number = std::to_string(i % 397);
            std::string status = i % 4 == 0 ? " " + number : i % 4 == 1 ? number + (i % 8 == 1 ? "a" : "A") : number;
            if (i % 37 == 2)
                status = "";
            std::string code = std::string(i % 3 == 0 ? "Ab" : i % 3 == 1 ? "aB" : "ab ") + std::to_string(i * 37 % 1009);
            code.resize(8, i % 5 == 0 ? 'x' : ' ');
            if (i % 41 == 3)
                code = "  ";
            records.push_back({status, code, "Subject " + std::to_string(i)});
        }
        CDbfWriter writer;
        writer.AddField("STATUS", 'C', 4);
        writer.AddField("CODE", 'C', 8);
        writer.AddField("SUBJECT", 'C', 20);
        const std::string path = directory.File("short.dbf");
        EXPECT_TRUE(writer.Write(path.c_str(), records));
        return path;
    }
};

TEST_F(RecordSetShortField, ManyValuesKeepWhatTheCriteriaAcceptRecordByRecord)
{
    const std::string table = MakeTable();
    const std::vector<std::vector<std::vector<const char*>>> cases = {
        {{"STATUS", ">", "0"}},
        {{"STATUS", "<", "15"}},
        {{"STATUS", "=", "12A"}},
        {{"STATUS", "?", "1a"}},
        {{"STATUS", "-?", "3"}},
        {{"CODE", "=", "AB37"}},
        {{"CODE", ">=", "ab5"}},
        {{"CODE", "?", "b1"}},
        {{"CODE", "-?", "7"}},
        {{"CODE", "?", "0X"}},
        {{"STATUS", ">", "2"}, {"CODE", "?", "a"}, {"CODE", "<", "aB9"}},
    };
    for (const auto& criteria : cases) {
        SCOPED_TRACE(std::string(criteria[0][0]) + " " + criteria[0][1] + " " + criteria[0][2]);
        auto definition = CriteriaQuery(table, criteria, 20);
        std::vector<DWORD> kept;
        std::vector<DWORD> accepted;
        DWORD records = 0;
        KeptAndAccepted(table, *definition, kept, accepted, records);
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(accepted.empty());
        EXPECT_LT(accepted.size(), size_t(records));
        EXPECT_EQ(kept, accepted);
    }
}

}  // namespace
