// The document's loads on its worker thread, with a load host as the window has one: a run, a
// refresh and a report's extract return once they have started, and nothing of their end
// happens until the host runs the calls the worker hands back; the prompt, the progress and the
// list are asked and told on the interface thread alone; a cancel stops the load at its next
// step and leaves the list as it was; nothing else runs meanwhile; and ending the load, as the
// window does when it goes, stops it and handles its end there and then.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "browser/LoadHost.h"
#include "platform/FileSystem.h"
#include "query/LoadProgress.h"
#include "storage/DbfTable.h"
#include "tests/browser/BrowserFixture.h"

namespace {

// The window's part, without a window: wakes are counted, and RunUntilEnded runs the calls as
// the event loop would.
class CTestHost : public CLoadHost {
public:
    void Wake() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++wakes;
        }
        woken.notify_all();
    }
    void OnLoadStarted() override { ++started; }
    void OnLoadEnded() override { ++ended; }

    // Runs the document's calls as they come until its load has ended.
    void RunUntilEnded(CPxQueueDoc& document)
    {
        while (document.IsLoading()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                woken.wait(lock, [this] { return wakes > 0; });
                wakes = 0;
            }
            document.RunLoadCalls();
        }
    }

    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    int started = 0;
    int ended = 0;
};

// Notes the threads it is told on; during() runs at every step.
class CThreadProgress : public CLoadProgress {
public:
    void OnLoadBegin(uint64_t) override { threads.push_back(std::this_thread::get_id()); }
    BOOL OnLoadProgress(uint64_t, uint64_t) override
    {
        threads.push_back(std::this_thread::get_id());
        ++steps;
        if (during)
            during();
        return TRUE;
    }
    void OnLoadEnd(uint64_t, uint64_t) override { threads.push_back(std::this_thread::get_id()); }

    std::vector<std::thread::id> threads;
    int steps = 0;
    std::function<void()> during;
};

class CThreadPrompter : public CFakePrompter {
public:
    BOOL Prompt(CRecordSet& recordSet, int fileType, const std::vector<CCriterion*>& prompted) override
    {
        thread = std::this_thread::get_id();
        return CFakePrompter::Prompt(recordSet, fileType, prompted);
    }
    std::thread::id thread;
};

class DocWorker : public CBrowserTest {
protected:
    void SetUp() override
    {
        CBrowserTest::SetUp();
        small = Table("small.dbf", {{.subject = "one"}, {.subject = "two"}});
        shown = WriteQuery("shown.pxq", 0, {small});
        document.SetListView(&list);
        ASSERT_TRUE(document.RunQuery(Definition(shown), TRUE, TRUE, TRUE, TRUE));
        ASSERT_EQ(list.items, 2);
        document.GetRecordSet().SetProgress(&progress);
        document.SetLoadHost(&host);
    }
    void TearDown() override
    {
        document.SetLoadHost(nullptr);
        document.SetListView(nullptr);
        CBrowserTest::TearDown();
    }
    void AllOnThisThread(const std::vector<std::thread::id>& threads) const
    {
        ASSERT_FALSE(threads.empty());
        for (const std::thread::id& thread : threads)
            EXPECT_EQ(thread, std::this_thread::get_id());
    }

    CTestHost host;
    CThreadProgress progress;
    CFakeList list;
    std::string small, shown;
    CPxQueueDoc document;
};

