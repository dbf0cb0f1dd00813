// A table of many read-ahead blocks loaded in parts gives what one scan of it gives: the same
// rows in the same order, whatever the criteria; a lock that another process holds on a record
// of a later part, or takes on the whole file while the parts read, cuts the table where one
// scan would be cut (the earliest cut winning, nothing beyond it kept); a table that grows
// while it is read is read to the count it had when its reading began; memory that runs out
// in a later part cuts where it would in one scan; the progress hears of the parts and stops
// them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/LoadProgress.h"
#include "query/QueryResult.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// Parts a test asks for; the tables below hold enough blocks for them.
constexpr size_t kParts = 3;

// Locks the ranges (offset, length pairs after the path) of the file at path until the parent
// lets go.
ORVANE_CHILD(RecordSetPartsHoldRanges)
{
    Platform::CFileHandle file;
    bool locked = file.Open(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ | Platform::SHARE_WRITE, Platform::Disposition::OpenExisting);
    for (size_t i = 3; locked && i + 1 < args.size(); i += 2)
        locked = file.Lock(std::stoull(args.at(i)), std::stoull(args.at(i + 1)));
    return CChildHandshake::ReportAndWait(args, locked);
}

// Appends count records of subject "appended" to the table at path, then reports.
ORVANE_CHILD(RecordSetPartsAppend)
{
    CQueueTable table(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    bool appended = table.Open();
    const int subject = table.FindField("SUBJECT");
    for (int i = 0; appended && i < std::stoi(args.at(3)); ++i)
        appended = table.Blank() && table.SetText(subject, "appended") && table.Append();
    return CChildHandshake::ReportAndWait(args, appended);
}

// Calls a function at the load's first progress call.
class CFirstProgress : public CLoadProgress {
public:
    void OnLoadBegin(uint64_t) override {}
    BOOL OnLoadProgress(uint64_t read, uint64_t total) override
    {
        calls.push_back(read);
        EXPECT_LE(read, total);
        if (calls.size() == 1 && first)
            first();
        return !stop;
    }
    void OnLoadEnd(uint64_t read, uint64_t total) override
    {
        endRead = read;
        endTotal = total;
    }

    std::function<void()> first;
    BOOL stop = FALSE;
    std::vector<uint64_t> calls;
    uint64_t endRead = 0;
    uint64_t endTotal = 0;
};

class RecordSetParts : public CRecordSetTest {
protected:
    // Records enough for kParts parts: subjects s0, s1 ..., every fifth with a status and every
    // thirteenth deleted (unless not), dates over a few years.
    std::string BigTable(const char* name, bool withDeleted = true)
    {
        std::vector<CSendRow> rows(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            rows[i].subject = "s" + std::to_string(i) + (i % 7 == 0 ? " Invoice" : "");
            rows[i].status = i % 5 == 0 ? std::to_string(3000 + i % 40) : "";
            rows[i].subDate = std::to_string(2020 + i % 4) + "0" + std::to_string(1 + i % 9) + "15";
            rows[i].subTime = "1200" + std::to_string(10 + i % 50);
            rows[i].pages = std::to_string(i % 100);
            rows[i].deferred = i % 3 == 0 ? "T" : "F";
            rows[i].deleted = withDeleted && i % 13 == 12;
        }
        return Table(name, rows);
    }

    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables,
                                            const std::vector<std::vector<const char*>>& criteria = {})
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        writer.AddColumn(0, 1, 100, 30, "STATUS", "Status");
        writer.AddColumn(3, 1, 100, 40, "SUB_DATE/TIME", "Submitted");
        writer.AddColumn(1, 1, 100, 20, "N_PAGES", "Pages");
        writer.AddColumn(2, 0, 100, 6, "DEFERRED", "Deferred");
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        const std::string path = directory.File("parts" + std::to_string(files.size()) + ".pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        files.push_back(OpenQueryFile(path));
        return std::make_unique<CQueryDefinition>(files.back().get());
    }

    // The offset and length of record's bytes in table.
    static std::pair<uint64_t, uint64_t> RecordRange(const std::string& table, DWORD record)
    {
        CQueueTable layout(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        EXPECT_TRUE(layout.Open());
        return {layout.GetHeaderLength() + uint64_t(record) * layout.GetRecordLength(), layout.GetRecordLength()};
    }

    static DWORD BlockRecords(const std::string& table)
    {
        CQueueTable layout(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        EXPECT_TRUE(layout.Open());
        return layout.GetBlockRecords();
    }

    // Runs definition in one part and in kParts parts, each with progress (when given) and its
    // own record set; both must give a result.
    void RunBoth(CQueryDefinition& definition, CRecordSet& one, CRecordSet& parts, CLoadProgress* progress = nullptr)
    {
        one.SetMostParts(1);
        parts.SetMostParts(kParts);
        one.SetProgress(progress);
        ASSERT_NE(one.Run(&definition, FALSE, TRUE, TRUE), nullptr);
        EXPECT_EQ(one.GetLoadParts(), 1u);
        parts.SetProgress(progress);
        ASSERT_NE(parts.Run(&definition, FALSE, TRUE, TRUE), nullptr);
        EXPECT_EQ(parts.GetLoadParts(), kParts);
    }

    static void ExpectSameCut(const CRecordSet& one, const CRecordSet& parts)
    {
        EXPECT_EQ(parts.GetLoadCut().cut, one.GetLoadCut().cut);
        EXPECT_EQ(parts.GetLoadCut().table, one.GetLoadCut().table);
        EXPECT_EQ(parts.GetLoadCut().error, one.GetLoadCut().error);
    }

    static constexpr int kRecords = 66000;
    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
};

TEST_F(RecordSetParts, GiveTheRowsOfOneScanWhateverTheCriteria)
{
    const std::string table = BigTable("big.dbf");
    const std::string small = Table("small.dbf", {{.status = "3", .subject = "last"}});
    const std::vector<std::vector<std::vector<const char*>>> criteria = {
        {},
        {{"SUBJECT", "?", "invoice"}},
        {{"STATUS", ">", "0"}, {"SUBJECT", "-?", "1"}},
        {{"SUB_DATE", ">=", "20210301"}, {"SUB_DATE", "<=", "20220615"}},
        {{"N_PAGES", "<", "10"}, {"DEFERRED", "=", "TRUE"}},
    };
    for (size_t i = 0; i < criteria.size(); ++i) {
        SCOPED_TRACE(i);
        auto definition = Query({table, small, table}, criteria[i]);
        CFakeDocument document;
        CRecordSet one(&document);
        CRecordSet parts(&document);
        ASSERT_NO_FATAL_FAILURE(RunBoth(*definition, one, parts));
        EXPECT_GT(one.GetResult()->GetRowCount(), 0);
        ExpectSameResults(*one.GetResult(), *parts.GetResult());
        EXPECT_FALSE(parts.GetLoadCut().cut);
    }
}

TEST_F(RecordSetParts, ALockedRecordInALaterPartCutsTheTableWhereOneScanIsCut)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "a lock here does not stop another handle's reads, so no read meets the locked record";
    const std::string table = BigTable("big.dbf");
    const std::string second = Table("second.dbf", {{.subject = "b0"}});
    auto definition = Query({table, second});
    const DWORD block = BlockRecords(table);
    // A record in the last part's range and one in the middle part's: the middle one's block
    // is the earliest cut, and what the last part read is let go.
    const auto middle = RecordRange(table, DWORD(kRecords / 2));
    const auto last = RecordRange(table, DWORD(kRecords - 5));
    CChildHandshake holder;
    ASSERT_TRUE(holder.Start("RecordSetPartsHoldRanges",
                             {table, std::to_string(middle.first), std::to_string(middle.second),
                              std::to_string(last.first), std::to_string(last.second)}));
    CRecordSet one(nullptr);
    CRecordSet parts(nullptr);
    ASSERT_NO_FATAL_FAILURE(RunBoth(*definition, one, parts));
    EXPECT_EQ(holder.Finish(), 0);

    EXPECT_TRUE(one.GetLoadCut().cut);
    EXPECT_EQ(one.GetLoadCut().error, ERROR_LOCK_VIOLATION);
    ExpectSameCut(one, parts);
    ExpectSameResults(*one.GetResult(), *parts.GetResult());
    // The rows of the blocks before the locked one, then the next table's.
    const CQueryResult& result = *parts.GetResult();
    const DWORD cutAt = DWORD(kRecords / 2) / block * block;
    ASSERT_GT(result.GetRowCount(), 1);
    EXPECT_LT(result.GetRow(result.GetRowCount() - 2)->GetRecordNumber(), cutAt);
    EXPECT_GE(result.GetRow(result.GetRowCount() - 2)->GetRecordNumber(), cutAt - 13);
    EXPECT_STREQ(result.GetRow(result.GetRowCount() - 1)->GetCell(0).GetText(), "b0");
}

TEST_F(RecordSetParts, AWholeFileLockTakenWhileThePartsReadCutsTheTableAtTheFirstPartsNextBlock)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "a lock here does not stop another handle's reads";
    const std::string table = BigTable("big.dbf");
    auto definition = Query({table});
    const DWORD block = BlockRecords(table);
    // The writer locks the whole file once the first part has used its first records, and
    // holds the lock longer than the reads wait.
    CChildHandshake holder;
    CFirstProgress progress;
    progress.first = [&] {
        ASSERT_TRUE(holder.Start("RecordSetPartsHoldRanges", {table, "0", std::to_string(0xFFFFFFFFu)}));
    };
    CRecordSet one(nullptr);
    one.SetMostParts(1);
    one.SetProgress(&progress);
    ASSERT_NE(one.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    EXPECT_EQ(holder.Finish(), 0);

    progress.calls.clear();
    CRecordSet parts(nullptr);
    parts.SetMostParts(kParts);
    parts.SetProgress(&progress);
    ASSERT_NE(parts.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    EXPECT_EQ(parts.GetLoadParts(), kParts);
    EXPECT_EQ(holder.Finish(), 0);

    EXPECT_TRUE(parts.GetLoadCut().cut);
    EXPECT_EQ(parts.GetLoadCut().error, ERROR_LOCK_VIOLATION);
    ExpectSameCut(one, parts);
    ExpectSameResults(*one.GetResult(), *parts.GetResult());
    // The first block whole, nothing after it.
    const CQueryResult& result = *parts.GetResult();
    ASSERT_GT(result.GetRowCount(), 0);
    EXPECT_LT(result.GetRow(result.GetRowCount() - 1)->GetRecordNumber(), block);
    EXPECT_GE(result.GetRow(result.GetRowCount() - 1)->GetRecordNumber(), block - 13);
}

TEST_F(RecordSetParts, ATableThatGrowsWhileThePartsReadIsReadToItsCountAtTheStart)
{
    // Another process appends records past the end once the parts have begun to read (the
    // table has no deleted record that would take them).
    const std::string table = BigTable("big.dbf", false);
    auto definition = Query({table});
    CRecordSet full(nullptr);
    full.SetMostParts(1);
    ASSERT_NE(full.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);

    CChildHandshake appender;
    CFirstProgress progress;
    progress.first = [&] { ASSERT_TRUE(appender.Start("RecordSetPartsAppend", {table, "500"})); };
    CRecordSet parts(nullptr);
    parts.SetMostParts(kParts);
    parts.SetProgress(&progress);
    ASSERT_NE(parts.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    EXPECT_EQ(appender.Finish(), 0);
    EXPECT_EQ(parts.GetLoadParts(), kParts);
    EXPECT_FALSE(parts.GetLoadCut().cut);
    ExpectSameResults(*full.GetResult(), *parts.GetResult());
    EXPECT_EQ(progress.endRead, uint64_t(kRecords));

    // The next load sees them.
    parts.SetProgress(nullptr);
    ASSERT_NE(parts.Run(definition.get(), FALSE, FALSE, FALSE), nullptr);
    EXPECT_EQ(parts.GetResult()->GetRowCount(), full.GetResult()->GetRowCount() + 500);
}

TEST_F(RecordSetParts, MemoryThatRunsOutInALaterPartCutsWhereItDoesInOneScan)
{
    const std::string table = BigTable("big.dbf");
    const std::string second = Table("second.dbf", {{.subject = "b0"}, {.subject = "a much longer subject"}});
    // Only the subjects: a row takes 8 + 1 bytes and its subject with a zero.
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    writer.AddTable(second.c_str());
    writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
    ASSERT_TRUE(writer.Write(directory.File("subjects.pxq").c_str()));
    auto file = OpenQueryFile(directory.File("subjects.pxq"));
    CQueryDefinition definition(file.get());
    CRecordSet whole(nullptr);
    ASSERT_NE(whole.Run(&definition, FALSE, TRUE, TRUE), nullptr);
    // Room for the rows up to one in the last third of the table, and a short row more.
    const CQueryResult& all = *whole.GetResult();
    size_t bytes = 84;
    int kept = 0;
    for (; all.GetRow(kept)->GetRecordNumber() < DWORD(kRecords * 5 / 6); ++kept)
        bytes += 8 + 1 + all.GetRow(kept)->GetCell(0).GetTextLength() + 1;

    CRecordSet one(nullptr);
    CRecordSet parts(nullptr);
    one.SetBlockLimit(bytes + 12);
    parts.SetBlockLimit(bytes + 12);
    ASSERT_NO_FATAL_FAILURE(RunBoth(definition, one, parts));
    EXPECT_TRUE(parts.GetLoadCut().cut);
    EXPECT_EQ(parts.GetLoadCut().error, ERROR_OUTOFMEMORY);
    ExpectSameCut(one, parts);
    ExpectSameResults(*one.GetResult(), *parts.GetResult());
    // The next table still tried: b0 fits the room left, the longer subject does not.
    EXPECT_EQ(parts.GetResult()->GetRowCount(), kept + 1);
    EXPECT_STREQ(parts.GetResult()->GetRow(kept)->GetCell(0).GetText(), "b0");
    // Each run keeps a notice for either table, the same in one scan and in parts, and shows
    // nothing itself.
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(parts.GetLoadNotices().size(), 2u);
    ASSERT_EQ(one.GetLoadNotices().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(parts.GetLoadNotices()[i].GetText(), one.GetLoadNotices()[i].GetText());
        EXPECT_EQ(parts.GetLoadNotices()[i].GetDetail(), "LocalReAlloc");
    }
}

TEST_F(RecordSetParts, TheProgressHearsOfThePartsAndStopsThemAll)
{
    const std::string table = BigTable("big.dbf");
    auto definition = Query({table});
    CRecordSet recordSet(nullptr);
    recordSet.SetMostParts(kParts);
    CFirstProgress progress;
    recordSet.SetProgress(&progress);
    const CQueryResult* done = recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(recordSet.GetLoadParts(), kParts);
    ASSERT_FALSE(progress.calls.empty());
    for (size_t i = 1; i < progress.calls.size(); ++i)
        EXPECT_GT(progress.calls[i], progress.calls[i - 1]);
    EXPECT_EQ(progress.endRead, uint64_t(kRecords));
    EXPECT_EQ(progress.endTotal, uint64_t(kRecords));

    progress.calls.clear();
    progress.stop = TRUE;
    EXPECT_EQ(recordSet.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_CANCELLED);
    EXPECT_TRUE(recordSet.WasStopped());
    EXPECT_EQ(recordSet.GetResult(), done);
    ASSERT_EQ(progress.calls.size(), 1u);
    EXPECT_EQ(progress.endRead, progress.calls[0]);
}

}  // namespace
