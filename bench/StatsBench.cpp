// The statistics of a query over a million rows beside the load of the same rows: the load of a
// send log (with the statistics' columns added to the run, as orvane-query --stats runs it), the
// one pass that counts every table, and the making of each of the four tables from the counts.
// The whole of --stats' own work is the count plus one table; the target is under a second for a
// million rows, and a fraction of the load. --records=N for another count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "browser/QueryStatistics.h"
#include "browser/QueueListSink.h"
#include "browser/ResultList.h"
#include "platform/FileHandle.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

namespace {

int g_records = 1000000;
std::string g_directory;

class CRandom {
public:
    unsigned Below(unsigned bound)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(m_state >> 33) % bound;
    }

private:
    unsigned long long m_state = 42;
};

std::string Digits(unsigned value, int count)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < size_t(count) ? count - text.size() : 0, '0') + text;
}

// A year of a busy server: 40 users, 8 lines, 5000 numbers, one fax in five failed.
bool MakeTable(const std::string& path)
{
    CDbfWriter writer;
    writer.AddField("SUBJECT", 'C', 60);
    writer.AddField("PRI_DEST", 'C', 40);
    writer.AddField("USER_ID", 'C', 20);
    writer.AddField("SUB_DATE", 'D', 8);
    writer.AddField("SUB_TIME", 'C', 6);
    writer.AddField("COMP_DATE", 'D', 8);
    writer.AddField("COMP_TIME", 'C', 6);
    writer.AddField("STATUS", 'C', 6);
    writer.AddField("TX_LINE", 'C', 4);
    writer.AddField("PAGES_SENT", 'N', 4);
    writer.AddField("CALL_COST", 'N', 8);
    if (!writer.Create(path.c_str()))
        return false;
    static const char* const kFailures[] = {"3011", "3012", "3200", "3030", "1015"};
    CRandom random;
    for (int i = 0; i < g_records; ++i) {
        const std::string day = "2026" + Digits(1 + random.Below(12), 2) + Digits(1 + random.Below(28), 2);
        const std::string time = Digits(random.Below(24), 2) + Digits(random.Below(60), 2) + "00";
        const std::vector<std::string> values = {
            "Order " + std::to_string(random.Below(100000)),
            "+44 20 7946 " + Digits(random.Below(5000), 4),
            "USER" + Digits(random.Below(40), 2),
            day,
            time,
            day,
            time,
            random.Below(5) == 0 ? kFailures[random.Below(5)] : "0",
            std::to_string(1 + random.Below(8)),
            std::to_string(1 + random.Below(20)),
            std::to_string(random.Below(500)),
        };
        if (!writer.AddRecord(values))
            return false;
    }
    return writer.Close() != FALSE;
}

bool MakeQuery(const std::string& path, const std::string& table)
{
    CQueryFileWriter query(0);
    query.AddTable(table.c_str());
    query.AddColumn(0, 1, 150, 60, "SUBJECT", "Subject");
    query.AddColumn(0, 1, 120, 40, "PRI_DEST", "Fax Number");
    query.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
    query.AddColumn(0, 1, 100, 30, "STATUS", "Status");
    return query.Write(path.c_str()) != FALSE;
}

class CListSink : public CQueueListSink {
public:
    void Populate(const CQueryResult* result, BOOL) override { list.Show(result); }
    void ReleaseResult() override { list.Show(nullptr); }
    int GetItemCount() const override { return static_cast<int>(list.GetRows().size()); }
    BOOL GetColumnWidth(int, int&) const override { return FALSE; }
    BOOL GetColumnHeaderText(int, char*, size_t) const override { return FALSE; }

    CResultList list;
};

struct CLoaded {
    std::unique_ptr<Platform::CFileHandle> file;
    CListSink sink;
    CPxQueueDoc document;
};

std::string QueryPath() { return g_directory + "/stats.pxq"; }

BOOL Load(CLoaded& loaded)
{
    loaded.file = std::make_unique<Platform::CFileHandle>();
    if (!loaded.file->Open(QueryPath().c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                           Platform::Disposition::OpenExisting))
        return FALSE;
    loaded.document.SetListView(&loaded.sink);
    auto definition = std::make_unique<CQueryDefinition>(loaded.file.get());
    definition->AddRunColumns(CQueryStatistics::GetColumns(0));
    return loaded.document.RunQuery(definition.release(), FALSE, TRUE, TRUE, TRUE);
}

CLoaded& Shared()
{
    static CLoaded loaded;
    static const BOOL done = Load(loaded);
    (void)done;
    return loaded;
}

void BM_LoadRows(benchmark::State& state)
{
    for (auto _ : state) {
        CLoaded loaded;
        if (!Load(loaded) || loaded.sink.list.GetRows().size() != size_t(g_records)) {
            state.SkipWithError("the query gave no result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_CountStatistics(benchmark::State& state)
{
    const CResultList& list = Shared().sink.list;
    CQueryStatistics statistics;
    for (auto _ : state)
        statistics.Count(*list.GetResult(), list.GetRows(), 0);
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_MakeTable(benchmark::State& state)
{
    const CResultList& list = Shared().sink.list;
    CQueryStatistics statistics;
    statistics.Count(*list.GetResult(), list.GetRows(), 0);
    const auto table = static_cast<CQueryStatistics::Table>(state.range(0));
    size_t rows = 0;
    for (auto _ : state)
        rows = statistics.MakeTable(table).GetRows().size();
    state.SetLabel(std::string(CQueryStatistics::GetTableName(table)) + ": " + std::to_string(rows) + " rows");
}

BENCHMARK(BM_LoadRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeTable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Prepare()
{
    g_directory = (std::filesystem::temp_directory_path() / ("orvane-bench-stats-" + std::to_string(g_records))).string();
    std::filesystem::create_directories(g_directory);
    const std::string table = g_directory + "/sendlog.dbf";
    if (!std::filesystem::exists(table) && !MakeTable(table))
        return false;
    return MakeQuery(QueryPath(), table) && !Shared().sink.list.GetRows().empty();
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--records=", 10) == 0)
            g_records = atoi(argv[i] + 10);
    }
    benchmark::Initialize(&argc, argv);
    if (!Prepare()) {
        fprintf(stderr, "orvane-bench-stats: cannot make the table or the query\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