TEST_F(DocWorker, ARunEndsWhenTheHostRunsItsCallsWithEveryCallOnTheInterfaceThread)
{
    const size_t rows = 5 * CRecordSet::PROGRESS_STEP;
    const std::string big = Table("big.dbf", std::vector<CSendRow>(rows, CSendRow{.subject = "fax"}));
    const std::string prompted = WriteQuery("prompted.pxq", 0, {big}, {{"SUBJECT", "?", "%Subject:%"}});
    CThreadPrompter prompter;
    prompter.answers["SUBJECT"] = "fax";
    document.GetRecordSet().SetPrompter(&prompter);
    std::vector<BOOL> ends;

    ASSERT_TRUE(document.RunQuery(Definition(prompted), TRUE, TRUE, TRUE, TRUE, [&](BOOL ran) { ends.push_back(ran); }));
    // Started, and nothing of the end yet: the list shows what it showed.
    EXPECT_TRUE(document.IsLoading());
    EXPECT_EQ(host.started, 1);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(list.calls.size(), 1u);

    host.RunUntilEnded(document);
    EXPECT_EQ(ends, (std::vector<BOOL>{TRUE}));
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(prompter.calls, 1);
    EXPECT_EQ(prompter.thread, std::this_thread::get_id());
    EXPECT_GE(progress.steps, 1);
    AllOnThisThread(progress.threads);
    EXPECT_EQ(list.items, static_cast<int>(rows));
    EXPECT_EQ(list.releases, 1);
    EXPECT_STREQ(document.GetTitle(), "prompted.pxq");
    EXPECT_EQ(document.GetLoadedStatusText(), "prompted.pxq - Loaded");
    // The record set's own progress and prompter are back once the load has ended.
    EXPECT_EQ(document.GetRecordSet().GetProgress(), &progress);
    EXPECT_EQ(document.GetRecordSet().GetPrompter(), &prompter);
    document.GetRecordSet().SetPrompter(nullptr);
}

TEST_F(DocWorker, ACancelStopsTheLoadAtItsNextStepAndNothingElseRunsMeanwhile)
{
    WriteSendTable(small, std::vector<CSendRow>(5 * CRecordSet::PROGRESS_STEP));
    const std::string other = WriteQuery("other.pxq", 0, {small});
    CStringBuffer extract;
    ASSERT_TRUE(document.CreateTempExtractFile(extract));
    progress.during = [&] {
        EXPECT_TRUE(document.IsLoading());
        EXPECT_FALSE(document.RunQuery(Definition(other), TRUE, TRUE, TRUE, TRUE));
        EXPECT_FALSE(document.Refresh());
        EXPECT_FALSE(document.CloseQuery());
        EXPECT_FALSE(document.ExtractQuery(extract.GetText()));
        document.CancelLoad();
    };
    std::vector<BOOL> ends;
    ASSERT_TRUE(document.Refresh([&](BOOL refreshed) { ends.push_back(refreshed); }));
    host.RunUntilEnded(document);
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(ends, (std::vector<BOOL>{FALSE}));
    EXPECT_EQ(list.items, 2);
    EXPECT_EQ(list.releases, 0);
    EXPECT_EQ(ui.statusTexts.back(), "Query - shown.pxq Refresh cancelled");
    EXPECT_STREQ(document.GetTitle(), "shown.pxq");
    Platform::DeleteFile(extract.GetText());
}

TEST_F(DocWorker, AReportsExtractRunsOnTheWorkerAndEndingALoadHandlesItsEndAtOnce)
{
    CStringBuffer extract;
    ASSERT_TRUE(document.CreateTempExtractFile(extract));
    std::vector<BOOL> ends;
    ASSERT_TRUE(document.ExtractQuery(extract.GetText(), [&](BOOL extracted) { ends.push_back(extracted); }));
    EXPECT_TRUE(ends.empty());
    host.RunUntilEnded(document);
    EXPECT_EQ(ends, (std::vector<BOOL>{TRUE}));
    {
        CQueueTable table(extract.GetText(), Platform::ACCESS_READ, Platform::SHARE_READ);
        ASSERT_TRUE(table.Open());
        EXPECT_EQ(table.GetRecordCount(), 2u);
    }
    Platform::DeleteFile(extract.GetText());

    // A window that goes while its load runs: the load stops and its end is handled before
    // the host is let go.
    WriteSendTable(small, std::vector<CSendRow>(5 * CRecordSet::PROGRESS_STEP));
    ends.clear();
    ASSERT_TRUE(document.Refresh([&](BOOL refreshed) { ends.push_back(refreshed); }));
    document.SetLoadHost(nullptr);
    EXPECT_FALSE(document.IsLoading());
    EXPECT_EQ(ends, (std::vector<BOOL>{FALSE}));
    EXPECT_EQ(host.ended, 2);
    EXPECT_EQ(list.items, 2);
    EXPECT_EQ(ui.statusTexts.back(), "Query - shown.pxq Refresh cancelled");
}

}  // namespace
