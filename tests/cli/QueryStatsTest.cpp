// orvane-query --stats over the demo share's logs, checked against counts made here from the
// tables' bytes, read without the table engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "statustext/Pyrite.h"
#include "tests/cli/CliFixture.h"

namespace {

// The live records of a dBase III file, each field's text by name with trailing blanks cut.
std::vector<std::map<std::string, std::string>> RecordsOf(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<std::map<std::string, std::string>> records;
    // Reads a 16-bit little-endian number: the low byte comes first, so bytes 0x61 0x01 give
    // 0x0161, or 353. The BYTE casts keep a char of 0x80 or more from being sign-extended into the
    // upper bits. at() throws when the file ends before the offset.
    const auto word = [&](size_t at) { return size_t(BYTE(bytes.at(at))) | size_t(BYTE(bytes.at(at + 1))) << 8; };
    // The record count is 32 bits wide, so it is joined from two words, the lower one first.
    const size_t count = word(4) | word(6) << 16;
    const size_t headerLength = word(8);
    const size_t recordLength = word(10);
    struct CField {
        std::string name;
        size_t length;
    };
    std::vector<CField> fields;
    // Field descriptors take 32 bytes each from offset 32 on, until the 0x0D that ends them or the
    // end of the header. A name fills at most 11 bytes and may lack a closing NUL when full, hence
    // strnlen.
    for (size_t at = 32; at + 32 <= headerLength && bytes.at(at) != 0x0D; at += 32)
        fields.push_back({std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, 11)), size_t(BYTE(bytes.at(at + 16)))});
    for (size_t record = 0; record < count; ++record) {
        const size_t start = headerLength + record * recordLength;
        // The byte ahead of a record's fields is its deletion mark: blank for a live record, '*'
        // for a deleted one. A record cut off by the end of the file is left out too, and that
        // test has to come first to keep the index in range.
        if (start + recordLength > bytes.size() || bytes[start] != ' ')
            continue;
        std::map<std::string, std::string> values;
        size_t at = start + 1;
        for (const CField& field : fields) {
            std::string text = bytes.substr(at, field.length);
            // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole text is erased. The min below then keeps the second erase at length 0.
            text.erase(text.find_last_not_of(' ') + 1);
            text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
            values[field.name] = text;
            at += field.length;
        }
        records.push_back(values);
    }
    return records;
}

