// The record list over a send log of a million records: a query that keeps every record run
// through the document into the list's model, and into the list view itself (offscreen, painted
// once), beside the record set's run alone and shapelib reading the same fields of every record,
// in the same run; header-click sorts of a date, a number and a text column; the resident
// memory a row takes, in all and beyond the result's block; and the load with the status bar's progress
// shown throughout (painting every few dozen milliseconds) against the load without, and the
// same for a report's extract of the query, taken in turns within each iteration so that both
// meet the same load on the machine.
//
// The table and query file are made once and kept in the temporary directory, keyed by the
// record count; --records=N (before the benchmark flags) picks another count.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <shapefil.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QStatusBar>
#include <QMainWindow>

#include <chrono>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "browser/QueueListSink.h"
#include "platform/FileHandle.h"
#include "platform/NativePath.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "storage/StringBuffer.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"
#include "windows/frame/LoadProgressBar.h"
#include "windows/frame/WindowPrompt.h"
#include "windows/list/PxQueueListView.h"
#include "windows/list/QueueListModel.h"

namespace {

int g_records = 1000000;
std::string g_table;
std::string g_query;

struct CColumnSpec {
    BYTE type;
    BYTE shown;
    DWORD textLength;
    const char* name;
    const char* caption;
};

// Shown: Subject, Status, Fax Number, To, Pages, Submission Date/Time; hidden: what the icons read.
constexpr CColumnSpec kColumns[] = {
    {0, 1, 40, "SUBJECT", "Subject"},     {0, 1, 30, "STATUS", "Status"},
    {0, 1, 30, "PRI_DEST", "Fax Number"}, {0, 1, 30, "SEND_TO_1", "To"},
    {1, 1, 30, "N_PAGES", "Pages"},       {3, 1, 40, "SUB_DATE/TIME", "Submission Date/Time"},
    {0, 0, 30, "PRIORITY", "Priority"},   {2, 0, 30, "DEFERRED", "Deferred"},
    {3, 0, 40, "COMP_DATE/TIME", "Completed Date/Time"},
};
// The list columns the sorts click: a date, a number and a text column.
constexpr int kDateColumn = 5;
constexpr int kNumberColumn = 4;
constexpr int kTextColumn = 0;

// The table fields shapelib reads for the columns (dates with their times).
constexpr const char* kShapelibFields[] = {"SUBJECT",  "STATUS",   "PRI_DEST",  "SEND_TO_1",
                                           "N_PAGES",  "SUB_DATE", "SUB_TIME",  "PRIORITY",
                                           "DEFERRED", "COMP_DATE", "COMP_TIME"};

unsigned g_seed = 20261220;
unsigned Random(unsigned limit)
{
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) % limit;
}

