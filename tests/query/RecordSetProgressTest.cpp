// A load's progress: records read of the tables' header counts, told every few thousand
// records; a load stopped through it yields nothing and leaves the previous result and cut as
// they were; a finished load lets the previous result go only once it is done.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/LastError.h"
#include "query/LoadProgress.h"
#include "query/QueryResult.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// The defaulted comparison matches kind, read and total together, so a test can compare a whole
// sequence of calls with one EXPECT_EQ.
struct CProgressCall {
    char kind;  // 'b'egin, 'p'rogress, 'e'nd
    uint64_t read;
    uint64_t total;
    bool operator==(const CProgressCall&) const = default;
};

// Keeps the calls of a load in the order they come and lets a test act from inside the load,
// through stop and during.
class CRecordingProgress : public CLoadProgress {
public:
    void OnLoadBegin(uint64_t total) override { calls.push_back({'b', 0, total}); }
    BOOL OnLoadProgress(uint64_t read, uint64_t total) override
    {
        // The call is recorded before during runs, so the hook finds its own call last in calls.
        // With one begin before it, the first progress call has index 1 there.
        calls.push_back({'p', read, total});
        if (during)
            during();
        // Read after during has run, so a hook that sets stop decides about this very call. FALSE
        // asks the load to stop.
        return !stop;
    }
    void OnLoadEnd(uint64_t read, uint64_t total) override { calls.push_back({'e', read, total}); }

    std::vector<CProgressCall> calls;
    BOOL stop = FALSE;
    std::function<void()> during;
};

// Counts the releases of a result, and what the progress had heard by then.
class CReleaseDocument : public CFakeDocument {
public:
    // Each release overwrites endedBeforeRelease, so the flag speaks of the latest one. Without a
    // progress, or before its first call, it is false.
    void OnResultReleasing() override
    {
        ++releases;
        endedBeforeRelease = progress && !progress->calls.empty() && progress->calls.back().kind == 'e';
    }

    int releases = 0;
    bool endedBeforeRelease = false;
    // Not owned. The test sets it and keeps the progress alive as long as results may be released.
    CRecordingProgress* progress = nullptr;
};

// Adds queries with a single SUBJECT column and rows whose subjects tell table and position.
class RecordSetProgress : public CRecordSetTest {
protected:
    // The name is that of the query file in the test's directory, so two queries alive in one test
    // need different names.
    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables, const char* name)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        const std::string path = directory.File(name);
        EXPECT_TRUE(writer.Write(path.c_str()));
        // The definition gets a bare pointer to this handle, so the handle is kept in the fixture
        // instead of going with this call.
        files.push_back(OpenQueryFile(path));
        return std::make_unique<CQueryDefinition>(files.back().get());
    }

    // Rows(3, "old") gives the subjects "old0", "old1" and "old2", so a row's text shows which
    // writing of the table it came from.
    static std::vector<CSendRow> Rows(int count, const std::string& prefix)
    {
        std::vector<CSendRow> rows(count);
        for (int i = 0; i < count; ++i)
            rows[i].subject = prefix + std::to_string(i);
        return rows;
    }

    static std::vector<std::string> Subjects(const CQueryResult& result)
    {
        std::vector<std::string> subjects;
        for (int i = 0; i < result.GetRowCount(); ++i)
            subjects.push_back(result.GetRow(i)->GetCell(0).GetText());
        return subjects;
    }

    // Members of the fixture outlive the locals of a test's body, so the handles are still there
    // when the definitions go. Growth of the vector moves the pointers and leaves the handles in
    // place.
    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
};

TEST_F(RecordSetProgress, TellsRecordsReadOfTheTablesCountsWithoutChangingTheResult)
{
    std::vector<CSendRow> first = Rows(5000, "a");
    // The deleted record lies among the first 4096, so the first progress call of this table comes
    // one position later, at 4097 instead of 4096.
    first[10].deleted = true;
    const std::string a = Table("a.dbf", first);
    const std::string b = Table("b.dbf", Rows(4100, "b"));
    // A table named twice is read twice, and counted twice.
    auto definition = Query({a, b, a}, "q.pxq");
    CRecordingProgress progress;
    CRecordSet recordSet(nullptr);
    recordSet.SetProgress(&progress);
    const CQueryResult* result = recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetRowCount(), 4999 + 4100 + 4999);
    // The header counts include the deleted record, read once for each naming of the table: 14100
    // records read against 14098 rows kept.
    const uint64_t total = 5000 + 4100 + 5000;
    // The count of live records starts again with each table. Were the 903 left over from the
    // first table carried on, the second call would come 3193 records into b.dbf, not 4096. The
    // positions do run on: the third table starts at 5000 + 4100 = 9100.
    const std::vector<CProgressCall> expected = {
        {'b', 0, total},
        // Every 4096 live records visited, at the position reached (the deleted one counts).
        {'p', 4097, total},
        {'p', 5000 + 4096, total},
        {'p', 9100 + 4097, total},
        {'e', total, total},
    };
    EXPECT_EQ(progress.calls, expected);

    // The same definition without a progress gives the result to compare with.
    CRecordSet plain(nullptr);
    ASSERT_NE(plain.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    ExpectSameResults(*plain.GetResult(), *recordSet.GetResult());
}

