// Tables this engine changed read back the same in other dBase readers (python3-dbfread and
// shapelib's dbfdump), and tables that shapelib made read in this engine.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

// Every live record as tab-separated values: texts, integers, T/F, dates as YYYYMMDD.
const char* const kDbfreadScript =
    "import sys, dbfread\n"
    "def text(value):\n"
    "    if value is None: return ''\n"
    "    if isinstance(value, bool): return 'T' if value else 'F'\n"
    "    if hasattr(value, 'strftime'): return value.strftime('%Y%m%d')\n"
    "    return str(value)\n"
    "for record in dbfread.DBF(sys.argv[1], encoding='latin-1'):\n"
    "    print('\\t'.join(text(v) for v in record.values()))\n";

// Strips spaces only, no tabs. Blank text returns early, because without a first character to
// keep, substr would be called with npos as its start and throw. "    33" gives first = 4 and last
// = 5, hence length 2 and "33".
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

CRows Split(const std::string& output)
{
    CRows rows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> values;
        std::istringstream fields(line);
        std::string value;
        while (std::getline(fields, value, '\t'))
            values.push_back(value);
        // getline reports no field after a final tab, so a record whose last value is empty would
        // come out one column short. "a\t" yields just "a" in the loop, and this adds the empty
        // second value.
        if (!line.empty() && line.back() == '\t')
            values.push_back("");
        rows.push_back(values);
    }
    return rows;
}

CRows ReadWithDbfread(const std::string& path)
{
    std::string output;
    // A non-zero exit status fails the test but does not stop it; whatever was printed is still
    // parsed and compared.
    EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", kDbfreadScript, path}, &output), 0);
    return Split(output);
}

// The live records of dbfdump's one-line-per-field raw listing ("Record: n", "NAME: value",
// "(DELETED)" after a deleted record's fields).
CRows ReadWithDbfdump(const std::string& path)
{
    std::string output;
    EXPECT_EQ(RunProgram({"/usr/bin/dbfdump", "-m", "-r", path}, &output), 0);
    CRows rows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Tested first because a "Record: 0" line also contains ": " and would otherwise be taken
        // for a field. rfind with position 0 matches at the start of the line only.
        if (line.rfind("Record: ", 0) == 0) {
            rows.emplace_back();
        } else if (line == "(DELETED)") {
            // The marker comes after the fields, so the row is already collected and is dropped
            // whole.
            rows.pop_back();
        } else if (const size_t colon = line.find(": "); colon != std::string::npos && !rows.empty()) {
            // Lines before the first record are skipped, as there is no row yet to take them. The
            // split is at the first ": ", so a value containing the same characters stays whole.
            // Trimming removes the padding of the raw listing.
            rows.back().push_back(Trim(line.substr(colon + 2)));
        }
    }
    return rows;
}

// NAME C10, AMOUNT N6, PAID L1, DUE D8 as this engine reads them.
CRows ReadWithEngine(const std::string& path)
{
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    EXPECT_TRUE(table.Open());
    CRows rows;
    for (BOOL found = table.First(); found; found = table.Next()) {
        SYSTEMTIME due{};
        // Stays empty when GetDate fails, which matches the empty text the dbfread script prints
        // for a missing date.
        char date[9] = "";
        // The remainders cap the parts at four, two and two digits, so the text always fits the
        // nine bytes with its terminator; a WORD year could otherwise take five digits.
        if (table.GetDate(3, due))
            snprintf(date, sizeof date, "%04u%02u%02u", due.wYear % 10000u, due.wMonth % 100u, due.wDay % 100u);
        // Going through an integer drops the padding of the stored number: "    33" becomes "33",
        // as the other two readers give it.
        rows.push_back({FieldText(table, 0), std::to_string(table.GetInteger(1)),
                        table.GetLogical(2) ? "T" : "F", date});
    }
    return rows;
}

}  // namespace

