// orvane-query end to end over a send log of a million records (about 300 bytes each; --records=N
// for another count), beside its peers in the same run: cat of the table, the floor (one thread
// of plain C reading, testing in place and printing), shapelib reading the same fields with the
// same tests, Python's dbfread, and DuckDB and sqlite3 on tables of their own imported once from
// a CSV export (the import timed apart). The queries: the selective one (STATUS ">" "0" and
// SUBJECT "?" "invoice", about 4% kept), one that keeps every record (eight shown columns), with
// and without --sort SUBJECT, a SUB_DATE range keeping about a tenth and with --sort SUBJECT, and
// the one-month range a user runs daily (about 0.3% kept). Also the peak memory of orvane-query
// for the selective and the keep-all query, and a simulated share: the table's directory mounted
// through orvane-slow-share (FUSE, 0.3 ms per read and lock request, 1000 MB/s) with cat, dd
// and orvane-query reading through it. The run ends with every figure as a ratio to its peer.
//
// With --reference=PROGRAM (an orvane-query built before a change) the check OutputsMatchReference
// runs every query in every format and several sorts through both programs and compares the
// outputs byte for byte.
//
// The table, its CSV export, the peers' databases and the query files are made once and kept in
// the temporary directory, keyed by the record count.
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchChild.h"
#include "bench/QueryFloor.h"
#include "bench/SqlPeers.h"
#include "platform/NativePath.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

// main takes its own options out of the command line, Prepare makes or finds the table, query
// files and CSV export, RegisterBenchmarks names the runs, and CRatioReporter collects their times
// and counters for the closing table of ratios. The g_ strings are the state these steps share:
// Prepare sets the paths, so it has to come before registration and before any benchmark body.
// Programs are timed as child processes, while shapelib and the floor run inside this one. The
// simulated share and the SQL peers are set up by the first benchmark that needs them and then
// reused. A benchmark that lacks a tool is skipped with a reason, and its ratios then read "not
// measured".
extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kTime = "/usr/bin/time";
// Written in lower case, while the table holds several spellings, so every peer has to search
// without regard to case. The Python script carries its own copy of this word and has to be
// changed with it.
constexpr const char* kSubjectPart = "invoice";
// Submission dates spread over 27 years: this range keeps about a tenth of the records, the
// month about 0.3%.
constexpr const char* kRangeFirst = "20210101";
// Dates are eight digits, year first, so comparing them as text also orders them by time. The
// range covers 32 whole months of the 324 that RandomDate can draw, which is 9.9%; one month is
// 1/324, or 0.31%.
constexpr const char* kRangeLast = "20230831";
constexpr const char* kMonthFirst = "20230601";
constexpr const char* kMonthLast = "20230630";
// Hands the SQL peers the same word and bounds that the query files and the shapelib loop use, so
// that all of them select by the same values.
constexpr CSqlRanges kSqlRanges = {kSubjectPart, kRangeFirst, kRangeLast, kMonthFirst, kMonthLast};

// One table field. The order in kFields is the order of the columns in the table, and MakeTable
// pushes its values by position, so a field added or moved here needs the same change there.
struct CFieldSpec {
    const char* name;
    char type;
    int length;
};

// Send-log fields of the field dictionary: 296 bytes and the deletion flag.
constexpr CFieldSpec kFields[] = {
    {"STATUS", 'C', 5},      {"PRIORITY", 'C', 1},   {"DEFERRED", 'L', 1},   {"SUB_DATE", 'D', 8},
    {"SUB_TIME", 'C', 6},    {"COMP_DATE", 'D', 8},  {"COMP_TIME", 'C', 6},  {"ACC_DATE", 'D', 8},
    {"ACC_TIME", 'C', 6},    {"TRY_1_DATE", 'D', 8}, {"TRY_1_TIME", 'C', 6}, {"PRI_DEST", 'C', 20},
    {"ALT_DEST", 'C', 20},   {"ACT_DEST", 'C', 20},  {"SEND_TO_1", 'C', 30}, {"SENDER_1", 'C', 30},
    {"SUBJECT", 'C', 40},    {"CIU_FILE", 'C', 40},  {"N_PAGES", 'N', 3},    {"N_TRIES", 'N', 2},
    {"PAGES_SENT", 'N', 3},  {"DURATION", 'N', 5},   {"USER_ID", 'C', 10},   {"ACCOUNT", 'C', 8},
    {"TX_LINE", 'N', 2},
};

// One column of the query files. Type 0 marks the columns whose size ImageSize works out from the
// text length; the other types take the smallest slot there. tableField is null for the columns
// that are not shown, and ShapelibQuery passes over those.
struct CColumnSpec {
    BYTE type;
    BYTE shown;
    DWORD textLength;  // as the Columns page stores it: the display width, at least 30
    const char* name;
    const char* caption;
    const char* tableField;  // the field shapelib and dbfread read for it
};

// Every query file gets all of these columns in this order. A name such as ACC_DATE/TIME is not a
// field of the table, which keeps the date and the time apart, so the peers read ACC_DATE in its
// place.
constexpr CColumnSpec kColumns[] = {
    {0, 1, 40, "SUBJECT", "Subject", "SUBJECT"},
    {0, 1, 30, "STATUS", "Status", "STATUS"},
    {0, 1, 30, "PRI_DEST", "Fax Number", "PRI_DEST"},
    {0, 1, 30, "SEND_TO_1", "To", "SEND_TO_1"},
    {0, 1, 30, "SENDER_1", "From", "SENDER_1"},
    {1, 1, 30, "N_PAGES", "Pages", "N_PAGES"},
    {3, 1, 40, "ACC_DATE/TIME", "Accepted Date/Time", "ACC_DATE"},
    {0, 1, 30, "USER_ID", "User ID", "USER_ID"},
    {0, 0, 30, "PRIORITY", "Priority", nullptr},
    {2, 0, 30, "DEFERRED", "Deferred", nullptr},
    {3, 0, 40, "COMP_DATE/TIME", "Completed Date/Time", nullptr},
    {3, 0, 40, "SUB_DATE/TIME", "Submission Date/Time", nullptr},
};

