// Scanning a queue table of a million 301-byte records: this engine's First/Next scan with the
// text of every field (and without), against one positioned read per record, reading the file
// in 256 KiB blocks, and shapelib's reader with the string of every field.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <shapefil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/DbfTable.h"
#include "tools/DbfWriter.h"

namespace {

// Sizes the table and also drives the pread loop and BlockRead's item count, so those figures hold
// only while MakeTable writes exactly this many records.
constexpr int kRecords = 1000000;

// Empty until main has made the temporary directory; the benchmarks read it when they run, not
// when they are registered.
std::string g_tablePath;

// Fields of an outgoing fax queue; SUB_DATE and SUB_TIME merge into one date/time field.
void AddQueueFields(CDbfWriter& writer)
{
    writer.AddField("USER_ID", 'C', 20);
    writer.AddField("TO_NAME", 'C', 40);
    writer.AddField("TO_COMPANY", 'C', 40);
    writer.AddField("TO_FAXNUM", 'C', 30);
    writer.AddField("SUBJECT", 'C', 60);
    writer.AddField("FILENAME", 'C', 60);
    writer.AddField("STATUS", 'N', 6);
    writer.AddField("PAGES", 'N', 4);
    writer.AddField("PRIORITY", 'N', 2);
    writer.AddField("SUB_DATE", 'D', 8);
    writer.AddField("SUB_TIME", 'C', 6);
    writer.AddField("RETRIES", 'N', 3);
    writer.AddField("COVER", 'L', 1);
    writer.AddField("BILLCODE", 'C', 20);
}

// Zero-padded decimal of at most six digits, because the value is first cut modulo 1000000. A
// width above six therefore only adds leading zeros: Digits(13884438, 8) gives "00884438".
std::string Digits(unsigned value, int width)
{
    char text[16];
    snprintf(text, sizeof text, "%0*u", width, value % 1000000u);
    return text;
}

// Writes the whole table and returns false as soon as a step fails. The result of Close counts
// too, so the benchmarks do not run over a table that could not be finished.
bool MakeTable(const std::string& path)
{
    CDbfWriter writer;
    AddQueueFields(writer);
    if (!writer.Create(path.c_str()))
        return false;
    // The fixed seed gives the same records on each run, which keeps timings comparable between
    // runs.
    unsigned seed = 12345;
    for (int i = 0; i < kRecords; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very short cycles (bit 0 merely
        // alternates), so the lowest eight are dropped before the remainders are taken.
        const unsigned r = seed >> 8;
        const std::string n = std::to_string(i);
        // One text per field, in the order AddQueueFields declares them; a field added or moved
        // there needs the same change here. For the first record r is 13884438, which gives
        // "user38", status 0 (r divides by 3), date 20100723 and time 061844. Days stop at 28, so
        // the date exists in any month.
        std::vector<std::string> values = {
            "user" + std::to_string(r % 50),
            "Recipient " + n,
            "Company " + std::to_string(r % 997) + " Ltd",
            "+44 20 " + Digits(r, 8),
            "Quarterly report " + n + " as requested",
            "\\\\FAXSRV\\FAX\\Attach\\PxQ" + Digits(unsigned(i), 6) + ".TIF",
            std::to_string(r % 3 == 0 ? 0 : r % 600),
            std::to_string(1 + r % 40),
            std::to_string(r % 10),
            std::to_string(1998 + r % 27) + Digits(1 + r % 12, 2) + Digits(1 + r % 28, 2),
            Digits(r % 24, 2) + Digits(r % 60, 2) + Digits((r >> 6) % 60, 2),
            std::to_string(r % 5),
            r % 2 ? "T" : "F",
            "BC" + Digits(r, 5),
        };
        if (!writer.AddRecord(values))
            return false;
    }
    return writer.Close();
}

void EngineScan(benchmark::State& state)
{
    // Opened once before the timed loop, so the cost of opening is not part of a pass.
    CQueueTable table(g_tablePath.c_str(), Platform::ACCESS_READ,
                      Platform::SHARE_READ_WRITE);
    if (!table.Open()) {
        state.SkipWithError("cannot open the table");
        return;
    }
    const int fields = table.GetFieldCount();
    char text[256];
    size_t characters = 0;
    long records = 0;
    for (auto _ : state) {
        // First goes back to the start of the table, so each iteration is a full pass.
        for (BOOL found = table.First(); found; found = table.Next()) {
            for (int i = 0; i < fields; ++i) {
                table.GetText(i, text, sizeof text - 1);
                characters += strlen(text);
            }
            ++records;
        }
    }
    // Uses the sum after the loop, so the compiler cannot drop the strlen calls as dead work.
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(records);
}

// The scan alone, without field texts: what the read-ahead costs against reading the file.
void EngineRecords(benchmark::State& state)
{
    CQueueTable table(g_tablePath.c_str(), Platform::ACCESS_READ,
                      Platform::SHARE_READ_WRITE);
    if (!table.Open()) {
        state.SkipWithError("cannot open the table");
        return;
    }
    long records = 0;
    for (auto _ : state) {
        for (BOOL found = table.First(); found; found = table.Next()) {
            // Keeps only the buffer's address alive; the benchmark itself reads none of the
            // record's bytes.
            benchmark::DoNotOptimize(table.GetRecordBuffer());
            ++records;
        }
    }
    state.SetItemsProcessed(records);
}

void PreadPerRecord(benchmark::State& state)
{
    const int fd = open(g_tablePath.c_str(), O_RDONLY);
    // Serves only to supply the header and record lengths; the records themselves are read through
    // fd.
    CQueueTable table(g_tablePath.c_str(), Platform::ACCESS_READ,
                      Platform::SHARE_READ_WRITE);
    if (fd < 0 || !table.Open()) {
        state.SkipWithError("cannot open the table");
        return;
    }
    const size_t length = table.GetRecordLength();
    const off_t header = off_t(table.GetHeaderLength());
    std::vector<char> record(length);
    long records = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            // Record i starts at header + i * length, so with 301-byte records the third one (i =
            // 2) lies 602 bytes past the header. This is one system call per record, a million in
            // a pass.
            if (pread(fd, record.data(), length, header + off_t(i) * off_t(length)) != ssize_t(length))
                state.SkipWithError("short read");
            benchmark::DoNotOptimize(record.data());
            ++records;
        }
    }
    close(fd);
    state.SetItemsProcessed(records);
}

