// The document and a load stopped through the record set's progress: the query shown keeps its
// list (Query command and Refresh), as after a cancelled prompt; another query stopped on its
// way leaves the query shown before as it was, as a cancelled prompt there does; the status
// texts say so; and a run asked for while a load runs is refused without touching anything.
#include <gtest/gtest.h>

#include <functional>

#include "query/LoadProgress.h"
#include "tests/browser/BrowserFixture.h"

namespace {

class CStoppingProgress : public CLoadProgress {
public:
    void OnLoadBegin(uint64_t) override {}
    BOOL OnLoadProgress(uint64_t, uint64_t) override
    {
        if (during)
            during();
        return !stop;
    }
    void OnLoadEnd(uint64_t, uint64_t) override {}

    BOOL stop = TRUE;
    std::function<void()> during;
};

class DocLoadStop : public CBrowserTest {
protected:
    void SetUp() override
    {
        CBrowserTest::SetUp();
        small = Table("small.dbf", {{.subject = "one"}, {.subject = "two"}});
        std::vector<CSendRow> rows(CRecordSet::PROGRESS_STEP + 10);
        big = Table("big.dbf", rows);
        shown = WriteQuery("shown.pxq", 0, {small});
        document.SetListView(&list);
        ASSERT_TRUE(document.RunQuery(Definition(shown), TRUE, TRUE, TRUE, TRUE));
        ASSERT_EQ(list.items, 2);
        document.GetRecordSet().SetProgress(&progress);
    }

    CPxQueueDoc document;
    CFakeList list;
    CStoppingProgress progress;
    std::string small, big, shown;
};

TEST_F(DocLoadStop, TheQueryShownKeepsItsListThroughAStoppedRefreshOrQuery)
{
    const CQueryResult* before = document.GetRecordSet().GetResult();
    std::vector<CSendRow> rows(CRecordSet::PROGRESS_STEP + 10);
    WriteSendTable(small, rows);
    ui.statusTexts.clear();

    EXPECT_FALSE(document.Refresh());
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Refreshing Query - shown.pxq",
                                                        "Query - shown.pxq Refresh cancelled"}));
    EXPECT_TRUE(document.RunQuery(Definition(shown), FALSE, FALSE, TRUE, TRUE));
    EXPECT_EQ(document.GetLoadedStatusText(), "shown.pxq - Load cancelled");
    EXPECT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.releases, 0);
    EXPECT_EQ(list.items, 2);
    EXPECT_EQ(document.GetRecordSet().GetResult(), before);
    EXPECT_STREQ(document.GetTitle(), "shown.pxq");

    // Left to finish, the refresh replaces the rows and says so.
    progress.stop = FALSE;
    EXPECT_TRUE(document.Refresh());
    EXPECT_EQ(list.items, CRecordSet::PROGRESS_STEP + 10);
    EXPECT_EQ(ui.statusTexts.back(), "Query - shown.pxq Refreshed");
    EXPECT_EQ(document.GetLoadedStatusText(), "shown.pxq - Loaded");
}

TEST_F(DocLoadStop, AnotherQueryStoppedOnItsWayLeavesTheQueryShownAsItWas)
{
    CQueryDefinition* const current = document.GetDefinition();
    const CQueryResult* before = document.GetRecordSet().GetResult();
    const std::string other = WriteQuery("other.pxq", 0, {big}, {}, false);
    EXPECT_TRUE(document.RunQuery(Definition(other), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.releases, 0);
    EXPECT_EQ(list.items, 2);
    EXPECT_STREQ(document.GetTitle(), "shown.pxq");
    EXPECT_EQ(document.GetDefinition(), current);
    EXPECT_EQ(document.GetRecordSet().GetResult(), before);
    // The columns are the shown query's again: a refresh lists its rows with them.
    EXPECT_EQ(document.GetRecordSet().GetColumnCount(), 3);
    progress.stop = FALSE;
    EXPECT_TRUE(document.Refresh());
    EXPECT_EQ(list.items, 2);
    EXPECT_EQ(list.calls.back().result->GetColumnCount(), 3);
}

TEST_F(DocLoadStop, RunsAskedForDuringALoadAreRefused)
{
    const std::string other = WriteQuery("other.pxq", 0, {small});
    CQueryDefinition* running = Definition(shown);
    progress.stop = FALSE;
    int refused = 0;
    progress.during = [&] {
        EXPECT_FALSE(document.RunQuery(Definition(other), TRUE, TRUE, TRUE, TRUE));
        EXPECT_FALSE(document.Refresh());
        EXPECT_EQ(document.GetDefinition(), running);
        ++refused;
    };
    WriteSendTable(small, std::vector<CSendRow>(CRecordSet::PROGRESS_STEP + 10));
    EXPECT_TRUE(document.RunQuery(running, FALSE, TRUE, TRUE, TRUE));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(list.items, CRecordSet::PROGRESS_STEP + 10);
    EXPECT_STREQ(document.GetTitle(), "shown.pxq");
}

}  // namespace