// Each code starts with a digit above "0", so as text they all pass the test STATUS ">" "0". The
// longest fills the five characters of the field.
constexpr const char* kStatusCodes[] = {"3200", "1015", "3030", "7015", "12345"};
constexpr const char* kWords[] = {"Quarterly", "report", "Order", "confirmation", "Price", "list",
                                  "Delivery", "note", "Contract", "draft", "Meeting", "agenda"};
// The spellings differ in case, and one has the word inside a longer one, so only a search for a
// part of the text that ignores case finds them all. None of kWords contains the word, so other
// subjects cannot match by chance.
constexpr const char* kInvoiceForms[] = {"Invoice", "INVOICE", "invoice", "Proforma-invoice"};

// Set from --records before Prepare runs, because the name of the directory is made from it. main
// keeps it at 1 or more.
int g_records = 1000000;
std::string g_directory;
std::string g_table;
std::string g_query;
std::string g_emptyQuery;
std::string g_allQuery;
std::string g_rangeQuery;
std::string g_monthQuery;
std::string g_csv;
std::string g_duckDatabase;
std::string g_sqliteDatabase;
std::string g_program;
// Stays empty unless --reference is given, and OutputsMatchReference is then skipped.
std::string g_reference;
std::string g_share;        // the mount point of the simulated share
std::string g_shareQuery;   // the selective query over the table on the share

// A linear congruential generator with a fixed seed, so each new object gives the same sequence of
// numbers. The state wraps at 32 bits, which is well defined for unsigned arithmetic.
class CRandom {
public:
    unsigned Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, the lowest one simply
        // alternating, so eight are dropped. That leaves values below 16,777,216, enough for the
        // largest limit used here, 10,000,000.
        return m_state >> 8;
    }
    // The result runs from 0 to limit - 1; limit must not be 0, as it is the divisor.
    unsigned Below(unsigned limit) { return Next() % limit; }

private:
    unsigned m_state = 20260101;
};

