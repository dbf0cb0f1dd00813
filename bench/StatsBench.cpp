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

#include "bench/BenchRandom.h"
#include "bench/LoadedQuery.h"
#include "browser/QueryStatistics.h"
#include "browser/ResultList.h"
#include "query/QueryResult.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

namespace {

int g_records = 1000000;
std::string g_directory;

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
    CBenchRandom random;
    for (int i = 0; i < g_records; ++i) {
        const std::string day =
            "2026" + CBenchRandom::Digits(1 + random.Below(12), 2) + CBenchRandom::Digits(1 + random.Below(28), 2);
        const std::string time =
            CBenchRandom::Digits(random.Below(24), 2) + CBenchRandom::Digits(random.Below(60), 2) + "00";
        const std::vector<std::string> values = {
            "Order " + std::to_string(random.Below(100000)),
            "+44 20 7946 " + CBenchRandom::Digits(random.Below(5000), 4),
            "USER" + CBenchRandom::Digits(random.Below(40), 2),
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

std::string QueryPath() { return g_directory + "/stats.pxq"; }

CLoadedQuery& Shared()
{
    static CLoadedQuery loaded;
    static const BOOL done = loaded.Load(QueryPath(), CQueryStatistics::GetColumns(0));
    (void)done;
    return loaded;
}

void BM_LoadRows(benchmark::State& state)
{
    for (auto _ : state) {
        CLoadedQuery loaded;
        if (!loaded.Load(QueryPath(), CQueryStatistics::GetColumns(0)) ||
            loaded.GetList().GetRows().size() != size_t(g_records)) {
            state.SkipWithError("the query gave no result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_CountStatistics(benchmark::State& state)
{
    const CResultList& list = Shared().GetList();
    CQueryStatistics statistics;
    for (auto _ : state)
        statistics.Count(*list.GetResult(), list.GetRows(), 0);
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_MakeTable(benchmark::State& state)
{
    const CResultList& list = Shared().GetList();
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
    return MakeQuery(QueryPath(), table) && !Shared().GetList().GetRows().empty();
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
