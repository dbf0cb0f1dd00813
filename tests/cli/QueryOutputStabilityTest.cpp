// The outputs of orvane-query stay byte for byte what they were before its sort, filling and
// writers were made faster: a send log and a receive log whose texts hold every byte the writers
// treat apart (tabs, line breaks, commas, quotes, backslashes, control bytes, cp1252 letters and
// its unassigned bytes), ties of every kind and two tables, printed in every format and sort.
// The expected hashes are those of the program before the change, but for the texts that fill
// their columns (PRI_DEST's 8 characters, SUBJECT's 30, the COMP_DATE/TIME of 12 that holds the
// date whole), which show as many characters as the column's text length since columns keep
// that many: every other cell is as it was.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/CliFixture.h"

namespace {

// FNV-1a, 64 bits, as 16 hexadecimal digits.
std::string Hash(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Plain char may be signed: without the cast 0xE9 would be sign-extended and flip the
        // upper 56 bits as well, giving other hashes on other platforms. The multiplication below
        // is meant to wrap at 64 bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the terminating null. The zero padding matters, as some expected hashes
    // begin with 0.
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A small linear congruential generator, used so that the test data is the same on each run. From
// state 7 the first step gives 3429651764 with a 32-bit unsigned; shifted right by 8 that is
// 13397077, so Next(2) returns 1. The shift drops the low bits, which repeat after few steps. The
// limit must not be zero.
class CCycle {
public:
    unsigned Next(unsigned limit)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) % limit;
    }

private:
    unsigned m_state = 7;
};

// The order and number of entries in these arrays decide what a draw picks, so any edit changes
// the expected hashes. The spellings of Invoice differ only in case, and the long subject has 44
// characters for a field of 30.
const char* const kSubjects[] = {
    "Invoice", "INVOICE", "invoice", "Tab\there", "Line\r\nbreak", "Comma, and \"quotes\"",
    "Back\\slash", "Ctl\x01\x1f", "Caf\xE9 \x80 \x81\x8D\x8F\x90\x9D \xFF\x9F", "",
    "A subject longer than its column holds whole", "\xC9t\xE9", "zzz", "Z",
};
const char* const kDestinations[] = {"555-0100", "+44 20 7946 0001", "", "555,0101", "\"quoted\""};
// Listing a value twice doubles its chance, which makes equal dates, and so ties in a sort, more
// frequent.
const char* const kDates[] = {"19980213", "19980213", "19980214", "20240229", "", "19991231"};
const char* const kTimes[] = {"093000", "093000", "000000", "235959", ""};
const char* const kStatus[] = {"0", "0", "", "3200", "1015", "12345", "3030"};
const char* const kPriorities[] = {"R", "U", "0", "I", ""};

std::vector<std::vector<std::string>> MixedSendRecords(unsigned seed)
{
    CCycle cycle;
    // The generator has one fixed start, so the seed only says how many draws are thrown away
    // first; seeds 1 and 2 read the same sequence one draw apart.
    for (unsigned i = 0; i < seed; ++i)
        cycle.Next(2);
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < 60; ++i) {
        // A braced list is evaluated from left to right, so the draws happen in field order
        // whatever the compiler; function arguments would not promise that. The page count stays
        // at 9998 or below, which fits the four digits of N_PAGES.
        std::vector<std::string> record = {
            kPriorities[cycle.Next(std::size(kPriorities))],
            kStatus[cycle.Next(std::size(kStatus))],
            cycle.Next(3) == 0 ? "T" : "F",
            kDates[cycle.Next(std::size(kDates))],
            kTimes[cycle.Next(std::size(kTimes))],
            cycle.Next(2) ? kDates[cycle.Next(std::size(kDates))] : "",
            kTimes[cycle.Next(std::size(kTimes))],
            kSubjects[cycle.Next(std::size(kSubjects))],
            kDestinations[cycle.Next(std::size(kDestinations))],
            std::to_string(cycle.Next(4) == 0 ? 0 : cycle.Next(9999)),
        };
        // About one record in nine gets the leading "*" that WriteSendTable strips and turns into
        // a deletion mark.
        if (cycle.Next(9) == 0)
            record.insert(record.begin(), "*");
        records.push_back(record);
    }
    return records;
}

}  // namespace

