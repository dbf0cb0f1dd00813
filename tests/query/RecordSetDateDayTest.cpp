// Date criteria, which a scan decides for most records by the day alone: over days around every
// bound and every odd date a field can hold, with times across the day and past it, the records
// kept are exactly those the criteria accept read one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query/QueryResult.h"
#include "tests/query/RecordSetFixture.h"

namespace {

class RecordSetDateDay : public CRecordSetTest {
protected:
    std::string MakeTable()
    {
        std::vector<std::string> dates = {
            "",         "19691231", "19700101", "19700102", "19701231", "19710101", "19710102",
            "16010101", "16000229", "15000101", "00000000", "18991230", "20240229", "20230229",
            "20240230", "20240231", "20240431", "20240332", "20240100", "20241301", "20240001",
            "20991231", "21000101", "99991231", "2024 301", " 2024030", "20240301", "20240229",
            "20240302", "20240228", "20240331", "20240401", "20240402", "20231231", "20250101",
        };
        // Plain days over the whole span, the ends of months among them.
        for (int year = 1971; year <= 2099; year += 16) {
            for (int month = 1; month <= 12; month += 5) {
                for (int day : {1, 15, 28, 29, 30, 31}) {
                    char text[16];
                    snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
                    dates.push_back(text);
                }
            }
        }
        const std::vector<std::string> times = {"000000", "000001", "120000", "235959", "240000",
                                                "595959", "",       "12",     "1230xx", "000060"};
        std::vector<std::pair<std::string, std::string>> cases;
        for (const std::string& date : dates)
            for (const std::string& time : times)
                cases.emplace_back(date, time);
        // Twice over, shuffled: every case comes again after a scan has learnt from the rest.
        std::vector<CSendRow> rows;
        unsigned seed = 12345;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = cases.size(); i > 1; --i) {
                seed = seed * 1103515245u + 12345u;
                std::swap(cases[i - 1], cases[(seed >> 8) % i]);
            }
            for (size_t i = 0; i < cases.size(); ++i) {
                const auto& [date, time] = cases[i];
                const auto& [compDate, compTime] = cases[(i * 7 + 3) % cases.size()];
                rows.push_back({.subDate = date, .subTime = time, .compDate = compDate, .compTime = compTime,
                                .subject = "Fax " + std::to_string(rows.size())});
            }
        }
        return Table("days.dbf", rows);
    }
};

TEST_F(RecordSetDateDay, KeepsWhatTheCriteriaAcceptRecordByRecord)
{
    const std::string table = MakeTable();
    const std::vector<const char*> bounds = {"20240301", "20240229", "20240230", "20240231", "19700101",
                                             "19691231", "19710101", "20991231", "21000101", "20241399",
                                             "16010101", "2024",     "00000000"};
    std::vector<std::vector<std::vector<const char*>>> cases;
    for (const char* first : bounds) {
        cases.push_back({{"SUB_DATE", ">=", first}, {"SUB_DATE", "<=", "20240401"}});
        cases.push_back({{"SUB_DATE", ">", "20240228"}, {"SUB_DATE", "<", first}});
        cases.push_back({{"SUB_DATE", ">=", "19700101"}, {"SUB_DATE", "<=", first}});
        cases.push_back({{"SUB_DATE", ">", first}});
        for (const char* op : {"=", "?", "-?"})
            cases.push_back({{"SUB_DATE", op, first}});
    }
    cases.push_back({{"SUB_DATE", "", ""}});
    size_t between = 0;
    cases.push_back({{"SUB_DATE", ">=", "20240101"}, {"COMP_DATE", "<", "20240302"}, {"SUB_DATE", "<=", "20241231"}});
    for (const auto& criteria : cases) {
        std::string trace;
        for (const auto& criterion : criteria)
            trace += std::string(criterion[0]) + " " + criterion[1] + " " + criterion[2] + "; ";
        SCOPED_TRACE(trace);
        auto definition = CriteriaQuery(table, criteria, 30);
        std::vector<DWORD> kept;
        std::vector<DWORD> accepted;
        DWORD records = 0;
        KeptAndAccepted(table, *definition, kept, accepted, records);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(kept, accepted);
        between += !accepted.empty() && accepted.size() < size_t(records);
    }
    // Most cases keep some records and leave others.
    EXPECT_GT(between, cases.size() * 2 / 3);
}

}  // namespace