TEST_F(RecordSetProgress, AStoppedLoadLeavesThePreviousResultAndAFinishedOneReplacesIt)
{
    const std::string table = Table("send.dbf", Rows(3, "old"));
    auto definition = Query({table}, "q.pxq");
    CRecordingProgress progress;
    CReleaseDocument document;
    document.progress = &progress;
    CRecordSet recordSet(&document);
    recordSet.SetProgress(&progress);
    const CQueryResult* before = recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    ASSERT_NE(before, nullptr);
    // Taken before the refresh, since the stopped load must leave the byte count as it leaves the
    // result.
    const size_t bytes = recordSet.GetResultBytes();
    EXPECT_FALSE(recordSet.WasCancelled());

    // The table grows past one progress step; the progress stops the refresh at its first call.
    WriteSendTable(table, Rows(10000, "new"));
    // Cleared so that the comparison below sees the refresh alone. The first run had 3 records,
    // too few for a progress call, and could not have been stopped this way.
    progress.calls.clear();
    progress.stop = TRUE;
    // The stopped run returns null although the record set still has a result: a caller has to
    // tell the run's outcome from GetResult.
    EXPECT_EQ(recordSet.Run(definition.get(), FALSE, FALSE, FALSE), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_CANCELLED);
    EXPECT_TRUE(recordSet.WasCancelled());
    EXPECT_TRUE(recordSet.WasStopped());
    // Compares addresses: the very same object must still be there, not an equal one read again.
    EXPECT_EQ(recordSet.GetResult(), before);
    EXPECT_EQ(recordSet.GetResultBytes(), bytes);
    EXPECT_FALSE(recordSet.GetLoadCut().cut);
    // The file already holds the new rows, so these texts can only come from the images kept in
    // memory.
    EXPECT_EQ(Subjects(*before), (std::vector<std::string>{"old0", "old1", "old2"}));
    EXPECT_EQ(document.releases, 0);
    // No record is deleted, so position and live count agree at 4096. The end call tells the
    // position where the load stopped, not the total.
    EXPECT_EQ(progress.calls, (std::vector<CProgressCall>{{'b', 0, 10000}, {'p', 4096, 10000}, {'e', 4096, 10000}}));
    EXPECT_FALSE(recordSet.IsLoading());

    // The same run left to finish: the old result goes only once the new one is complete.
    progress.stop = FALSE;
    const CQueryResult* after = recordSet.Run(definition.get(), FALSE, FALSE, FALSE);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(recordSet.WasCancelled());
    EXPECT_FALSE(recordSet.WasStopped());
    EXPECT_EQ(after->GetRowCount(), 10000);
    // The first run had no result to replace and the stopped one let none go, so this is the first
    // release.
    EXPECT_EQ(document.releases, 1);
    EXPECT_TRUE(document.endedBeforeRelease);
}

TEST_F(RecordSetProgress, ARunAskedForDuringALoadIsRefusedAndTheLoadGoesOn)
{
    const std::string table = Table("send.dbf", Rows(5000, "s"));
    // One row against 5000: had the nested run taken over, row count and definition below would
    // both show it.
    const std::string other = Table("other.dbf", {{.subject = "x"}});
    auto definition = Query({table}, "q.pxq");
    auto second = Query({other}, "other.pxq");
    CRecordingProgress progress;
    CRecordSet recordSet(nullptr);
    recordSet.SetProgress(&progress);
    // Nested starts as null, which is also the expected answer. This flag proves that the hook
    // really ran.
    bool nestedRan = false;
    const CQueryResult* nested = nullptr;
    DWORD nestedError = 0;
    // 5000 live records reach the step of 4096 once, so the hook runs a single time, in the middle
    // of the table.
    progress.during = [&] {
        EXPECT_TRUE(recordSet.IsLoading());
        nested = recordSet.Run(second.get(), FALSE, TRUE, TRUE);
        // Fetched at once, while the outer load has not yet gone on to calls that may change the
        // last error.
        nestedError = Platform::GetLastError();
        nestedRan = true;
    };
    const CQueryResult* result = recordSet.Run(definition.get(), FALSE, TRUE, TRUE);
    ASSERT_TRUE(nestedRan);
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(nestedError, ERROR_INVALID_FUNCTION);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetRowCount(), 5000);
    EXPECT_EQ(recordSet.GetDefinition(), definition.get());
}