// Pads with zeros on the left: Digits(7, 2) gives "07". The width is a minimum, so a longer number
// keeps all its digits; the buffer holds the ten digits of the largest 32-bit value with room to
// spare.
std::string Digits(unsigned value, int width)
{
    char text[16];
    snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

// Gives a year from 1998 to 2024, a month and a day as eight digits. Days stop at 28 so that every
// date exists in every month, February included.
std::string RandomDate(CRandom& random)
{
    return Digits(1998 + random.Below(27), 4) + Digits(1 + random.Below(12), 2) + Digits(1 + random.Below(28), 2);
}

// Gives hours, minutes and seconds as six digits, from 000000 to 235959.
std::string RandomTime(CRandom& random)
{
    return Digits(random.Below(24), 2) + Digits(random.Below(60), 2) + Digits(random.Below(60), 2);
}

// Two words, perhaps the same one twice, then an invoice form if asked for, then a number, as in
// "Price list INVOICE 4711". The varying number keeps most subjects apart, which gives a sort by
// SUBJECT real work to do.
std::string RandomSubject(CRandom& random, bool invoice)
{
    // The first word is made a std::string so that the plus signs join text; two plain character
    // pointers cannot be added.
    std::string subject = std::string(kWords[random.Below(12)]) + " " + kWords[random.Below(12)];
    if (invoice)
        subject += std::string(" ") + kInvoiceForms[random.Below(4)];
    return subject + " " + std::to_string(random.Below(100000));
}

// All fields are declared before Create, and the records follow. Any step that fails ends the work
// with false, and Prepare then writes no marker, so the next run starts the table again.
bool MakeTable(const std::string& path)
{
    CDbfWriter writer;
    for (const CFieldSpec& field : kFields)
        writer.AddField(field.name, field.type, field.length);
    if (!writer.Create(path.c_str()))
        return false;
    CRandom random;
    std::vector<std::string> values;
    for (int i = 0; i < g_records; ++i) {
        // One draw decides several fields together, so that a record is consistent in itself. Kind
        // 0 gives a blank STATUS, priority "0", a deferred fax and no completion; kind 15 gives a
        // result code, priority "R", not deferred and completed.
        const unsigned kind = random.Below(100);
        // Kinds 10 to 99 are completed, nine records in ten; the others get a blank completion
        // date and time, both from this one flag.
        const bool completed = kind >= 10;
        values.clear();
        // Half the faxes carry a result code; a few have a blank STATUS.
        values.push_back(kind % 2 ? kStatusCodes[random.Below(5)] : kind % 7 == 0 ? "" : "0");
        // Three records in a hundred get "0", three get "U" and the remaining 94 get "R".
        values.push_back(kind < 3 ? "0" : kind < 6 ? "U" : "R");
        values.push_back(kind < 5 ? "T" : "F");
        values.push_back(RandomDate(random));
        values.push_back(RandomTime(random));
        values.push_back(completed ? RandomDate(random) : "");
        values.push_back(completed ? RandomTime(random) : "");
        values.push_back(RandomDate(random));
        values.push_back(RandomTime(random));
        values.push_back(RandomDate(random));
        values.push_back(RandomTime(random));
        values.push_back("+49 69 " + Digits(random.Below(10000000), 7));
        values.push_back(random.Below(4) == 0 ? "+49 30 " + Digits(random.Below(10000000), 7) : "");
        values.push_back("+49 69 " + Digits(random.Below(10000000), 7));
        values.push_back("Customer " + std::to_string(random.Below(50000)));
        values.push_back("Sales desk " + std::to_string(random.Below(40)));
        // One subject in 25 gets an invoice form, drawn independently of the STATUS value, so the
        // two tests of the selective query each remove records of their own.
        values.push_back(RandomSubject(random, random.Below(25) == 0));
        // Built from the record's index, so no two records share a file name: record 42 ends in
        // PxS0000042.TIF. With seven digits the path has 32 characters and fits the field's 40.
        values.push_back("\\\\FAXSRV\\FAX\\Send\\PxS" + Digits(static_cast<unsigned>(i), 7) + ".TIF");
        values.push_back(std::to_string(1 + random.Below(40)));
        values.push_back(std::to_string(random.Below(5)));
        values.push_back(std::to_string(random.Below(40)));
        values.push_back(std::to_string(random.Below(3600)));
        values.push_back("user" + std::to_string(random.Below(300)));
        values.push_back("ACC" + Digits(random.Below(10000), 4));
        values.push_back(std::to_string(random.Below(16)));
        if (!writer.AddRecord(values, random.Below(200) == 0))
            return false;
    }
    // A failure on closing counts as a failure of the whole table, even when every record was
    // accepted.
    return writer.Close() != FALSE;
}

// The query's columns over the table, with criteria given as name, operator and value.
bool MakeQuery(const std::string& path, const std::vector<std::array<const char*, 3>>& criteria,
               const std::string& table = g_table)
{
    // Shown and hidden columns are all written, so the queries differ only in their criteria and
    // in the table they name. An empty criteria list makes the query that keeps every record.
    CQueryFileWriter query(0);
    query.AddTable(table.c_str());
    for (const CColumnSpec& column : kColumns)
        query.AddColumn(column.type, column.shown, 120, column.textLength, column.name, column.caption);
    for (const auto& criterion : criteria)
        query.AddCriterion(criterion[0], criterion[1], criterion[2]);
    return query.Write(path.c_str()) != FALSE;
}

// The table and the queries, made once per record count.
bool Prepare()
{
    // The record count is part of the name, so runs with different counts keep separate tables and
    // never take each other's files for their own.
    g_directory = Platform::GetTempDirectory() + "/orvane-bench-query-" + std::to_string(g_records);
    g_table = g_directory + "/sendlog.dbf";
    g_query = g_directory + "/invoices.qry";
    g_emptyQuery = g_directory + "/nothing.qry";
    g_allQuery = g_directory + "/all.qry";
    g_rangeQuery = g_directory + "/range.qry";
    g_monthQuery = g_directory + "/month.qry";
    g_csv = g_directory + "/sendlog.csv";
    g_duckDatabase = g_directory + "/sendlog.duckdb";
    g_sqliteDatabase = g_directory + "/sendlog.sqlite";
    // The mount point lies beside g_directory and not in it, because g_directory is the root that
    // the share serves; inside it, the share would contain itself.
    g_share = g_directory + "-share";
    // This query file stays in the local directory, and only the table it names is reached through
    // the mount point. The share need not be mounted when the file is written.
    g_shareQuery = g_directory + "/share-invoices.qry";
    g_program = Platform::GetProgramDirectory() + "/orvane-query";
    // The marker is written last, after the table and the query files. A run that is stopped or
    // fails halfway leaves no marker, so the next run makes everything again and does not measure
    // a partial table.
    const std::string complete = g_directory + "/complete";
    if (!std::filesystem::exists(complete)) {
        std::filesystem::create_directories(g_directory);
        fprintf(stderr, "Making %d records in %s ...\n", g_records, g_table.c_str());
        // The checks stop at the first file that cannot be made. The table comes first, as it is
        // by far the longest step.
        if (!MakeTable(g_table) || !MakeQuery(g_query, {{"STATUS", ">", "0"}, {"SUBJECT", "?", kSubjectPart}}) ||
            !MakeQuery(g_emptyQuery, {{"STATUS", ">", "0"}, {"SUBJECT", "?", "no subject holds this"}}) ||
            !MakeQuery(g_allQuery, {}) ||
            !MakeQuery(g_rangeQuery, {{"SUB_DATE", ">=", kRangeFirst}, {"SUB_DATE", "<=", kRangeLast}}) ||
            !MakeQuery(g_shareQuery, {{"STATUS", ">", "0"}, {"SUBJECT", "?", kSubjectPart}}, g_share + "/sendlog.dbf"))
            return false;
        FILE* marker = fopen(complete.c_str(), "w");
        if (!marker)
            return false;
        fclose(marker);
    }
    // Made apart, so that a directory of an earlier benchmark gains them too.
    if (!std::filesystem::exists(g_monthQuery) &&
        !MakeQuery(g_monthQuery, {{"SUB_DATE", ">=", kMonthFirst}, {"SUB_DATE", "<=", kMonthLast}}))
        return false;
    if (!std::filesystem::exists(g_csv)) {
        fprintf(stderr, "Exporting the table to %s ...\n", g_csv.c_str());
        // The export goes to a temporary name and is renamed only when complete. A broken export
        // therefore never carries the final name, whose mere existence makes later runs skip this
        // step.
        const std::string partial = g_csv + ".partial";
        if (!ExportCsv(g_table, partial) || rename(partial.c_str(), g_csv.c_str()) != 0)
            return false;
    }
    return true;
}

// The bytes of one record image of the query: two 32-bit numbers and a slot per column, of
// max(text length + 5, 24) bytes (the value, the characters and their terminator) with the
// text length cut to what the column's text field yields (its length); the status text keeps
// its own, and dates, numbers and logicals fit the smallest slot.
size_t ImageSize()
{
    // With the present tables the sum is 351 bytes: 8 for the two numbers, 45 for SUBJECT, 35 each
    // for STATUS, SEND_TO_1 and SENDER_1, 25 for PRI_DEST, and 24 for each of the other seven
    // columns. PRI_DEST shows the cut: the column allows 30 characters but the field has 20, so
    // its slot is 20 + 5.
    size_t size = 8;
    for (const CColumnSpec& column : kColumns) {
        size_t textLength = column.type == 0 ? column.textLength : 0;
        for (const CFieldSpec& field : kFields) {
            if (column.type == 0 && strcmp(field.name, column.name) == 0 && strcmp(field.name, "STATUS") != 0)
                textLength = std::min<size_t>(textLength, size_t(field.length));
        }
        size += std::max<size_t>(textLength + 5, 24);
    }
    return size;
}

// Chooses both the query file, through QueryPath, and the matching tests in ShapelibQuery. A new
// value needs a branch in each, or the shapelib loop will keep every record for it.
enum class Query { Selective, KeepAll, DateRange, MonthRange };

// Gives the helper a scratch file in the benchmark's directory. Callers treat a negative result as
// a failed run.
long PeakMemory(const std::vector<std::string>& argv)
{
    return PeakMemoryKiB(argv, g_directory + "/peak-memory");
}

// The query's tests as shapelib would apply them, reading the shown fields of every kept record;
// returns the number of kept records.
long ShapelibQuery(DBFHandle table, Query kind, size_t& bytesRead)
{
    // The fields are looked up by name once, before the loop, so that the cost of the search is
    // not paid again for each record.
    const int status = DBFGetFieldIndex(table, "STATUS");
    const int subject = DBFGetFieldIndex(table, "SUBJECT");
    const int submitted = DBFGetFieldIndex(table, "SUB_DATE");
    std::vector<int> shown;
    for (const CColumnSpec& column : kColumns) {
        if (column.tableField)
            shown.push_back(DBFGetFieldIndex(table, column.tableField));
    }
    const int count = DBFGetRecordCount(table);
    long kept = 0;
    for (int i = 0; i < count; ++i) {
        // Records marked as deleted are left out before any test, so they are not in the kept
        // count of any query, not even the keep-all one.
        if (DBFIsRecordDeleted(table, i))
            continue;
        if (kind == Query::Selective) {
            // The text returned belongs to the table handle and is overwritten by the next read,
            // so the test on STATUS has to be finished before SUBJECT is read.
            const char* code = DBFReadStringAttribute(table, i, status);
            while (*code == ' ')
                ++code;
            // A blank STATUS is taken as "0", which is not above "0", so the record is dropped.
            // "3200" is kept, because the comparison is by characters and "3" comes after "0".
            if (strcasecmp(*code ? code : "0", "0") <= 0)
                continue;
            if (!strcasestr(DBFReadStringAttribute(table, i, subject), kSubjectPart))
                continue;
        } else if (kind == Query::DateRange || kind == Query::MonthRange) {
            // Both bounds belong to the range: a date equal to the first or the last day is kept.
            // The text comparison is enough because the year comes first.
            const char* date = DBFReadStringAttribute(table, i, submitted);
            const bool month = kind == Query::MonthRange;
            if (strcmp(date, month ? kMonthFirst : kRangeFirst) < 0 || strcmp(date, month ? kMonthLast : kRangeLast) > 0)
                continue;
        }
        // The peer has to fetch every shown field, as a program printing the row would. Adding up
        // the lengths gives the reads a visible result; the total is added to what the caller
        // passed in, so callers start it at 0.
        for (const int field : shown)
            bytesRead += strlen(DBFReadStringAttribute(table, i, field));
        ++kept;
    }
    return kept;
}

// The same tests as the selective branch of ShapelibQuery, blank STATUS included. Each shown value
// is turned into text so that the cost of producing a row is counted. The field list repeats the
// tableField entries of kColumns and has to follow them.
const char* kPythonScript = R"(
import sys
from dbfread import DBF
shown = ['SUBJECT', 'STATUS', 'PRI_DEST', 'SEND_TO_1', 'SENDER_1', 'N_PAGES', 'ACC_DATE', 'USER_ID']
kept = 0
for record in DBF(sys.argv[1], encoding='cp1252'):
    status = (record['STATUS'] or '').strip() or '0'
    if status.upper() <= '0':
        continue
    if 'invoice' not in (record['SUBJECT'] or '').lower():
        continue
    row = [str(record[name]) for name in shown]
    kept += 1
print(kept)
)";