std::string Digits(unsigned value, int width)
{
    char text[16];
    snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

bool Prepare()
{
    const std::string directory =
        Platform::GetTempDirectory() + "/orvane-bench-list-" + std::to_string(g_records);
    g_table = directory + "/sendlog.dbf";
    g_query = directory + "/all.qry";
    const std::string complete = directory + "/complete";
    if (std::filesystem::exists(complete))
        return true;
    std::filesystem::create_directories(directory);
    fprintf(stderr, "Making %d records in %s ...\n", g_records, g_table.c_str());
    CDbfWriter writer;
    for (const auto& [name, type, length] :
         std::vector<std::tuple<const char*, char, int>>{{"STATUS", 'C', 5},    {"PRIORITY", 'C', 1},
                                                         {"DEFERRED", 'L', 1},  {"SUB_DATE", 'D', 8},
                                                         {"SUB_TIME", 'C', 6},  {"COMP_DATE", 'D', 8},
                                                         {"COMP_TIME", 'C', 6}, {"PRI_DEST", 'C', 20},
                                                         {"SEND_TO_1", 'C', 30}, {"SUBJECT", 'C', 40},
                                                         {"N_PAGES", 'N', 3},   {"CIU_FILE", 'C', 60}})
        writer.AddField(name, type, length);
    if (!writer.Create(g_table.c_str()))
        return false;
    static const char* const kWords[] = {"Invoice", "order", "Price", "list", "Delivery", "note",
                                         "contract", "Meeting", "agenda", "report"};
    for (int i = 0; i < g_records; ++i) {
        const bool completed = Random(10) != 0;
        const std::vector<std::string> values = {
            Random(2) ? "0" : std::to_string(1000 + Random(9000)),
            Random(20) ? "R" : "U",
            Random(30) ? "F" : "T",
            Digits(1998 + Random(28), 4) + Digits(1 + Random(12), 2) + Digits(1 + Random(28), 2),
            Digits(Random(24), 2) + Digits(Random(60), 2) + Digits(Random(60), 2),
            completed ? "2026" + Digits(1 + Random(12), 2) + Digits(1 + Random(28), 2) : "",
            completed ? Digits(Random(24), 2) + "0000" : "",
            "+49 69 " + Digits(Random(10000000), 7),
            "Customer " + std::to_string(Random(50000)),
            std::string(kWords[Random(10)]) + " " + kWords[Random(10)] + " " + std::to_string(Random(100000)),
            std::to_string(1 + Random(40)),
            "\\\\FAXSRV\\FAX\\Send\\PxS" + Digits(static_cast<unsigned>(i), 7) + ".TIF",
        };
        if (!writer.AddRecord(values, FALSE))
            return false;
    }
    if (!writer.Close())
        return false;
    CQueryFileWriter query(0);
    query.AddTable(g_table.c_str());
    for (const CColumnSpec& column : kColumns)
        query.AddColumn(column.type, column.shown, 120, column.textLength, column.name, column.caption);
    if (!query.Write(g_query.c_str()))
        return false;
    FILE* marker = fopen(complete.c_str(), "w");
    if (!marker)
        return false;
    fclose(marker);
    return true;
}

// The record list's model behind the document's list interface, without a view.
class CModelSink : public CQueueListSink {
public:
    void Populate(const CQueryResult* result, BOOL keepColumns) override { model.SetResult(result, keepColumns); }
    void ReleaseResult() override { model.ReleaseResult(); }
    int GetItemCount() const override { return model.rowCount(); }
    BOOL GetColumnWidth(int index, int& width) const override
    {
        width = model.GetInitialWidth(index);
        return index >= 0 && index < model.columnCount();
    }
    BOOL GetColumnHeaderText(int, char*, size_t) const override { return FALSE; }

    CQueueListModel model;
};

// The query file, opened as the tree opens it.
std::unique_ptr<Platform::CFileHandle> OpenQuery()
{
    auto file = std::make_unique<Platform::CFileHandle>();
    file->Open(g_query.c_str(), Platform::ACCESS_READ,
               Platform::SHARE_READ | Platform::SHARE_WRITE | Platform::SHARE_DELETE,
               Platform::Disposition::OpenExisting);
    return file;
}

// The process's resident bytes, after the allocator has handed back what it keeps free, so that
// an earlier iteration's freed memory does not hide this one's. The result's pages are mapped
// apart from the heap, so the heap's own figures would leave them out.
size_t ResidentBytes()
{
    malloc_trim(0);
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long size = 0;
    unsigned long resident = 0;
    if (statm) {
        if (fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The resident growth of a run, per row, in all and beyond the result's block.
void SetResidentCounters(benchmark::State& state, size_t before, size_t after, size_t resultBytes, size_t rows)
{
    const double growth = static_cast<double>(after) - static_cast<double>(before);
    const double perRow = rows ? growth / static_cast<double>(rows) : 0;
    state.counters["resident_bytes_per_row"] = perRow;
    state.counters["resident_bytes_per_row_beyond_result"] =
        rows ? (growth - static_cast<double>(resultBytes)) / static_cast<double>(rows) : 0;
}

void RecordSetRun(benchmark::State& state)
{
    auto file = OpenQuery();
    for (auto _ : state) {
        CPxQueueDoc document;
        CQueryDefinition definition(file.get());
        const CQueryResult* result = document.GetRecordSet().Run(&definition, FALSE, TRUE, TRUE);
        if (!result || result->GetRowCount() == 0)
            state.SkipWithError("the run kept nothing");
    }
}

// The document's run into the list model; the resident memory it takes per row.
void DocumentIntoModel(benchmark::State& state)
{
    auto file = OpenQuery();
    for (auto _ : state) {
        CPxQueueDoc document;
        CModelSink sink;
        document.SetListView(&sink);
        const size_t before = ResidentBytes();
        document.RunQuery(new CQueryDefinition(file.get()), FALSE, TRUE, FALSE, TRUE);
        const size_t after = ResidentBytes();
        const size_t rows = static_cast<size_t>(sink.model.rowCount());
        if (rows == 0)
            state.SkipWithError("the list is empty");
        SetResidentCounters(state, before, after, document.GetRecordSet().GetResultBytes(), rows);
        document.SetListView(nullptr);
    }
}

// The same into the list view, which is then painted once (visible cells only).
void DocumentIntoView(benchmark::State& state)
{
    auto file = OpenQuery();
    CWindowPrompt prompt;
    for (auto _ : state) {
        CPxQueueDoc document;
        const size_t before = ResidentBytes();
        auto view = std::make_unique<CPxQueueListView>(document, prompt, nullptr);
        view->resize(1000, 600);
        document.RunQuery(new CQueryDefinition(file.get()), FALSE, TRUE, FALSE, TRUE);
        view->grab();
        const size_t after = ResidentBytes();
        SetResidentCounters(state, before, after, document.GetRecordSet().GetResultBytes(),
                            static_cast<size_t>(std::max(1, view->GetItemCount())));
        view.reset();
    }
}

// A shown window with the load progress bar in its status bar, shown from the first records on.
struct CProgressWindow {
    CProgressWindow()
    {
        bar = new CLoadProgressBar(window, window.statusBar());
        window.statusBar()->addPermanentWidget(bar);
        bar->SetShowDelay(0);
        window.resize(800, 200);
        window.show();
        QApplication::processEvents();
    }

    QMainWindow window;
    CLoadProgressBar* bar;
};

// Times run(false) (without the progress) and run(true) (with it) in turns, each order in turn
// so that neither always meets a warmer cache; the figures are the two times and their ratio.
void CompareInTurns(benchmark::State& state, const std::function<double(bool)>& run)
{
    double without = 0;
    double with = 0;
    int turn = 0;
    for (auto _ : state) {
        if (turn++ % 2 == 0) {
            without += run(false);
            with += run(true);
        } else {
            with += run(true);
            without += run(false);
        }
    }
    state.counters["without_progress_ms"] = without * 1000 / turn;
    state.counters["with_progress_ms"] = with * 1000 / turn;
    state.counters["ratio"] = with / without;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The document's run into the list model, without a progress and with the window's progress bar.
void LoadWithProgressShown(benchmark::State& state)
{
    auto file = OpenQuery();
    CProgressWindow window;
    CompareInTurns(state, [&](bool progress) {
        CPxQueueDoc document;
        CModelSink sink;
        document.SetListView(&sink);
        if (progress)
            document.GetRecordSet().SetProgress(window.bar);
        const auto start = std::chrono::steady_clock::now();
        document.RunQuery(new CQueryDefinition(file.get()), FALSE, TRUE, FALSE, TRUE);
        const double seconds = SecondsSince(start);
        if (sink.model.rowCount() == 0)
            state.SkipWithError("the list is empty");
        document.SetListView(nullptr);
        return seconds;
    });
}

// A report's extract of the loaded query into a temporary file, without a progress and with
// the window's progress bar.
void ExtractWithProgressShown(benchmark::State& state)
{
    auto file = OpenQuery();
    CProgressWindow window;
    CPxQueueDoc document;
    CModelSink sink;
    document.SetListView(&sink);
    document.RunQuery(new CQueryDefinition(file.get()), FALSE, TRUE, FALSE, TRUE);
    CompareInTurns(state, [&](bool progress) {
        document.GetRecordSet().SetProgress(progress ? window.bar : nullptr);
        CStringBuffer extract;
        if (!document.CreateTempExtractFile(extract)) {
            state.SkipWithError("no temporary extract file");
            return 0.0;
        }
        const auto start = std::chrono::steady_clock::now();
        const BOOL extracted = document.ExtractQuery(extract.GetText());
        const double seconds = SecondsSince(start);
        if (!extracted || std::filesystem::file_size(extract.GetText()) == 0)
            state.SkipWithError("the extract failed");
        std::filesystem::remove(extract.GetText());
        return seconds;
    });
    document.GetRecordSet().SetProgress(nullptr);
    document.SetListView(nullptr);
}

void ShapelibRead(benchmark::State& state)
{
    for (auto _ : state) {
        DBFHandle table = DBFOpen(g_table.c_str(), "rb");
        if (!table) {
            state.SkipWithError("shapelib cannot open the table");
            break;
        }
        std::vector<int> fields;
        for (const char* name : kShapelibFields)
            fields.push_back(DBFGetFieldIndex(table, name));
        size_t bytes = 0;
        const int count = DBFGetRecordCount(table);
        for (int i = 0; i < count; ++i) {
            if (DBFIsRecordDeleted(table, i))
                continue;
            for (int field : fields)
                bytes += strlen(DBFReadStringAttribute(table, i, field));
        }
        benchmark::DoNotOptimize(bytes);
        DBFClose(table);
    }
}

// A header click on a list column, each time from the order of another column.
void ClickSort(benchmark::State& state, int column, int from)
{
    auto file = OpenQuery();
    CPxQueueDoc document;
    CModelSink sink;
    document.SetListView(&sink);
    document.RunQuery(new CQueryDefinition(file.get()), FALSE, TRUE, FALSE, TRUE);
    for (auto _ : state) {
        state.PauseTiming();
        sink.model.SortByColumn(from);
        state.ResumeTiming();
        sink.model.SortByColumn(column);
    }
    document.SetListView(nullptr);
}

// A find-bar keystroke in the list view, the bar open: text typed into an unfiltered list (the
// model's rows leave, the matching ones come in) and the view painted once; with clear, the
// other way: the text taken away again and every row back.
void FindInView(benchmark::State& state, const char* text, bool clear)
{
    auto file = OpenQuery();
    CPxQueueDoc document;
    CWindowPrompt prompt;
    auto view = std::make_unique<CPxQueueListView>(document, prompt, nullptr);
    view->resize(1000, 600);
    document.RunQuery(new CQueryDefinition(file.get()), FALSE, TRUE, FALSE, TRUE);
    view->grab();
    view->GetModel().BeginFind();
    const QString typed = QString::fromLatin1(text);
    int shown = 0;
    for (auto _ : state) {
        view->GetModel().SetFilter(typed);
        view->grab();
        shown = view->GetModel().rowCount();
        state.PauseTiming();
        if (!clear) {
            view->GetModel().SetFilter(QString());
            view->grab();
        }
        state.ResumeTiming();
        if (clear) {
            view->GetModel().SetFilter(QString());
            view->grab();
        }
    }
    state.SetLabel(std::string(clear ? "cleared after " : "") + text + ": " + std::to_string(shown) + " rows");
    view->GetModel().EndFind();
    view.reset();
}

void FindCommonTextInView(benchmark::State& state) { FindInView(state, "customer", false); }
void FindRareTextInView(benchmark::State& state) { FindInView(state, "invoice 99", false); }
void FindAbsentTextInView(benchmark::State& state) { FindInView(state, "zqx", false); }
void ClearFindInView(benchmark::State& state) { FindInView(state, "invoice 99", true); }

void SortDateColumn(benchmark::State& state) { ClickSort(state, kDateColumn, kTextColumn); }
void SortNumberColumn(benchmark::State& state) { ClickSort(state, kNumberColumn, kDateColumn); }
void SortTextColumn(benchmark::State& state) { ClickSort(state, kTextColumn, kDateColumn); }

}  // namespace

BENCHMARK(RecordSetRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DocumentIntoModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DocumentIntoView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LoadWithProgressShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(ExtractWithProgressShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(ShapelibRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SortDateColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SortNumberColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SortTextColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FindCommonTextInView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FindRareTextInView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FindAbsentTextInView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ClearFindInView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (argc > 1 && strncmp(argv[1], "--records=", 10) == 0) {
        g_records = atoi(argv[1] + 10);
        --argc;
        ++argv;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!Prepare()) {
        fprintf(stderr, "cannot make the table in the temporary directory\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