TEST_F(RecordSetProgress, AnExtractIsToldAsALoadAndAStoppedOneLeavesTheFileAsItWas)
{
    std::vector<CSendRow> first = Rows(5000, "a");
    first[10].deleted = true;
    const std::string a = Table("a.dbf", first);
    const std::string b = Table("b.dbf", Rows(4100, "b"));
    auto definition = Query({a, b}, "q.pxq");
    auto other = Query({b}, "other.pxq");
    CRecordingProgress progress;
    CRecordSet recordSet(nullptr);
    // ExtractQuery is given a path only; the query comes from this run. The progress is set
    // afterwards, so it hears nothing of the load.
    ASSERT_NE(recordSet.Run(definition.get(), FALSE, TRUE, TRUE), nullptr);
    const CQueryResult* result = recordSet.GetResult();
    recordSet.SetProgress(&progress);
    // The extract holds the record set as a load does: no run may start meanwhile.
    bool refused = false;
    // Runs at both progress calls of the extract. The last error is looked at only if the run gave
    // null, and refused keeps the answer of the later call.
    progress.during = [&] {
        EXPECT_TRUE(recordSet.IsLoading());
        refused = recordSet.Run(other.get(), FALSE, TRUE, TRUE) == nullptr &&
                  Platform::GetLastError() == ERROR_INVALID_FUNCTION;
    };

    const std::string extract = directory.File("extract.dbf");
    WriteWholeFile(extract, "");
    ASSERT_TRUE(recordSet.ExtractQuery(extract.c_str()));
    EXPECT_TRUE(refused);
    const uint64_t total = 5000 + 4100;
    EXPECT_EQ(progress.calls, (std::vector<CProgressCall>{
                                  {'b', 0, total}, {'p', 4097, total}, {'p', 5000 + 4096, total}, {'e', total, total}}));
    CQueueTable written(extract.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ);
    ASSERT_TRUE(written.Open());
    // The extract leaves the deleted record out: 9099 records written of the 9100 counted as read.
    EXPECT_EQ(written.GetRecordCount(), 4999u + 4100u);
    written.Close();
    // The bytes of the finished extract are the measure for the stopped ones below.
    const std::string finished = ReadWholeFile(extract);

    struct CStop {
        const char* when;
        // An index into calls, where 0 is the begin call: 1 is the first progress call and 2 the
        // second.
        int call;  // the progress call that stops the extract
        std::vector<CProgressCall> calls;
    };
    const CStop stops[] = {
        {"in the first table", 1, {{'b', 0, total}, {'p', 4097, total}, {'e', 4097, total}}},
        {"in the second table", 2,
         {{'b', 0, total}, {'p', 4097, total}, {'p', 5000 + 4096, total}, {'e', 5000 + 4096, total}}},
    };
    for (const CStop& stop : stops) {
        SCOPED_TRACE(stop.when);
        progress.calls.clear();
        // The size less one is the index of the call just recorded. For a stop at 2, the first
        // progress call compares 1 with 2 and goes on, and the second stops the extract.
        progress.during = [&] { progress.stop = static_cast<int>(progress.calls.size()) - 1 == stop.call; };
        progress.stop = FALSE;
        // Over a finished extract: the stopped one is written whole or not at all, so the file
        // stays as it was.
        EXPECT_FALSE(recordSet.ExtractQuery(extract.c_str()));
        EXPECT_EQ(Platform::GetLastError(), ERROR_CANCELLED);
        EXPECT_EQ(progress.calls, stop.calls);
        // Compared inside EXPECT_TRUE, so a failure does not print two whole tables.
        EXPECT_TRUE(ReadWholeFile(extract) == finished);
        EXPECT_FALSE(recordSet.IsLoading());
        // The result and the run's state are the load's, untouched.
        EXPECT_EQ(recordSet.GetResult(), result);
        // WasStopped speaks of the last run. A stopped extract shows in its return value and the
        // last error instead.
        EXPECT_FALSE(recordSet.WasStopped());
    }
}

}  // namespace
