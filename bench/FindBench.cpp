// The find bar over a million rows: one keystroke's filtering of the list's rows (what the
// record list does when the find text changes) beside the load of the same rows in the same run,
// and beside grep -Fic of the same text over the same rows exported as TSV (the yardstick).
// Texts: a word every row contains ("desk"), one a few percent contain ("invoice"), one no row
// contains ("zqx"). The find bar's opening (the rows' folded copy is made then), and keystrokes:
// the first text (or one that does not extend the last: the whole copy is searched), and the
// last letter of a text typed on (only the last text's rows are searched). grep writes its
// count into a file, not to /dev/null: GNU grep given /dev/null as output stops at the first
// match, as -q does, and would read only the file's first lines. Its count is checked against
// the filter's. --records=N for another count.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRandom.h"
#include "bench/LoadedQuery.h"
#include "browser/ResultList.h"
#include "browser/ResultPrinter.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

extern char** environ;

namespace {

int g_records = 1000000;
std::string g_directory;

const char* const kTexts[] = {"desk", "invoice", "zqx"};

bool MakeTable(const std::string& path)
{
    static const char* const words[] = {"Order", "Quote", "Reminder", "Offer", "Letter", "Contract"};
    CDbfWriter writer;
    writer.AddField("SUBJECT", 'C', 60);
    writer.AddField("PRI_DEST", 'C', 40);
    writer.AddField("TO_NAME", 'C', 40);
    writer.AddField("FROM_NAME", 'C', 40);
    writer.AddField("SUB_DATE", 'D', 8);
    writer.AddField("SUB_TIME", 'C', 6);
    writer.AddField("N_PAGES", 'N', 4);
    writer.AddField("STATUS", 'C', 4);
    if (!writer.Create(path.c_str()))
        return false;
    CBenchRandom random;
    for (int i = 0; i < g_records; ++i) {
        std::string subject = std::string(words[random.Below(6)]) + " " + std::to_string(random.Below(100000));
        if (random.Below(25) == 0)
            subject += " Invoice";
        const std::vector<std::string> values = {
            subject,
            "+49 69 " + CBenchRandom::Digits(random.Below(10000000), 7),
            "Customer " + std::to_string(random.Below(50000)),
            "Sales desk " + std::to_string(random.Below(40)),
            "2026" + CBenchRandom::Digits(1 + random.Below(12), 2) +
                CBenchRandom::Digits(1 + random.Below(28), 2),
            CBenchRandom::Digits(random.Below(24), 2) + CBenchRandom::Digits(random.Below(60), 2) + "00",
            std::to_string(1 + random.Below(40)),
            std::to_string(random.Below(5)),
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
    query.AddColumn(0, 1, 120, 40, "TO_NAME", "To");
    query.AddColumn(0, 1, 120, 40, "FROM_NAME", "From");
    query.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
    query.AddColumn(1, 1, 60, 20, "N_PAGES", "Pages");
    return query.Write(path.c_str()) != FALSE;
}

std::string QueryPath() { return g_directory + "/find.pxq"; }

CLoadedQuery& Shared()
{
    static CLoadedQuery loaded;
    static const BOOL done = loaded.Load(QueryPath());
    (void)done;
    return loaded;
}

void BM_LoadRows(benchmark::State& state)
{
    for (auto _ : state) {
        CLoadedQuery loaded;
        if (!loaded.Load(QueryPath()) || loaded.GetList().GetRows().size() != size_t(g_records)) {
            state.SkipWithError("the query gave no result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * g_records);
}

void Label(benchmark::State& state, const CResultList& list)
{
    const char* text = kTexts[state.range(0)];
    state.SetLabel(std::string(text) + ": " + std::to_string(list.GetRows().size()) + " rows");
    state.SetItemsProcessed(state.iterations() * g_records);
}

// Ctrl+F: the find bar opens and the rows' folded copy is made, before any key.
void BM_OpenFindBar(benchmark::State& state)
{
    CResultList& list = Shared().GetList();
    for (auto _ : state) {
        list.BeginFind();
        state.PauseTiming();
        list.EndFind();
        state.ResumeTiming();
    }
    list.BeginFind();
    char memory[64];
    snprintf(memory, sizeof memory, "%.1f bytes a row kept", double(list.GetFilterMemorySize()) / g_records);
    state.SetLabel(memory);
    list.EndFind();
    state.SetItemsProcessed(state.iterations() * g_records);
}

// A text typed into the open bar that does not hold the last one (as the first text): the whole
// copy is searched. (Typed again after an empty text, a text would be looked for only in its
// own last rows.)
void BM_FilterFirstText(benchmark::State& state)
{
    CResultList& list = Shared().GetList();
    const char* text = kTexts[state.range(0)];
    list.BeginFind();
    for (auto _ : state) {
        state.PauseTiming();
        list.SetFilter("#");
        state.ResumeTiming();
        list.SetFilter(text);
    }
    Label(state, list);
    list.SetFilter("");
    list.EndFind();
}

// The text's last letter typed on the text before it: only the rows of that text are searched.
void BM_FilterTypedOn(benchmark::State& state)
{
    CResultList& list = Shared().GetList();
    const std::string text = kTexts[state.range(0)];
    const std::string before = text.substr(0, text.size() - 1);
    list.BeginFind();
    for (auto _ : state) {
        state.PauseTiming();
        list.SetFilter("");
        list.SetFilter(before.c_str());
        state.ResumeTiming();
        list.SetFilter(text.c_str());
    }
    Label(state, list);
    list.SetFilter("");
    list.EndFind();
}

std::string TsvPath() { return g_directory + "/find.tsv"; }

std::string CountPath() { return g_directory + "/grep-count.txt"; }

// grep -Fic text over the TSV file; its count, or -1 when it did not run.
long RunGrep(const char* text)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, CountPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string path = TsvPath();
    char* argv[] = {const_cast<char*>("grep"), const_cast<char*>("-Fic"), const_cast<char*>(text),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // grep ends with 1 when no line matched, which is a count of 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    FILE* count = fopen(CountPath().c_str(), "rb");
    long lines = -1;
    if (count) {
        if (fscanf(count, "%ld", &lines) != 1)
            lines = -1;
        fclose(count);
    }
    return lines;
}

void BM_GrepFic(benchmark::State& state)
{
    const char* text = kTexts[state.range(0)];
    CResultList& list = Shared().GetList();
    list.SetFilter(text);
    const size_t shown = list.GetRows().size();
    list.SetFilter("");
    long lines = -1;
    for (auto _ : state)
        lines = RunGrep(text);
    // The TSV's header holds none of the texts.
    if (lines < 0 || size_t(lines) != shown) {
        state.SkipWithError(("grep counted " + std::to_string(lines) + " lines, the filter " +
                             std::to_string(shown) + " rows").c_str());
        return;
    }
    state.SetLabel(std::string(text) + ": " + std::to_string(lines) + " lines of " +
                   std::to_string(std::filesystem::file_size(TsvPath()) >> 20) + " MB");
    state.SetItemsProcessed(state.iterations() * g_records);
}

BENCHMARK(BM_LoadRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFindBar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterFirstText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterTypedOn)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepFic)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Prepare()
{
    g_directory = (std::filesystem::temp_directory_path() / ("orvane-bench-find-" + std::to_string(g_records))).string();
    std::filesystem::create_directories(g_directory);
    const std::string table = g_directory + "/sendlog.dbf";
    if (!std::filesystem::exists(table) && !MakeTable(table))
        return false;
    if (!MakeQuery(QueryPath(), table))
        return false;
    CLoadedQuery& loaded = Shared();
    if (loaded.GetList().GetRows().empty())
        return false;
    FILE* output = fopen(TsvPath().c_str(), "wb");
    if (!output)
        return false;
    const BOOL printed = CResultPrinter(output, CResultPrinter::Format::Tsv).Print(loaded.GetList(), "find", 0);
    return fclose(output) == 0 && printed;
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
        fprintf(stderr, "orvane-bench-find: cannot make the table, query or TSV file\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
