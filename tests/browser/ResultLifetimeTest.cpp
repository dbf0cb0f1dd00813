// The record list points into the record set's result block. A run builds its new block beside
// the previous one and frees the previous one only when the load has ended; the list lets go
// of it first. While the load runs (its progress lets the event loop run, and with it the
// list's painting) the list paints the previous result, which is still whole, and a run that
// then yields nothing leaves an empty list instead of rows into freed memory. What the load
// could not keep is told once the list shows what the run left (a message box runs the event
// loop too).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/FileSystem.h"
#include "storage/UserPrompt.h"
#include "tests/browser/BrowserFixture.h"

namespace {

// A list that reads every cell of what it shows whenever it is asked to paint.
class CPaintingList : public CFakeList {
public:
    void Populate(const CQueryResult* result, BOOL keepColumns) override
    {
        CFakeList::Populate(result, keepColumns);
        shown = result;
    }
    void ReleaseResult() override
    {
        CFakeList::ReleaseResult();
        shown = nullptr;
    }
    size_t Paint() const
    {
        size_t characters = 0;
        for (int r = 0; shown && r < shown->GetRowCount(); ++r) {
            for (int c = 0; c < shown->GetColumnCount(); ++c)
                characters += strlen(shown->GetRow(r)->GetCell(c).GetText());
        }
        return characters;
    }

    const CQueryResult* shown = nullptr;
};

// The window's message box runs the event loop: the list paints while it is up.
class CPaintingPrompt : public CUserPrompt {
public:
    void Tell(const COutcome& outcome) override
    {
        texts.push_back(outcome.GetText());
        showing.push_back(list ? list->shown : nullptr);
        held.push_back(recordSet ? recordSet->GetResult() : nullptr);
        if (list)
            list->Paint();
    }
    bool Ask(const std::string&) override { return false; }

    std::vector<std::string> texts;
    CPaintingList* list = nullptr;
    const CRecordSet* recordSet = nullptr;
    std::vector<const CQueryResult*> showing;
    std::vector<const CQueryResult*> held;  // the record set's result at the same moment
};

class ResultLifetime : public CBrowserTest {
protected:
    void SetUp() override
    {
        CBrowserTest::SetUp();
        painting.list = &list;
        painting.recordSet = &document.GetRecordSet();
        document.SetPrompt(&painting);
        document.SetListView(&list);
        table = Table("send.dbf", {{.subject = "one"}, {.subject = "two"}, {.subject = "three"}});
        query = WriteQuery("q.pxq", 0, {table});
        ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
        ASSERT_NE(list.shown, nullptr);
    }
    CPaintingList list;
    CPaintingPrompt painting;
    CPxQueueDoc document;
    std::string table, query;
};

TEST_F(ResultLifetime, ALoadsNoticeFindsTheListOnWhatTheRunLeft)
{
    // An image area that cannot grow makes the load note that its records did not fit.
    document.GetRecordSet().SetBlockLimit(64);
    EXPECT_TRUE(document.RunQuery(Definition(query), FALSE, FALSE, TRUE, TRUE));
    ASSERT_FALSE(painting.texts.empty());
    for (size_t i = 0; i < painting.texts.size(); ++i) {
        EXPECT_EQ(painting.texts[i].rfind("There is not enough memory to hold the query's records", 0), 0u);
        EXPECT_EQ(painting.showing[i], document.GetRecordSet().GetResult());
        EXPECT_EQ(painting.held[i], document.GetRecordSet().GetResult());
    }
    EXPECT_EQ(list.releases, 1);
    EXPECT_EQ(list.shown, document.GetRecordSet().GetResult());
}

TEST_F(ResultLifetime, AQueryCommandWhoseLoadFailsEmptiesTheList)
{
    ASSERT_TRUE(Platform::DeleteFile(table.c_str()));
    EXPECT_TRUE(document.RunQuery(Definition(query), FALSE, FALSE, TRUE, TRUE));
    EXPECT_EQ(list.releases, 1);
    EXPECT_EQ(list.shown, nullptr);
    EXPECT_EQ(list.calls.back().result, nullptr);
    EXPECT_EQ(list.items, 0);
    EXPECT_TRUE(list.headers.empty());
}

TEST_F(ResultLifetime, ARefreshWhoseLoadFailsEmptiesTheList)
{
    ASSERT_TRUE(Platform::DeleteFile(table.c_str()));
    EXPECT_FALSE(document.Refresh());
    EXPECT_EQ(list.releases, 1);
    EXPECT_EQ(list.shown, nullptr);
    EXPECT_EQ(list.items, 0);
}

TEST_F(ResultLifetime, ACancelledPromptKeepsTheRowsItDidNotFree)
{
    const std::string prompted =
        WriteQuery("prompted.pxq", 0, {table}, {{"SUBJECT", "?", "%Subject:%"}});
    CFakePrompter prompter;
    document.GetRecordSet().SetPrompter(&prompter);
    ASSERT_TRUE(document.RunQuery(Definition(prompted), TRUE, TRUE, TRUE, TRUE));
    const int releases = list.releases;
    const CQueryResult* shown = list.shown;
    prompter.answerOk = FALSE;
    EXPECT_TRUE(document.RunQuery(Definition(prompted), FALSE, FALSE, TRUE, TRUE));
    EXPECT_EQ(list.releases, releases);
    EXPECT_EQ(list.shown, shown);
    EXPECT_EQ(list.items, 3);
    EXPECT_GT(list.Paint(), 0u);
}

}  // namespace