TEST_F(CliTest, OutputsStayByteForByteInEveryFormatAndSort)
{
    const std::string first = WriteSendTable("first.dbf", MixedSendRecords(1));
    const std::string second = WriteSendTable("second.dbf", MixedSendRecords(2));
    CQueryFileWriter query(0);
    query.AddTable(first.c_str());
    query.AddTable(second.c_str());
    query.AddColumn(TEXT, 1, 150, 30, "SUBJECT", "Subject, \"cut\"");
    query.AddColumn(TEXT, 1, 0, 30, "STATUS", "Status");
    query.AddColumn(TEXT, 1, 120, 8, "PRI_DEST", "Fax\tNumber");
    query.AddColumn(NUMBER, 1, 60, 30, "N_PAGES", "Pages");
    query.AddColumn(DATE, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
    query.AddColumn(DATE, 1, 140, 12, "COMP_DATE/TIME", "Completed \xE9");
    query.AddColumn(TEXT, 0, 120, 30, "PRIORITY", "Priority");
    query.AddColumn(LOGICAL, 0, 120, 30, "DEFERRED", "Deferred");
    const std::string path = m_dir.File("mixed.qry");
    ASSERT_TRUE(query.Write(path.c_str()));

    struct CCase {
        const char* format;
        const char* sort;  // "" for none
        const char* hash;
    };
    const CCase cases[] = {
        {"tsv", "", "40fc08c2eb9de20e"},
        {"tsv", "SUBJECT", "1d37ba732d7f4fe8"},
        {"tsv", "STATUS", "1a48b26839169fe8"},
        {"tsv", "PRI_DEST", "bc14e543fcf70768"},
        {"tsv", "N_PAGES", "1f50236e7dfad88e"},
        {"tsv", "@SubmitDateTime", "40fc08c2eb9de20e"},
        {"tsv", "COMP_DATE/TIME", "9f0b40ac83fe55e2"},
        {"tsv", "PRIORITY", "e008e7c2d0177668"},
        {"tsv", "DEFERRED", "beb32447ead46c7c"},
        {"csv", "", "1b3cfb1f1f43f052"},
        {"csv", "SUBJECT", "c3236033daa4f15a"},
        {"csv", "STATUS", "8370955c26598b8c"},
        {"csv", "PRI_DEST", "b7cd5fb5b7fa797a"},
        {"csv", "N_PAGES", "4ee45204cee2167a"},
        {"csv", "@SubmitDateTime", "1b3cfb1f1f43f052"},
        {"csv", "COMP_DATE/TIME", "2f68ebcafed62684"},
        {"csv", "PRIORITY", "0d88ccef5fb508ba"},
        {"csv", "DEFERRED", "aa359b9a48859386"},
        {"json", "", "ecce1c5e102886e7"},
        {"json", "SUBJECT", "806db64567f7ec69"},
        {"json", "STATUS", "207d48dde7fa0613"},
        {"json", "PRI_DEST", "a160aaae05d25e61"},
        {"json", "N_PAGES", "9d31160a3d11307f"},
        {"json", "@SubmitDateTime", "ecce1c5e102886e7"},
        {"json", "COMP_DATE/TIME", "b5b05f424ff9ddc9"},
        {"json", "PRIORITY", "4533e40ce92f3927"},
        {"json", "DEFERRED", "aaabec7d5da6087b"},
    };
    for (const CCase& c : cases) {
        std::vector<std::string> args = {"--format", c.format};
        if (*c.sort)
            args.insert(args.end(), {"--sort", c.sort});
        args.push_back(path);
        const CCliRun run = RunQuery(args);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(Hash(run.output), c.hash) << "{\"" << c.format << "\", \"" << c.sort << "\", \"" << Hash(run.output) << "\"},";
    }
}