// Tries the import in a separate interpreter; exit code 0 means that the module is there.
bool PythonHasDbfread()
{
    return RunChild({kPython, "-c", "import dbfread"}) == 0;
}

// The pointer belongs to one of the global strings, so it holds only as long as that string is
// unchanged, which is the case once Prepare has run.
const char* QueryPath(Query kind)
{
    switch (kind) {
    case Query::Selective:
        return g_query.c_str();
    case Query::KeepAll:
        return g_allQuery.c_str();
    case Query::DateRange:
        return g_rangeQuery.c_str();
    case Query::MonthRange:
        return g_monthQuery.c_str();
    }
    return "";
}

// Call this after the timing loop, when the iteration count is final. The inverted rate gives time
// per record: five iterations over a million records in 2 seconds make 2.5 million records a
// second, shown as 400 ns each. It counts all records of the table, not just the kept ones.
void SetPerRecord(benchmark::State& state)
{
    state.counters["records"] = g_records;
    state.counters["per_record"] = benchmark::Counter(static_cast<double>(g_records) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times whole runs of the program, its start included. The command line is put together before the
// loop so that only the run is measured; a null sortField leaves out --sort.
void OrvaneQuery(benchmark::State& state, Query kind, const char* sortField)
{
    std::vector<std::string> argv = {g_program, "--format", "tsv"};
    if (sortField)
        argv.insert(argv.end(), {"--sort", sortField});
    argv.push_back(QueryPath(kind));
    for (auto _ : state) {
        if (RunChild(argv)!= 0) {
            // SkipWithError does not leave the loop by itself, so the function has to return. The
            // run is then marked as failed and CRatioReporter leaves it out.
            state.SkipWithError("orvane-query failed");
            return;
        }
    }
    SetPerRecord(state);
}

// The table is a parameter so that ShareCat can run the same loop on the path under the mount
// point.
void Cat(benchmark::State& state, const std::string& table)
{
    for (auto _ : state) {
        if (RunChild({"/bin/cat", table})!= 0) {
            state.SkipWithError("cat failed");
            return;
        }
    }
    SetPerRecord(state);
}

void Shapelib(benchmark::State& state, Query kind)
{
    long kept = 0;
    for (auto _ : state) {
        // The table is opened and closed in every iteration, so that this cost is part of the
        // figure, as it is for a program that starts afresh.
        DBFHandle table = DBFOpen(g_table.c_str(), "rb");
        if (!table) {
            state.SkipWithError("shapelib cannot open the table");
            return;
        }
        size_t bytesRead = 0;
        kept = ShapelibQuery(table, kind, bytesRead);
        // Keeps the compiler from treating the sum as unused and dropping work that was done only
        // to produce it.
        benchmark::DoNotOptimize(bytesRead);
        DBFClose(table);
    }
    state.counters["kept"] = static_cast<double>(kept);
    SetPerRecord(state);
}

// The simulated share: mounted for the share benchmarks, unmounted at the end of the run.
class CSlowShare {
public:
    // Covers a way out on which main did not unmount. After main's own call there is no child
    // left, and this one does nothing.
    ~CSlowShare() { Unmount(); }

    // Empty when mounted; otherwise why not.
    std::string Mount()
    {
        // Each share benchmark calls Mount; the first one that succeeds starts the child, and
        // later calls return here at once.
        if (m_pid > 0)
            return "";
        if (access("/dev/fuse", R_OK | W_OK) != 0)
            return "/dev/fuse is missing or not usable: the simulated share is left out";
        const std::string program = Platform::GetProgramDirectory() + "/orvane-slow-share";
        if (access(program.c_str(), X_OK) != 0)
            return "orvane-slow-share was not built (libfuse3 missing)";
        std::filesystem::create_directories(g_share);
        // The -f keeps the FUSE process in the foreground, so m_pid is the process that serves the
        // files and Unmount can wait for it.
        std::vector<std::string> argv = {program, "--root", g_directory, "--delay-us", "300",
                                         "--bandwidth", "1000", g_share, "-f"};
        // posix_spawn wants a null-terminated array of writable pointers. They point into the
        // strings of argv, which must stay unchanged until the call returns.
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        // posix_spawn returns an error number, with 0 for success. After a failure the process id
        // cannot be relied on, so it is set back to "no child".
        if (posix_spawn(&m_pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            m_pid = -1;
            return "orvane-slow-share cannot be started";
        }
        // The child runs before its mount is ready, so the table is looked for every 10 ms, 500
        // times at most, about 5 seconds in all. The test is on the table and not on the
        // directory, which exists even when nothing is mounted.
        for (int i = 0; i < 500; ++i) {
            if (access((g_share + "/sendlog.dbf").c_str(), R_OK) == 0)
                return "";
            usleep(10000);
        }
        Unmount();
        return "the simulated share did not come up (is FUSE allowed here?)";
    }

    void Unmount()
    {
        // Without this test waitpid would be called with -1, which means any child of the process.
        if (m_pid <= 0)
            return;
        // The unmounting comes first because it is what makes the serving process end; waiting
        // before it would block. The wait then collects the child so that it does not remain as a
        // zombie.
        RunChild({"/usr/bin/fusermount3", "-u", g_share});
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// One mount serves all share benchmarks. It is defined after g_share, so it is destroyed before
// that string, which its destructor may still need.
CSlowShare g_slowShare;

// Mounting happens before the timed loop. Where FUSE is not available the benchmark is skipped
// with the reason, and the rest of the run goes on.
void ShareCat(benchmark::State& state)
{
    const std::string why = g_slowShare.Mount();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Cat(state, g_share + "/sendlog.dbf");
}

void ShareOrvaneQuery(benchmark::State& state)
{
    const std::string why = g_slowShare.Mount();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        if (RunChild({g_program, "--format", "tsv", g_shareQuery})!= 0) {
            state.SkipWithError("orvane-query failed on the share");
            return;
        }
    }
    SetPerRecord(state);
}

// The plain sequential reader with large blocks: a million records of 297 bytes take dd about 284
// reads of 1 MiB. As each read request on the share costs a delay, this is a useful mark for how
// well a reader groups its requests.
void ShareDd(benchmark::State& state)
{
    const std::string why = g_slowShare.Mount();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        if (RunChild({"/bin/dd", "if=" + g_share + "/sendlog.dbf", "of=/dev/null", "bs=1M", "status=none"}) != 0) {
            state.SkipWithError("dd failed on the share");
            return;
        }
    }
    SetPerRecord(state);
}

void Floor(benchmark::State& state, FloorQuery kind)
{
    // Opened once, outside the timing, and shared by all iterations.
    const int output = open("/dev/null", O_WRONLY);
    long kept = 0;
    for (auto _ : state) {
        kept = RunFloorQuery(g_table, kind, kSubjectPart,
                             kind == FloorQuery::MonthRange ? CFloorRange{kMonthFirst, kMonthLast}
                                                            : CFloorRange{kRangeFirst, kRangeLast},
                             output);
        if (kept < 0) {
            state.SkipWithError("the floor cannot read the table");
            // Leaves the loop without returning, so that the descriptor below is still closed.
            break;
        }
    }
    close(output);
    state.counters["kept"] = static_cast<double>(kept);
    SetPerRecord(state);
}

// The peers' tables, imported once per run of the benchmark (their import timed apart).
struct CPeers {
    CDuckDbPeer duckDb;
    CSqlitePeer sqlite;
    // Empty after Prepare when the peer can be used; otherwise it holds the reason, which the
    // benchmarks give when they are skipped.
    std::string duckDbMissing;
    std::string sqliteMissing;
    // In milliseconds; a negative value means that no import has succeeded.
    double duckDbImport = -1;
    double sqliteImport = -1;
    bool prepared = false;

    void Prepare()
    {
        if (prepared)
            return;
        // Set before the work and not after it, so a peer that failed is not tried again by every
        // benchmark that asks for it.
        prepared = true;
        duckDbMissing = duckDb.Prepare(Platform::GetTempDirectory() + "/orvane-bench-peers");
        // The import is tried only when the preparation reported no problem. A negative time turns
        // into a reason, so the benchmarks have just the one string to look at.
        if (duckDbMissing.empty() && (duckDbImport = duckDb.Import(g_csv, g_duckDatabase)) < 0)
            duckDbMissing = "DuckDB could not import the CSV export";
        sqliteMissing = sqlite.Prepare();
        if (sqliteMissing.empty() && (sqliteImport = sqlite.Import(g_csv, g_sqliteDatabase)) < 0)
            sqliteMissing = "sqlite3 could not import the CSV export";
    }
};

CPeers g_peers;

// Its time means something only when this is the first call of Prepare, so it is registered ahead
// of the peers' queries. If a filter leaves it out, the first peer benchmark does the import
// instead, before its own timed loop.
void PeersImport(benchmark::State& state)
{
    for (auto _ : state)
        g_peers.Prepare();
    state.counters["duckdb_import_ms"] = g_peers.duckDbImport;
    state.counters["sqlite_import_ms"] = g_peers.sqliteImport;
    if (!g_peers.duckDbMissing.empty())
        fprintf(stderr, "%s\n", g_peers.duckDbMissing.c_str());
    if (!g_peers.sqliteMissing.empty())
        fprintf(stderr, "%s\n", g_peers.sqliteMissing.c_str());
}

// DuckDB's own time for the statement, without Node's start and the opening of the database.
void DuckDb(benchmark::State& state, SqlQuery kind)
{
    // Outside the loop, so that an import made here does not count towards the query.
    g_peers.Prepare();
    if (!g_peers.duckDbMissing.empty()) {
        state.SkipWithError(g_peers.duckDbMissing.c_str());
        return;
    }
    const std::string statement = SqlStatement(kind, SqlDialect::DuckDb, kSqlRanges);
    for (auto _ : state) {
        const double milliseconds = g_peers.duckDb.Run(g_duckDatabase, statement);
        if (milliseconds < 0) {
            state.SkipWithError("DuckDB failed");
            return;
        }
        // Run reports milliseconds and the library expects seconds. This works only for benchmarks
        // registered with manual time.
        state.SetIterationTime(milliseconds / 1000.0);
    }
    SetPerRecord(state);
}

// Measured by the clock around the whole call of Run, unlike DuckDb, which passes on the time
// reported to it.
void Sqlite(benchmark::State& state, SqlQuery kind)
{
    g_peers.Prepare();
    if (!g_peers.sqliteMissing.empty()) {
        state.SkipWithError(g_peers.sqliteMissing.c_str());
        return;
    }
    const std::string statement = SqlStatement(kind, SqlDialect::Sqlite, kSqlRanges);
    for (auto _ : state) {
        if (!g_peers.sqlite.Run(g_sqliteDatabase, statement)) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
    }
    SetPerRecord(state);
}

// Whether two files hold the same bytes.
bool SameBytes(const std::string& first, const std::string& second)
{
    FILE* a = fopen(first.c_str(), "rb");
    FILE* b = fopen(second.c_str(), "rb");
    // A file that cannot be opened makes the answer false, and the loop is not entered, so nothing
    // is read through a null pointer.
    bool same = a && b;
    std::vector<char> left(1 << 16), right(1 << 16);
    while (same) {
        const size_t got = fread(left.data(), 1, left.size(), a);
        // The counts are compared first, and the bytes only when the counts agree. Files of 70,000
        // and 70,001 bytes pass the first block of 65,536 and then differ with 4,464 against
        // 4,465. When both are at their end, got is 0 and the loop stops with the files equal.
        same = fread(right.data(), 1, right.size(), b) == got && memcmp(left.data(), right.data(), got) == 0;
        if (got == 0)
            break;
    }
    if (a)
        fclose(a);
    if (b)
        fclose(b);
    return same;
}

// Not timed: every query, format and sort through this orvane-query and the reference one.
void OutputsMatchReference(benchmark::State& state)
{
    if (g_reference.empty()) {
        state.SkipWithError("no --reference=PROGRAM given");
        return;
    }
    const char* const formats[] = {"tsv", "csv", "json"};
    // The null entry stands for a run without --sort. With three queries and three formats the
    // seven entries make 63 comparisons.
    const char* const sorts[] = {nullptr, "SUBJECT", "N_PAGES", "ACC_DATE/TIME", "@SubmitDateTime", "STATUS", "DEFERRED"};
    long compared = 0;
    long differing = 0;
    for (auto _ : state) {
        for (const Query kind : {Query::Selective, Query::KeepAll, Query::DateRange}) {
            for (const char* format : formats) {
                for (const char* sort : sorts) {
                    std::vector<std::string> args = {"--format", format};
                    if (sort)
                        args.insert(args.end(), {"--sort", sort});
                    args.push_back(QueryPath(kind));
                    std::vector<std::string> now = {g_program};
                    std::vector<std::string> before = {g_reference};
                    now.insert(now.end(), args.begin(), args.end());
                    before.insert(before.end(), args.begin(), args.end());
                    const std::string nowOutput = g_directory + "/output-now";
                    const std::string beforeOutput = g_directory + "/output-before";
                    // The reference runs only if this program succeeded. A failure of either one
                    // counts as a difference, so two programs that both fail are not taken for a
                    // match.
                    const bool ran = RunChild(now, nowOutput.c_str())== 0 &&
                                     RunChild(before, beforeOutput.c_str())== 0;
                    ++compared;
                    if (!ran || !SameBytes(nowOutput, beforeOutput)) {
                        ++differing;
                        fprintf(stderr, "differs: %s %s %s\n", QueryPath(kind), format, sort ? sort : "(default)");
                    }
                }
            }
        }
    }
    state.counters["compared"] = static_cast<double>(compared);
    state.counters["differing"] = static_cast<double>(differing);
    // Makes the benchmark itself fail, after all comparisons are done, so that every differing
    // combination has been named on stderr first.
    if (differing > 0)
        state.SkipWithError("outputs differ from the reference");
}

void PythonDbfreadFilter(benchmark::State& state)
{
    if (!PythonHasDbfread()) {
        state.SkipWithError("python3-dbfread is not installed");
        return;
    }
    for (auto _ : state) {
        if (RunChild({kPython, "-c", kPythonScript, g_table})!= 0) {
            state.SkipWithError("the dbfread script failed");
            return;
        }
    }
}

// Not timed: the peak memory of one run that keeps the invoices and one that keeps nothing.
void OrvaneQueryPeakMemory(benchmark::State& state)
{
    if (access(kTime, X_OK) != 0) {
        state.SkipWithError("/usr/bin/time is not installed");
        return;
    }
    // The number of kept records comes from the shapelib loop, because the child's run gives back
    // only its memory peak.
    DBFHandle table = DBFOpen(g_table.c_str(), "rb");
    size_t bytesRead = 0;
    const long kept = table ? ShapelibQuery(table, Query::Selective, bytesRead) : 0;
    if (table)
        DBFClose(table);
    long peak = -1;
    long baseline = -1;
    for (auto _ : state) {
        peak = PeakMemory({g_program, "--format", "tsv", g_query});
        // The empty query runs the same kind of tests but keeps nothing, so the difference between
        // the two peaks is the memory that goes with the kept records.
        baseline = PeakMemory({g_program, "--format", "tsv", g_emptyQuery});
    }
    if (peak < 0 || baseline < 0) {
        state.SkipWithError("orvane-query failed");
        return;
    }
    const double imageBytes = static_cast<double>(kept) * static_cast<double>(ImageSize());
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["image_KiB"] = imageBytes / 1024.0;
    state.counters["peak_KiB"] = static_cast<double>(peak);
    state.counters["baseline_KiB"] = static_cast<double>(baseline);
    // Peaks are in KiB, hence the factor 1024. With 20,000 kept records the images come to about
    // 6,855 KiB; if the peak grows by that much, the figure is 1. It is 0 when nothing was kept,
    // to avoid dividing by zero.
    state.counters["growth_per_image_byte"] = imageBytes > 0 ? (peak - baseline) * 1024.0 / imageBytes : 0;
}

// Not timed: the peak memory of the keep-all query, in bytes a kept row beyond a run that keeps
// nothing, beside DuckDB's for the same rows (its Node process included, less the same process
// running a statement that keeps nothing).
void KeepAllPeakMemory(benchmark::State& state)
{
    if (access(kTime, X_OK) != 0) {
        state.SkipWithError("/usr/bin/time is not installed");
        return;
    }
    DBFHandle table = DBFOpen(g_table.c_str(), "rb");
    size_t bytesRead = 0;
    const long kept = table ? ShapelibQuery(table, Query::KeepAll, bytesRead) : 0;
    if (table)
        DBFClose(table);
    g_peers.Prepare();
    long peak = -1, baseline = -1, duckPeak = -1, duckBaseline = -1;
    for (auto _ : state) {
        peak = PeakMemory({g_program, "--format", "tsv", g_allQuery});
        baseline = PeakMemory({g_program, "--format", "tsv", g_emptyQuery});
        if (g_peers.duckDbMissing.empty()) {
            const std::string node = g_peers.duckDb.Program(), script = g_peers.duckDb.Script();
            duckPeak = PeakMemory({node, script, "run", g_duckDatabase, SqlStatement(SqlQuery::KeepAll, SqlDialect::DuckDb, kSqlRanges)});
            // Starts the same process with the same database and a trivial statement, so that its
            // fixed memory can be taken off.
            duckBaseline = PeakMemory({node, script, "run", g_duckDatabase, "SELECT 1"});
        }
    }
    // The test on kept also protects the divisions below.
    if (peak < 0 || baseline < 0 || kept <= 0) {
        state.SkipWithError("orvane-query failed");
        return;
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["peak_KiB"] = static_cast<double>(peak);
    state.counters["bytes_per_row"] = (peak - baseline) * 1024.0 / static_cast<double>(kept);
    // Left unset when DuckDB was missing or failed, and the summary then shows "not measured" in
    // place of a false number.
    if (duckPeak >= 0 && duckBaseline >= 0) {
        state.counters["duckdb_peak_KiB"] = static_cast<double>(duckPeak);
        state.counters["duckdb_bytes_per_row"] = (duckPeak - duckBaseline) * 1024.0 / static_cast<double>(kept);
    }
}

// Remembers every run's time and counters, so that the figures can be set against their peers
// when the run ends.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // A failed or skipped run has no usable time; leaving it out makes every ratio that
            // needs it read "not measured".
            if (run.error_occurred)
                continue;
            // The registered name, without the "/iterations:N/real_time" the run adds.
            const std::string name = run.run_name.function_name;
            // All benchmarks are registered with milliseconds as their unit, so the adjusted time
            // is in milliseconds too. A later run under the same name replaces the earlier one.
            m_milliseconds[name] = run.GetAdjustedRealTime();
            for (const auto& [counterName, counter] : run.counters)
                m_counters[name + ":" + counterName] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // To be called after all benchmarks have run, as it reads only what ReportRuns has stored.
    void PrintRatios() const
    {
        fprintf(stdout, "\nRatios of this run (%d records; below 1 is faster than the peer):\n", g_records);
        // Each row holds a label, our benchmark and its peer. The names must match those in
        // RegisterBenchmarks letter for letter; a renamed benchmark brings no error, only "not
        // measured".
        const char* const pairs[][3] = {
            {"selective / cat", "Selective/OrvaneQuery", "Cat"},
            {"selective / floor", "Selective/OrvaneQuery", "Selective/Floor"},
            {"selective / shapelib", "Selective/OrvaneQuery", "Selective/Shapelib"},
            {"selective / DuckDB", "Selective/OrvaneQuery", "Selective/DuckDB"},
            {"selective / sqlite3", "Selective/OrvaneQuery", "Selective/Sqlite"},
            {"keep-all / DuckDB", "KeepAll/OrvaneQuery", "KeepAll/DuckDB"},
            {"keep-all / sqlite3", "KeepAll/OrvaneQuery", "KeepAll/Sqlite"},
            {"keep-all / floor", "KeepAll/OrvaneQuery", "KeepAll/Floor"},
            {"keep-all / shapelib", "KeepAll/OrvaneQuery", "KeepAll/Shapelib"},
            {"keep-all --sort SUBJECT / keep-all", "KeepAll/OrvaneQuerySortSubject", "KeepAll/OrvaneQuery"},
            {"keep-all --sort SUBJECT / DuckDB sorted", "KeepAll/OrvaneQuerySortSubject", "KeepAll/DuckDBSortSubject"},
            {"10% date range / cat", "DateRange/OrvaneQuery", "Cat"},
            {"10% date range / floor", "DateRange/OrvaneQuery", "DateRange/Floor"},
            {"10% date range --sort SUBJECT / unsorted", "DateRange/OrvaneQuerySortSubject", "DateRange/OrvaneQuery"},
            {"one-month range / cat", "MonthRange/OrvaneQuery", "Cat"},
            {"one-month range / floor", "MonthRange/OrvaneQuery", "MonthRange/Floor"},
            {"one-month range / DuckDB", "MonthRange/OrvaneQuery", "MonthRange/DuckDB"},
            {"share selective / dd bs=1M", "Share/Selective/OrvaneQuery", "Share/Dd"},
            {"share selective / cat", "Share/Selective/OrvaneQuery", "Share/Cat"},
        };
        for (const auto& pair : pairs) {
            const auto ours = m_milliseconds.find(pair[1]);
            const auto theirs = m_milliseconds.find(pair[2]);
            // Either side may be missing, for instance through a filter on the command line, and a
            // peer's time of zero cannot be divided by.
            if (ours == m_milliseconds.end() || theirs == m_milliseconds.end() || theirs->second <= 0)
                fprintf(stdout, "  %-44s (not measured)\n", pair[0]);
            else
                fprintf(stdout, "  %-44s %6.2fx  (%.1f ms against %.1f ms)\n", pair[0], ours->second / theirs->second,
                        ours->second, theirs->second);
        }
        PrintCounter("keep-all peak bytes a row", "KeepAll/PeakMemory:bytes_per_row");
        PrintCounter("DuckDB keep-all peak bytes a row", "KeepAll/PeakMemory:duckdb_bytes_per_row");
        PrintCounter("DuckDB import (ms, apart)", "Peers/Import:duckdb_import_ms");
        PrintCounter("sqlite3 import (ms, apart)", "Peers/Import:sqlite_import_ms");
    }

private:
    void PrintCounter(const char* label, const std::string& key) const
    {
        const auto found = m_counters.find(key);
        if (found == m_counters.end())
            fprintf(stdout, "  %-44s (not measured)\n", label);
        else
            fprintf(stdout, "  %-44s %8.1f\n", label, found->second);
    }

    std::map<std::string, double> m_milliseconds;
    // The key is the benchmark's name, a colon and the counter's name, as in
    // "KeepAll/PeakMemory:bytes_per_row".
    std::map<std::string, double> m_counters;
};

}  // namespace

// Must run after Prepare: the path given to Cat is copied at registration, and before Prepare it
// would still be empty.
void RegisterBenchmarks()
{
    // Real time is used because the work is mostly done in child processes, whose processor time
    // would not show in this one's. The fixed iteration counts keep slow peers from being repeated
    // many times.
    auto timed = [](benchmark::internal::Benchmark* benchmark, int iterations) {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    // For the benchmarks that report each iteration's time themselves through SetIterationTime.
    auto manual = [](benchmark::internal::Benchmark* benchmark, int iterations) {
        benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
    };
    timed(benchmark::RegisterBenchmark("Selective/OrvaneQuery", OrvaneQuery, Query::Selective, nullptr), 5);
    timed(benchmark::RegisterBenchmark("Selective/Floor", Floor, FloorQuery::Selective), 5);
    timed(benchmark::RegisterBenchmark("Selective/Shapelib", Shapelib, Query::Selective), 5);
    timed(benchmark::RegisterBenchmark("KeepAll/OrvaneQuery", OrvaneQuery, Query::KeepAll, nullptr), 3);
    timed(benchmark::RegisterBenchmark("KeepAll/OrvaneQuerySortSubject", OrvaneQuery, Query::KeepAll, "SUBJECT"), 3);
    timed(benchmark::RegisterBenchmark("KeepAll/Floor", Floor, FloorQuery::KeepAll), 3);
    timed(benchmark::RegisterBenchmark("KeepAll/Shapelib", Shapelib, Query::KeepAll), 3);
    timed(benchmark::RegisterBenchmark("DateRange/OrvaneQuery", OrvaneQuery, Query::DateRange, nullptr), 5);
    timed(benchmark::RegisterBenchmark("DateRange/OrvaneQuerySortSubject", OrvaneQuery, Query::DateRange, "SUBJECT"), 5);
    timed(benchmark::RegisterBenchmark("DateRange/Floor", Floor, FloorQuery::DateRange), 5);
    timed(benchmark::RegisterBenchmark("DateRange/Shapelib", Shapelib, Query::DateRange), 5);
    timed(benchmark::RegisterBenchmark("MonthRange/OrvaneQuery", OrvaneQuery, Query::MonthRange, nullptr), 5);
    timed(benchmark::RegisterBenchmark("MonthRange/Floor", Floor, FloorQuery::MonthRange), 5);
    timed(benchmark::RegisterBenchmark("MonthRange/Shapelib", Shapelib, Query::MonthRange), 5);
    timed(benchmark::RegisterBenchmark("Cat", Cat, g_table), 5);
    timed(benchmark::RegisterBenchmark("Peers/Import", PeersImport), 1);
    manual(benchmark::RegisterBenchmark("Selective/DuckDB", DuckDb, SqlQuery::Selective), 5);
    manual(benchmark::RegisterBenchmark("KeepAll/DuckDB", DuckDb, SqlQuery::KeepAll), 3);
    manual(benchmark::RegisterBenchmark("KeepAll/DuckDBSortSubject", DuckDb, SqlQuery::KeepAllSortSubject), 3);
    manual(benchmark::RegisterBenchmark("DateRange/DuckDB", DuckDb, SqlQuery::DateRange), 5);
    manual(benchmark::RegisterBenchmark("MonthRange/DuckDB", DuckDb, SqlQuery::MonthRange), 5);
    timed(benchmark::RegisterBenchmark("Selective/Sqlite", Sqlite, SqlQuery::Selective), 3);
    timed(benchmark::RegisterBenchmark("KeepAll/Sqlite", Sqlite, SqlQuery::KeepAll), 3);
    timed(benchmark::RegisterBenchmark("MonthRange/Sqlite", Sqlite, SqlQuery::MonthRange), 3);
    timed(benchmark::RegisterBenchmark("Share/Cat", ShareCat), 3);
    timed(benchmark::RegisterBenchmark("Share/Dd", ShareDd), 3);
    timed(benchmark::RegisterBenchmark("Share/Selective/OrvaneQuery", ShareOrvaneQuery), 3);
    timed(benchmark::RegisterBenchmark("Selective/PythonDbfread", PythonDbfreadFilter), 1);
    timed(benchmark::RegisterBenchmark("Selective/OrvaneQueryPeakMemory", OrvaneQueryPeakMemory), 1);
    timed(benchmark::RegisterBenchmark("KeepAll/PeakMemory", KeepAllPeakMemory), 1);
    timed(benchmark::RegisterBenchmark("OutputsMatchReference", OutputsMatchReference), 1);
}

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // The two options of this program are taken out here, and everything else, the program
        // name included, is passed on to the benchmark library. The numbers 10 and 12 are the
        // lengths of the option texts. A count that is not a number reads as 0 and is raised to 1.
        if (strncmp(argv[i], "--records=", 10) == 0)
            g_records = std::max(1, atoi(argv[i] + 10));
        else if (strncmp(argv[i], "--reference=", 12) == 0)
            g_reference = argv[i] + 12;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!Prepare()) {
        fprintf(stderr, "Cannot make the benchmark table in %s\n", g_directory.c_str());
        return 1;
    }
    RegisterBenchmarks();
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Done here, while the global strings it uses surely exist, and so that no mount is left
    // behind when the summary is printed.
    g_slowShare.Unmount();
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