// The lower bound for getting the file into memory: about 1,150 calls a pass instead of a million,
// with no record picked out of the blocks.
void BlockRead(benchmark::State& state)
{
    const int fd = open(g_tablePath.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("cannot open the table");
        return;
    }
    std::vector<char> block(256 * 1024);
    long bytes = 0;
    for (auto _ : state) {
        off_t offset = 0;
        ssize_t got;
        while ((got = pread(fd, block.data(), block.size(), offset)) > 0) {
            benchmark::DoNotOptimize(block.data());
            // Advances by what was actually read, so a short read leaves no gap. At the end of the
            // file pread returns 0 and offset equals the bytes read in this pass, header included.
            offset += got;
        }
        bytes += offset;
    }
    close(fd);
    state.SetBytesProcessed(bytes);
    // Counted as records although none are separated, so that the items per second compare
    // directly with the other benchmarks.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void ShapelibScan(benchmark::State& state)
{
    DBFHandle dbf = DBFOpen(g_tablePath.c_str(), "rb");
    if (!dbf) {
        state.SkipWithError("shapelib cannot open the table");
        return;
    }
    const int fields = DBFGetFieldCount(dbf);
    const int count = DBFGetRecordCount(dbf);
    size_t characters = 0;
    long records = 0;
    for (auto _ : state) {
        // The string returned belongs to shapelib and is overwritten by later reads, so its length
        // is taken at once and no pointer is kept.
        for (int r = 0; r < count; ++r) {
            for (int i = 0; i < fields; ++i)
                characters += strlen(DBFReadStringAttribute(dbf, r, i));
            ++records;
        }
    }
    DBFClose(dbf);
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(records);
}

// Real time makes the rates include waiting for the disk, which CPU time would leave out.
BENCHMARK(EngineScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreadPerRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlockRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShapelibScan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Takes the benchmark library's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvane-bench-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
    // only from here on, and the table path must be built after it.
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 1;
    }
    g_tablePath = pattern + "/sendlog.dbf";
    int result = 0;
    if (MakeTable(g_tablePath)) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        fprintf(stderr, "cannot write %s\n", g_tablePath.c_str());
        result = 1;
    }
    benchmark::Shutdown();
    std::error_code ignored;
    // Reached also when the table could not be written, so a partial file goes too. The error_code
    // overload reports a failed removal without throwing, and the exit code stays as it was.
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
