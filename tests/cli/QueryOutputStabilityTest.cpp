// The outputs of orvane-query stay byte for byte what they were before its sort, filling and
// writers were made faster: a send log and a receive log whose texts hold every byte the writers
// treat apart (tabs, line breaks, commas, quotes, backslashes, control bytes, cp1252 letters and
// its unassigned bytes), ties of every kind and two tables, printed in every format and sort.
// The expected hashes are those of the program before the change.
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
    // Built here and not with WriteSendQuery, because the headings must hold a comma, quotes, a
    // tab and a cp1252 byte that the writers have to treat too.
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
    // In each format the hash without a sort equals the one for @SubmitDateTime, so that is the
    // order a run without --sort gives. PRIORITY and DEFERRED are hidden columns and can still be
    // sorted by.
    const CCase cases[] = {
        {"tsv", "", "08cfe520855262a3"},
        {"tsv", "SUBJECT", "300614473e69e24f"},
        {"tsv", "STATUS", "121549042c07b91b"},
        {"tsv", "PRI_DEST", "957e06af0e5e7b07"},
        {"tsv", "N_PAGES", "91e8dd51ee2cdfeb"},
        {"tsv", "@SubmitDateTime", "08cfe520855262a3"},
        {"tsv", "COMP_DATE/TIME", "b667a71b9ec639fd"},
        {"tsv", "PRIORITY", "213db8856e71ee65"},
        {"tsv", "DEFERRED", "69bade73a3c644db"},
        {"csv", "", "ad9eb8d141bf4e2f"},
        {"csv", "SUBJECT", "d348f8d4daa6db01"},
        {"csv", "STATUS", "96ba3be63151165b"},
        {"csv", "PRI_DEST", "d493ec044f8ca86f"},
        {"csv", "N_PAGES", "2bf6874f9a4c54c7"},
        {"csv", "@SubmitDateTime", "ad9eb8d141bf4e2f"},
        {"csv", "COMP_DATE/TIME", "8959e27cb7155661"},
        {"csv", "PRIORITY", "4a76e213bc6820ad"},
        {"csv", "DEFERRED", "a3dd8981fae546d1"},
        {"json", "", "2da48c2c1c21af50"},
        {"json", "SUBJECT", "f3d6fe5f3c24c704"},
        {"json", "STATUS", "9a40b4637027c08e"},
        {"json", "PRI_DEST", "35bc0935777e88e2"},
        {"json", "N_PAGES", "ab0201414ece00d8"},
        {"json", "@SubmitDateTime", "2da48c2c1c21af50"},
        {"json", "COMP_DATE/TIME", "465b87d3aa44b5ac"},
        {"json", "PRIORITY", "bb5f539b1dcdf2a2"},
        {"json", "DEFERRED", "06543d30d40048fc"},
    };
    for (const CCase& c : cases) {
        std::vector<std::string> args = {"--format", c.format};
        if (*c.sort)
            args.insert(args.end(), {"--sort", c.sort});
        args.push_back(path);
        const CCliRun run = RunQuery(args);
        ASSERT_EQ(run.status, 0) << run.errors;
        // A mismatch prints the row in the form of the table above with the hash just computed,
        // and the loop goes on, so one run shows all the rows that differ.
        EXPECT_EQ(Hash(run.output), c.hash) << "{\"" << c.format << "\", \"" << c.sort << "\", \"" << Hash(run.output) << "\"},";
    }
}
