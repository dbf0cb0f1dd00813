// An outgoing folder report of a 100,000-record query written to PDF by orvane-report, against
// what a user would do instead: orvane-query of the same query piped through enscript and
// ps2pdf. Also orvane-report's peak memory: with a quarter of the records (memory grows with
// the records), and with the same records on three times as many pages (it must not grow: pages
// are painted one at a time).
//
// The tables and query files are made once and kept in the temporary directory, keyed by the
// record count; --records=N (before the benchmark flags) picks another count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchChild.h"
#include "platform/NativePath.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"
#include "tools/QueueLayout.h"

namespace {

constexpr const char* kShell = "/bin/sh";

// main may replace this before Prepare runs; the directory and file names are derived from it.
int g_records = 100000;
// This and g_bin are set by Prepare and must be in place before a benchmark builds a command.
std::string g_directory;
std::string g_bin;

const char* const kUsers[] = {"ADMIN", "JSMITH", "AKOWALSKA", "TNAKAMURA", "LROSSI", "MBAKER"};
const char* const kSubjects[] = {"Invoice", "Order confirmation", "Price list", "Delivery note",
                                 "Statement of account", "Meeting minutes", "Quotation"};
const char* const kNames[] = {"Mr. R. Brown", "Ms. K. Lee", "Purchasing Dept.", "Claims Office",
                              "Dr. M. Weber", "Front Desk", "Order Desk"};

// The width is a minimum: 7 with width 4 gives "0007", while a longer number is not cut.
std::string Digits(unsigned value, int width)
{
    char text[16];
    snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

// Fills a send log with made-up but repeatable records. The seed restarts on each call, so the
// quarter-size table holds the same records as the start of the full one, and the memory
// comparison sees like data.
bool MakeTable(const std::string& path, int records)
{
    const CQueueLayout layout(CQueueLayout::Kind::Send);
    CDbfWriter writer;
    layout.AddFields(writer);
    if (!writer.Create(path.c_str()))
        return false;
    unsigned seed = 12345;
    // Unsigned arithmetic wraps by definition, which this generator relies on. The low 8 bits are
    // dropped because they repeat after short periods. Adding or removing a call to next changes
    // the values drawn after it.
    auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < records; ++i) {
        CQueueValues values;
        values["USER_ID"] = kUsers[next(6)];
        values["PRI_DEST"] = "+44 20 7946 " + Digits(next(10000), 4);
        values["SEND_TO_1"] = kNames[next(7)];
        values["SUBJECT"] = std::string(kSubjects[next(7)]) + " " + std::to_string(next(10000));
        // Days stop at 28 so that each date exists in its month, February included.
        values["SUB_DATE"] = Digits(2020 + next(6), 4) + Digits(1 + next(12), 2) + Digits(1 + next(28), 2);
        values["SUB_TIME"] = Digits(next(24), 2) + Digits(next(60), 2) + Digits(next(60), 2);
        values["COMP_DATE"] = values["SUB_DATE"];
        values["COMP_TIME"] = values["SUB_TIME"];
        // About one record in five gets the status 3200; the others get 0.
        values["STATUS"] = next(5) == 0 ? "3200" : "0";
        values["N_PAGES"] = std::to_string(1 + next(9));
        values["TX_LINE"] = std::to_string(1 + next(4));
        if (!writer.AddRecord(layout.OrderValues(values)))
            return false;
    }
    return writer.Close() != FALSE;
}

bool MakeQuery(const std::string& path, const std::string& table)
{
    CQueryFileWriter query(0);
    query.AddTable(table.c_str());
    query.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
    query.AddColumn(0, 1, 120, 30, "PRI_DEST", "Fax Number");
    query.AddColumn(0, 1, 120, 30, "SEND_TO_1", "Addressed To");
    query.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
    query.AddColumn(0, 1, 100, 30, "USER_ID", "User ID");
    query.AddColumn(1, 1, 60, 30, "N_PAGES", "Pages");
    query.AddColumn(0, 1, 100, 30, "STATUS", "Status");
    query.AddColumn(0, 1, 60, 30, "TX_LINE", "Line");
    return query.Write(path.c_str()) != FALSE;
}

// Prepare writes the query file under this name and the benchmarks look it up by the same record
// count, so both must go through here.
std::string Query(int records) { return g_directory + "/all-" + std::to_string(records) + ".qry"; }

// The outgoing print template with 20 lines a page instead of 60.
bool MakeShortPageTemplate()
{
    std::ifstream in(g_bin + "/Reports/outgoing.rpt");
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    // The new line has to follow the table line, so a template without that exact text, or one
    // that cannot be read, fails the preparation.
    const size_t table = body.find("table send\n");
    if (!in || table == std::string::npos)
        return false;
    body.insert(table + strlen("table send\n"), "page 20\n");
    std::ofstream out(g_directory + "/short-pages.rpt");
    out << body;
    return static_cast<bool>(out);
}

// Sets the paths, then makes both tables, their queries and the short-page template unless an
// earlier run finished them. After a change to MakeTable, MakeQuery or the template the directory
// must be deleted, or the old files are used again.
bool Prepare()
{
    // Both paths are set before the early return because the benchmarks need them even when
    // nothing has to be made.
    g_bin = Platform::GetProgramDirectory();
    g_directory = Platform::GetTempDirectory() + "/orvane-bench-report-" + std::to_string(g_records);
    const std::string complete = g_directory + "/complete";
    if (std::filesystem::exists(complete))
        return true;
    std::filesystem::create_directories(g_directory);
    fprintf(stderr, "Making %d records in %s ...\n", g_records, g_directory.c_str());
    // With 100000 records this makes tables of 100000 and 25000. main insists on at least 4
    // records, so the quarter is never zero.
    for (const int records : {g_records, g_records / 4}) {
        const std::string table = g_directory + "/sendlog-" + std::to_string(records) + ".dbf";
        if (!MakeTable(table, records) || !MakeQuery(Query(records), table))
            return false;
    }
    if (!MakeShortPageTemplate())
        return false;
    // Written last: a run that stops halfway leaves no marker, and the next run makes the files
    // again.
    std::ofstream(complete) << "made\n";
    return true;
}

std::vector<std::string> ReportCommand(int records, const std::string& templatePath,
                                       const std::string& pdf)
{
    return {g_bin + "/orvane-report", "--pdf", pdf, Query(records), templatePath};
}

// Pages of a PDF file, from pdfinfo; 0 when unknown.
int PdfPages(const std::string& pdf)
{
    const std::string info = g_directory + "/pdfinfo.txt";
    // The shell takes the arguments after the script as $0 and $1, so the paths are not parsed as
    // shell text and may contain blanks.
    if (RunChild({kShell, "-c", "pdfinfo \"$0\" > \"$1\"", pdf, info}) != 0)
        return 0;
    std::ifstream in(info);
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 matches only at the start of the line. atoi skips the padding
        // after the six characters of the label, so "Pages:   1667" gives 1667.
        if (line.rfind("Pages:", 0) == 0)
            return atoi(line.c_str() + 6);
    }
    return 0;
}