// Turns "19980213" into "1998-02-13". The date needs its eight digits: substr throws on an empty
// one, so callers must drop undated records first.
std::string Day(const std::string& date)
{
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// Prints a whole number of tenths or hundredths without floating point: Decimal(1234, 2) is
// "12.34" and Decimal(5, 2) is "0.05", the zero coming from the padded width. Only 1 and 2 fit as
// decimals, and value must not be negative.
std::string Decimal(long long value, int decimals)
{
    char text[64];
    long long scale = decimals == 1 ? 10 : 100;
    snprintf(text, sizeof text, "%lld.%0*lld", value / scale, decimals, value % scale);
    return text;
}

// Works in tenths of a percent, rounded to the nearest by adding half the divisor: 2 failed of 3
// gives (2000 + 1) / 3 = 667, shown as "66.7". faxes must not be 0, which holds for the groups
// below because each exists only once a fax was counted in it.
std::string Percent(long long failed, long long faxes)
{
    return Decimal((failed * 1000 + faxes / 2) / faxes, 1);
}

// Makes the grouping key of a fax number, so that "555-0100" and "5550100" count as one
// destination.
std::string Digits(const std::string& number)
{
    std::string digits;
    for (const char c : number)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

class QueryStatsTest : public CliTest {
protected:
    // A failed ASSERT here keeps the test body from running, so no test compares against a share
    // that was not built.
    void SetUp() override
    {
        const std::vector<std::string> demo = {std::string(ORVANE_BIN_DIR) + "/orvane-demo", share, "--queries",
                                               queries, "--seed", "11"};
        std::string output;
        ASSERT_EQ(RunProgram(demo, &output), 0);
    }

    // The rows of orvane-query --stats TABLE QUERY as tsv without its header.
    std::vector<std::string> Stats(const char* table, const char* query)
    {
        // EXPECT and not ASSERT, as a fatal assertion can't be used in a function that returns a
        // value; after a failure the caller still gets the lines there are.
        const CCliRun run = RunQuery({"--stats", table, "--no-header", queries + "/" + query});
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<std::string> lines;
        std::istringstream text(run.output);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    std::string share = m_dir.File("share");
    std::string queries = m_dir.File("Queries");
};

// One pass over the log fills four groupings, and each is then written out as the expected rows.
// The maps' order is the rows' order: days sort by date as text, and lines by number, so 10 comes
// after 2.
TEST_F(QueryStatsTest, TheOutgoingTablesAgreeWithTheSendLogsBytes)
{
    struct CCounts {
        long long faxes = 0, failed = 0, pages = 0, cost = 0;
    };
    std::map<std::string, std::pair<long long, long long>> days;
    std::map<long long, CCounts> lines;  // the demo's lines are numbers
    std::map<std::string, CCounts> users;
    struct CFailures {
        long long count = 0;
        std::string last, number, status;
    };
    std::map<std::string, CFailures> numbers;
    for (const auto& record : RecordsOf(share + "/sendlog.dbf")) {
        // Only completed faxes are counted; this also keeps an empty date away from Day.
        if (record.at("COMP_DATE").empty())
            continue;
        const long long status = atoll(record.at("STATUS").c_str());
        auto& day = days[Day(record.at("COMP_DATE"))];
        // first counts the faxes with status 0, second the failed ones.
        ++(status ? day.second : day.first);
        // The same counts go to the line and to the user. Both pointers stay valid because
        // inserting into a std::map moves no other element.
        for (CCounts* counts : {&lines[atoll(record.at("TX_LINE").c_str())], &users[record.at("USER_ID")]}) {
            ++counts->faxes;
            counts->failed += status != 0;
        }
        users[record.at("USER_ID")].pages += atoll(record.at("PAGES_SENT").c_str());
        users[record.at("USER_ID")].cost += atoll(record.at("CALL_COST").c_str());
        if (status != 0 && !record.at("PRI_DEST").empty()) {
            CFailures& failures = numbers[Digits(record.at("PRI_DEST"))];
            ++failures.count;
            const std::string time = record.at("COMP_DATE") + record.at("COMP_TIME");
            // Date and time are fixed-width digits, so comparing them as text compares them in
            // time. With >= the later record in the file wins a tie. The number's spelling and the
            // status shown are those of the latest failure.
            if (time >= failures.last) {
                failures.last = time;
                failures.number = record.at("PRI_DEST");
                char text[256];
                failures.status = statusShortString(DWORD(status), text, sizeof text);
            }
        }
    }
    // Without this an empty log would give empty rows on both sides and the comparisons would pass
    // with nothing tested.
    ASSERT_GT(days.size(), 10u);

    std::vector<std::string> expected;
    for (const auto& [day, counts] : days)
        expected.push_back(day + "\t" + std::to_string(counts.first) + "\t" + std::to_string(counts.second));
    EXPECT_EQ(Stats("day", "All Outgoing"), expected);
    expected.clear();
    for (const auto& [line, counts] : lines)
        expected.push_back(std::to_string(line) + "\t" + std::to_string(counts.faxes) + "\t" +
                           std::to_string(counts.failed) + "\t" + Percent(counts.failed, counts.faxes));
    EXPECT_EQ(Stats("line", "All Outgoing"), expected);
    expected.clear();
    for (const auto& [user, counts] : users)
        expected.push_back(user + "\t" + std::to_string(counts.faxes) + "\t" + std::to_string(counts.failed) + "\t" +
                           Percent(counts.failed, counts.faxes) + "\t" + std::to_string(counts.pages) + "\t" +
                           Decimal(counts.cost, 2));
    EXPECT_EQ(Stats("user", "All Outgoing"), expected);

    std::vector<std::pair<std::string, CFailures>> ranked(numbers.begin(), numbers.end());
    // Most failures first, and among equal counts the one that failed last first.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.count != b.second.count ? a.second.count > b.second.count : a.second.last > b.second.last;
    });
    expected.clear();
    for (size_t i = 0; i < ranked.size() && i < 10; ++i) {
        const CFailures& f = ranked[i].second;
        char last[32];
        // Cuts the 14 digits apart: "19980213093500" becomes "1998-02-13 09:35:00". The substr
        // temporaries live until the call ends, so their c_str pointers hold.
        snprintf(last, sizeof last, "%s-%s-%s %s:%s:%s", f.last.substr(0, 4).c_str(), f.last.substr(4, 2).c_str(),
                 f.last.substr(6, 2).c_str(), f.last.substr(8, 2).c_str(), f.last.substr(10, 2).c_str(),
                 f.last.substr(12, 2).c_str());
        expected.push_back(f.number + "\t" + std::to_string(f.count) + "\t" + f.status + "\t" + last);
    }
    EXPECT_EQ(Stats("number", "All Outgoing"), expected);
}

TEST_F(QueryStatsTest, TheIncomingTablesAgreeWithTheReceiveLogsBytes)
{
    std::map<std::string, std::pair<long long, long long>> days;
    std::map<std::string, std::vector<long long>> users;  // faxes, failed, pages
    for (const auto& record : RecordsOf(share + "/recvlog.dbf")) {
        const bool failed = atoll(record.at("STATUS").c_str()) != 0;
        auto& day = days[Day(record.at("RECV_DATE"))];
        ++(failed ? day.second : day.first);
        auto& user = users[record.at("USER_ID")];
        // Gives a new user three zeros and leaves the sums of a known one as they are.
        user.resize(3);
        ++user[0];
        user[1] += failed;
        user[2] += atoll(record.at("PAGES").c_str());
    }
    // Guards against a pass on an empty log, as in the outgoing test.
    ASSERT_GT(days.size(), 5u);
    std::vector<std::string> expected;
    for (const auto& [day, counts] : days)
        expected.push_back(day + "\t" + std::to_string(counts.first) + "\t" + std::to_string(counts.second));
    EXPECT_EQ(Stats("day", "All Incoming"), expected);
    expected.clear();
    for (const auto& [user, counts] : users)
        expected.push_back(user + "\t" + std::to_string(counts[0]) + "\t" + std::to_string(counts[1]) + "\t" +
                           Percent(counts[1], counts[0]) + "\t" + std::to_string(counts[2]));
    EXPECT_EQ(Stats("user", "All Incoming"), expected);
    // The header names the incoming folder's counts.
    const CCliRun run = RunQuery({"--stats", "day", queries + "/All Incoming"});
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "Day\tReceived\tFailed");
}

TEST_F(QueryStatsTest, JsonAndUsageErrors)
{
    const CCliRun json = RunQuery({"--stats", "line", "--format", "json", queries + "/All Outgoing"});
    ASSERT_EQ(json.status, 0) << json.errors;
    // rfind with position 0 matches at the very start only, so this checks how the output begins.
    EXPECT_EQ(json.output.rfind("{\n  \"query\": \"All Outgoing\",\n  \"table\": \"line\",\n  \"columns\": [\n", 0), 0u)
        << json.output;
    EXPECT_NE(json.output.find("{\"line\": \"1\", \"faxes\": "), std::string::npos) << json.output;
    // A table name that does not exist, no table name at all, and --stats together with --stuck or
    // --contacts: each has to fail with a message and no output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--stats", "month", queries + "/All Outgoing"},
             {"--stats"},
             {"--stats", "day", "--stuck", "30", queries + "/All Outgoing"},
             {"--stats", "day", "--contacts", "book.csv", queries + "/All Outgoing"}}) {
        const CCliRun run = RunQuery(args);
        EXPECT_EQ(run.status, 1) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find("orvane-query: "), std::string::npos) << run.errors;
    }
}

}  // namespace