// Runs deletes, an update and appends through one table object, then compares three independent
// readings of the file with the same expected rows.
TEST(DbfInteropTest, ChangedTableReadsTheSameInOtherReaders)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    CTempDirectory dir;
    const std::string path = dir.File("queue.dbf");
    CDbfWriter writer;
    writer.AddField("NAME", 'C', 10);
    writer.AddField("AMOUNT", 'N', 6);
    writer.AddField("PAID", 'L', 1);
    writer.AddField("DUE", 'D', 8);
    ASSERT_TRUE(writer.Write(path.c_str(), {{"Alpha", "10", "T", "19980213"},
                                            {"Beta", "20", "F", "20050101"},
                                            {"Gamma", "30", "T", "20101231"},
                                            {"Delta", "40", "F", "19991231"}}));
    {
        CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
        ASSERT_TRUE(table.Open());
        ASSERT_TRUE(table.GoTo(1));  // Beta goes, its slot is taken by the first append
        ASSERT_TRUE(table.Delete());
        // Still Gamma: deleting a record in the middle moves no other record, so the positions
        // after it hold.
        ASSERT_TRUE(table.GoTo(2));
        ASSERT_TRUE(table.SetText(0, "Gamma 2"));
        // Padded on the left to the field's full width of six, the usual layout of a dBase number.
        ASSERT_TRUE(table.SetText(1, "    33"));
        ASSERT_TRUE(table.SetLogical(2, FALSE));
        // The third member of SYSTEMTIME is the day of the week, left at 0 here; the date is 29
        // February 2024, a leap day.
        const SYSTEMTIME due{2024, 2, 0, 29, 0, 0, 0, 0};
        ASSERT_TRUE(table.SetDate(3, due));
        ASSERT_TRUE(table.Update());
        // Epsilon lands in slot 1, Zeta in slot 4 and Eta in slot 5.
        for (const char* name : {"Epsilon", "Zeta", "Eta"}) {
            ASSERT_TRUE(table.Blank());
            ASSERT_TRUE(table.SetText(0, name));
            ASSERT_TRUE(table.SetText(1, "     7"));
            ASSERT_TRUE(table.SetLogical(2, TRUE));
            const SYSTEMTIME day{2001, 9, 0, 11, 0, 0, 0, 0};
            ASSERT_TRUE(table.SetDate(3, day));
            ASSERT_TRUE(table.Append());
        }
        // No GoTo is needed, since a successful Append leaves the new record current.
        ASSERT_TRUE(table.Delete());  // Eta, at the end: cut off
        ASSERT_TRUE(table.GoTo(3));
        ASSERT_TRUE(table.Delete());  // Delta, flagged
    }

    // File order, not order of appending: slots 0, 1, 2 and 4, with the deleted slot 3 left out.
    const CRows expected = {{"Alpha", "10", "T", "19980213"},
                            {"Epsilon", "7", "T", "20010911"},
                            {"Gamma 2", "33", "F", "20240229"},
                            {"Zeta", "7", "T", "20010911"}};
    EXPECT_EQ(ReadWithEngine(path), expected);
    EXPECT_EQ(ReadWithDbfread(path), expected);
    EXPECT_EQ(ReadWithDbfdump(path), expected);
}

TEST(DbfInteropTest, TableMadeByShapelibReadsAndTakesAppends)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    CTempDirectory dir;
    const std::string path = dir.File("shapes.dbf");
    // NAME is 12 characters wide, AMOUNT 8 digits without decimals, PRICE 9 wide with 2 decimals.
    ASSERT_EQ(RunProgram({"/usr/bin/dbfcreate", path, "-s", "NAME", "12", "-n", "AMOUNT", "8", "0",
                          "-n", "PRICE", "9", "2"},
                         nullptr),
              0);
    ASSERT_EQ(RunProgram({"/usr/bin/dbfadd", path, "Alice", "12", "3.5"}, nullptr), 0);
    ASSERT_EQ(RunProgram({"/usr/bin/dbfadd", path, "Bob B", "7", "1234.25"}, nullptr), 0);

    CQueueTable table(path.c_str(), kReadWrite, kShareReadWrite);
    ASSERT_TRUE(table.Open());
    ASSERT_EQ(table.GetFieldCount(), 3);
    EXPECT_STREQ(table.GetFieldName(2), "PRICE");
    EXPECT_EQ(table.GetFieldType(1), 'N');
    EXPECT_EQ(table.GetFieldInfo(2)->decimals, 2);
    EXPECT_EQ(table.GetRecordCount(), 2u);

    std::vector<std::string> rows;
    for (BOOL found = table.First(); found; found = table.Next())
        rows.push_back(FieldText(table, 0) + "|" + std::to_string(table.GetInteger(1)) + "|" +
                       FieldText(table, 2) + "|" + std::to_string(table.GetInteger(2)));
    // The 3.5 passed in is stored with the field's two decimals and reads as "3.50". GetInteger
    // cuts the fraction instead of rounding, so 3.50 gives 3.
    EXPECT_EQ(rows, (std::vector<std::string>{"Alice|12|3.50|3", "Bob B|7|1234.25|1234"}));

    ASSERT_TRUE(table.Blank());
    ASSERT_TRUE(table.SetText(0, "Carol"));
    // Both numbers fill their fields exactly: eight characters here, nine for the price.
    ASSERT_TRUE(table.SetText(1, "      99"));
    ASSERT_TRUE(table.SetText(2, "     0.50"));
    ASSERT_TRUE(table.Append());
    // Closed before dbfdump, a separate process, opens the file.
    ASSERT_TRUE(table.Close());

    const CRows dumped = ReadWithDbfdump(path);
    ASSERT_EQ(dumped.size(), 3u);
    // The appended record comes third, after the two that dbfadd wrote.
    EXPECT_EQ(dumped[2], (std::vector<std::string>{"Carol", "99", "0.50"}));
}