void OrvaneReportToPdf(benchmark::State& state)
{
    const std::string pdf = g_directory + "/report.pdf";
    for (auto _ : state) {
        if (RunChild(ReportCommand(g_records, "outgoing.rpt", pdf)) != 0) {
            state.SkipWithError("orvane-report failed");
            return;
        }
    }
    // Pages are counted after the timing loop, so pdfinfo does not add to the measured time.
    state.counters["records"] = g_records;
    state.counters["pages"] = PdfPages(pdf);
}

// Times the whole pipeline as one shell child, on the same query file that OrvaneReportToPdf uses,
// so the two results can be compared directly.
void QueryEnscriptPs2pdf(benchmark::State& state)
{
    const std::string pdf = g_directory + "/enscript.pdf";
    // Landscape, 7-point Courier, no page headers: the columns of the TSV as they stand.
    const std::string pipeline =
        "\"$0\" \"$1\" | enscript -q -B -r -f Courier7 -o - | ps2pdf - \"$2\"";
    for (auto _ : state) {
        if (RunChild({kShell, "-c", pipeline, g_bin + "/orvane-query", Query(g_records), pdf}) != 0) {
            state.SkipWithError("the pipeline failed (are enscript and ghostscript installed?)");
            return;
        }
    }
    state.counters["records"] = g_records;
    state.counters["pages"] = PdfPages(pdf);
}

// Measures three runs of the report: all records, a quarter of them, and all of them on short
// pages. The values start at -1, so a run without a result is caught by the check after the loop.
void OrvaneReportPeakMemory(benchmark::State& state)
{
    const std::string pdf = g_directory + "/memory.pdf";
    long all = -1;
    long quarter = -1;
    long shortPages = -1;
    for (auto _ : state) {
        all = PeakMemoryKiB(ReportCommand(g_records, "outgoing.rpt", pdf), g_directory + "/peak-memory");
        quarter = PeakMemoryKiB(ReportCommand(g_records / 4, "outgoing.rpt", pdf), g_directory + "/peak-memory");
        // This run must stay last: all three write the same PDF, and pages_3x below counts the
        // pages of whatever is left there.
        shortPages = PeakMemoryKiB(ReportCommand(g_records, g_directory + "/short-pages.rpt", pdf), g_directory + "/peak-memory");
    }
    if (all < 0 || quarter < 0 || shortPages < 0) {
        state.SkipWithError("orvane-report failed under /usr/bin/time");
        return;
    }
    state.counters["peak_KiB"] = all;
    state.counters["peak_KiB_quarter_records"] = quarter;
    state.counters["peak_KiB_3x_pages"] = shortPages;
    state.counters["pages_3x"] = PdfPages(pdf);
    // Subtracting the two peaks cancels the memory that does not depend on the record count. With
    // 100000 records, a difference of 30000 KiB is spread over 75000 records, or 409.6 bytes each.
    state.counters["bytes_per_record"] =
        static_cast<double>(all - quarter) * 1024.0 / (g_records - g_records / 4);
}

// The work happens in child processes, so wall-clock time is used; this process's own CPU time
// would leave it out.
BENCHMARK(OrvaneReportToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(QueryEnscriptPs2pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// One iteration is enough, as the result is the peak memory in the counters and not the time.
BENCHMARK(OrvaneReportPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Recognized only as the first argument. It is then removed by moving argv forward, so that
    // the benchmark library sees just its own flags after argv[0].
    if (argc > 1 && strncmp(argv[1], "--records=", 10) == 0) {
        g_records = atoi(argv[1] + 10);
        --argc;
        ++argv;
    }
    // Text that is not a number becomes 0 and is refused here too. The files must exist before the
    // benchmarks run, so preparation comes first and is not timed.
    if (g_records < 4 || !Prepare()) {
        fprintf(stderr, "orvane-bench-report: cannot make the tables in %s\n", g_directory.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
