// The queue document: running and refreshing queries into the record list, column widths,
// status texts, the field dictionary, counts, labels, temporary extract files and extracts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "browser/QueueRecord.h"
#include "platform/FileSystem.h"
#include "query/QueryColumn.h"
#include "statustext/Pyrite.h"
#include "tests/browser/BrowserFixture.h"

namespace {

// Runs a queue document against tables and query files written to disk and reads its effects from
// fake views: the list records each result handed to it, the tree records labels, and ui collects
// the status bar texts. A typical test writes a table with Table, writes a query naming it with
// WriteQuery, registers the list and then passes Definition(query) to RunQuery. The list has to be
// registered first, because without one RunQuery only takes the definition over and returns FALSE.
// Document, list and tree are fixture members, so each test starts with its own.
class PxQueueDoc : public CBrowserTest {
protected:
    // Reads the width back from the query file through a new definition, so the tests see what was
    // stored and not what the document holds in memory.
    DWORD StoredWidth(const std::string& queryPath, size_t column)
    {
        // The definition works on the raw pointer from file, so file is declared first and is
        // destroyed after it.
        auto file = OpenQueryFile(queryPath);
        CQueryDefinition definition(file.get());
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning DWORD does not allow.
        EXPECT_TRUE(definition.IsValid());
        return CQueryColumn(definition.GetColumnRecord(column)).GetWidth();
    }

    CPxQueueDoc document;
    CFakeList list;
    CFakeTree tree;
};

TEST_F(PxQueueDoc, StatusTextFollowsTheCategoriesInOrder)
{
    // The cases below pick these rows by record number. Row 4 is deferred with priority 0 and also
    // has a completion date, so it shows that completion is decided before the other categories.
    const std::string table = Table("send.dbf", {
        {.deferred = "T", .priority = "0"},
        {.deferred = "F", .priority = "0"},
        {.deferred = "F", .priority = "U"},
        {.priority = ""},
        {.compDate = "19980214", .deferred = "T", .priority = "0"},
    });
    // Code 0 lets the record decide, and then only for file type 0: type 1 reads "Received" for
    // rows 0 and 4 alike. Any other code here wins over the record, in both types: 1015 gives the
    // library's text and 4711 comes back as its own digits.
    struct {
        DWORD fileType;
        int record;
        DWORD code;
        const char* expected;  // null: the status library's short text
    } cases[] = {
        {0, 0, 0, "Deferred"},
        {0, 1, 0, "Cancelled"},
        {0, 2, 0, "Pending"},
        {0, 3, 0, "Pending"},
        {0, 4, 0, "Sent"},
        {1, 0, 0, "Received"},
        {1, 4, 0, "Received"},
        {0, 0, 1015, nullptr},
        {0, 4, 1015, nullptr},
        {1, 1, 1015, nullptr},
        {0, 0, 4711, "4711"},
    };
    // Numbers the query files, so that each case writes and opens a file of its own.
    int runs = 0;
    document.SetListView(&list);
    // This reader stays open while the document runs queries on the same table, hence the sharing
    // of both reading and writing.
    CQueueTable queue(table.c_str(), Platform::ACCESS_READ,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(queue.Open());
    for (const auto& c : cases) {
        const std::string query = WriteQuery(("status" + std::to_string(runs++) + ".pxq").c_str(),
                                             c.fileType, {table});
        // GetStatusText takes no file type; it uses that of the document's current query, so each
        // case has to run a query of its type first.
        document.RunQuery(Definition(query), FALSE, TRUE, FALSE, TRUE);
        ASSERT_EQ(document.GetFileType(), int(c.fileType));
        ASSERT_TRUE(queue.GoTo(c.record));
        char text[64];
        document.GetStatusText(queue, text, sizeof text, c.code);
        char library[64];
        // For null the expected text is asked from the library at run time, so the test does not
        // depend on the library's wording.
        const char* expected =
            c.expected ? c.expected : statusShortString(c.code, library, sizeof library);
        EXPECT_STREQ(text, expected)
            << "type " << c.fileType << " record " << c.record << " code " << c.code;
    }
}

TEST_F(PxQueueDoc, StatusTextIsCutToTheBuffer)
{
    const std::string table = Table("send.dbf", {{.deferred = "T"}});
    CQueueTable queue(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ);
    ASSERT_TRUE(queue.Open());
    ASSERT_TRUE(queue.GoTo(0));
    char text[8];
    // The size counts the ending zero: 5 bytes hold four letters of "Deferred" and the zero.
    document.GetStatusText(queue, text, 5, 0);
    EXPECT_STREQ(text, "Defe");
    // The library itself refuses buffers below 20 bytes; the document still gives the text.
    char library[64];
    statusShortString(1015, library, sizeof library);
    // A size of 6 leaves five characters, compared with the start of the full text fetched into
    // the 64-byte buffer.
    document.GetStatusText(queue, text, 6, 1015);
    EXPECT_EQ(std::string(text), std::string(library).substr(0, 5));
}

TEST_F(PxQueueDoc, FieldCaptionsComeFromTheDictionary)
{
    // A name without a caption of its own, such as SEND_TYPE, comes back unchanged, lower-case
    // "status" is not capitalised, and an empty name gives an empty caption. The combined
    // date/time names are looked up whole.
    const char* cases[][2] = {
        {"CIU_FILE", "TIFF File"},      {"PRI_DEST", "Fax Number"},
        {"RX_SERVER", "RX Server"},     {"Status", "Status"},
        {"status", "status"},           {"SEND_TYPE", "SEND_TYPE"},
        {"DURATION", "Duration"},       {"RECV_DATE/TIME", "Date/Time"},
        {"@SubmitDateTime", "Submission Date/Time"},
        {"@ReceiveDateTime", "Receive Date/Time"},
        {"N_PAGES", "Pages"},           {"DIST_FILE", "Distribution File"},
        {"SUB_DATE", "Submission Date"}, {"", ""},
    };
    for (const auto& c : cases) {
        CStringBuffer caption;
        document.GetFieldCaption(c[0], caption);
        EXPECT_STREQ(caption.GetText(), c[1]) << c[0];
    }
}

TEST_F(PxQueueDoc, RunQueryWithoutRecordListOnlyMakesTheDefinitionCurrent)
{
    const std::string query = WriteQuery("a.pxq", 1, {Table("recv.dbf", {{}})});
    CQueryDefinition* definition = Definition(query);
    // FALSE says that no records were loaded, yet the definition and its file type are already
    // taken over. The title is not, as the next checks show.
    EXPECT_FALSE(document.RunQuery(definition, TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(document.GetDefinition(), definition);
    EXPECT_EQ(document.GetFileType(), 1);
    EXPECT_STREQ(document.GetTitle(), "");
    EXPECT_FALSE(document.Refresh());
    // Only the opening text appears; a refresh that has no list to fill adds no closing one.
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Refreshing Query - a.pxq"}));
    // The record set never ran this definition: no extract of another query's records.
    CStringBuffer extract;
    ASSERT_TRUE(document.CreateTempExtractFile(extract));
    EXPECT_FALSE(document.ExtractQuery(extract.GetText()));
    // CreateTempExtractFile leaves a real file on disk even when the extract fails, so the test
    // removes it.
    Platform::DeleteFile(extract.GetText());
}

TEST_F(PxQueueDoc, RunQueryHandsTheResultToTheListAndNamesTheTitle)
{
    const std::string table = Table("send.dbf", {{.subject = "one"}, {.subject = "two"}});
    const std::string query = WriteQuery("Failed Faxes.pxq", 0, {table});
    document.SetListView(&list);
    CStringBuffer count;
    document.GetRecordCountText(count);
    // Before the first run the count is a known zero. After a failed run it is an empty text
    // instead, see the refresh test below.
    EXPECT_STREQ(count.GetText(), "0 Records");

    EXPECT_TRUE(document.OnNewDocument());
    EXPECT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
    ASSERT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.calls[0].result, document.GetRecordSet().GetResult());
    // A new query may bring other columns, so the list is told not to keep its own; Refresh passes
    // TRUE.
    EXPECT_FALSE(list.calls[0].keepColumns);
    EXPECT_EQ(list.items, 2);
    // The query has a third column, but it is hidden and gets no header.
    EXPECT_EQ(list.headers, (std::vector<std::string>{"Subject", "Fax Number"}));
    EXPECT_STREQ(document.GetTitle(), "Failed Faxes.pxq");
    document.GetRecordCountText(count);
    EXPECT_STREQ(count.GetText(), "2 Records");
}

TEST_F(PxQueueDoc, ACancelledPromptLeavesTheQueryShownAsItWas)
{
    const std::string table = Table("send.dbf", {{.subject = "one"}, {.subject = "two"}});
    // The value between percent signs is a prompt text. The prompter supplies the answer under the
    // field name, so SUBJECT is compared with "one" and one of the two rows remains.
    const std::string query =
        WriteQuery("prompted.pxq", 0, {table}, {{"SUBJECT", "?", "%Subject:%"}});
    const std::string other = WriteQuery("other.pxq", 0, {table}, {{"PRI_DEST", "?", "%Fax:%"}});
    CFakePrompter prompter;
    prompter.answers["SUBJECT"] = "one";
    // Has to be set before the first run, which already asks for the subject.
    document.GetRecordSet().SetPrompter(&prompter);
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
    const CQueryResult* shown = list.calls.back().result;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(list.items, 1);
    CQueryDefinition* const current = document.GetDefinition();

    // The Query command on the same query file, cancelled: nothing changes.
    prompter.answerOk = FALSE;
    // A cancelled run still returns TRUE. That nothing happened shows only in the unchanged number
    // of list calls, the same result pointer and the same current definition.
    EXPECT_TRUE(document.RunQuery(Definition(query), FALSE, FALSE, TRUE, TRUE));
    EXPECT_EQ(prompter.calls, 2);
    EXPECT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.items, 1);
    EXPECT_EQ(document.GetRecordSet().GetResult(), shown);
    EXPECT_EQ(document.GetDefinition(), current);

    // Another query, cancelled: the query shown stays, with its list, title and criteria.
    EXPECT_TRUE(document.RunQuery(Definition(other), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(prompter.calls, 3);
    EXPECT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.items, 1);
    EXPECT_STREQ(document.GetTitle(), "prompted.pxq");
    EXPECT_EQ(document.GetDefinition(), current);
    // Document and record set each hold a definition. Both must still be the one shown, or a later
    // refresh or saving of widths would mix two queries.
    EXPECT_EQ(document.GetRecordSet().GetDefinition(), current);
    // The text names the query that stays on show, not the one that was cancelled.
    EXPECT_EQ(document.GetLoadedStatusText(), "prompted.pxq - Load cancelled");
    ASSERT_NE(document.GetRecordSet().FindCriterion("SUBJECT"), nullptr);
    EXPECT_EQ(document.GetRecordSet().FindCriterion("PRI_DEST"), nullptr);
    // A refresh runs the query shown with its own answer.
    EXPECT_TRUE(document.Refresh());
    EXPECT_EQ(list.items, 1);
    EXPECT_EQ(prompter.calls, 3);
}

TEST_F(PxQueueDoc, RefreshRunsAgainAndReportsInTheStatusBar)
{
    const std::string table = Table("send.dbf", {{.subject = "one"}});
    const std::string query = WriteQuery("q.pxq", 0, {table});
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));

    // Writes the table anew under the same path, so the second row can only appear if the refresh
    // reads the file again.
    WriteSendTable(table, {{.subject = "one"}, {.subject = "two"}});
    EXPECT_TRUE(document.Refresh());
    ASSERT_EQ(list.calls.size(), 2u);
    // A refresh shows the same query, so the list may keep its columns and the widths the user
    // gave them.
    EXPECT_TRUE(list.calls[1].keepColumns);
    EXPECT_EQ(list.items, 2);
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Refreshing Query - q.pxq",
                                                        "Query - q.pxq Refreshed"}));

    // The table became unreadable: the list empties, loses its columns, Refresh fails and the
    // status bar says which table and why, as orvane-query does; the count is not known.
    ASSERT_TRUE(Platform::DeleteFile(table.c_str()));
    // Drops the texts of the first refresh, so that the comparison below covers only the failing
    // one.
    ui.statusTexts.clear();
    EXPECT_FALSE(document.Refresh());
    ASSERT_EQ(list.calls.size(), 3u);
    EXPECT_EQ(list.calls[2].result, nullptr);
    // The flag is TRUE as on the successful refresh, so the headers disappear because of the null
    // result and not because of the flag.
    EXPECT_TRUE(list.calls[2].keepColumns);
    EXPECT_TRUE(list.headers.empty());
    EXPECT_EQ(list.items, 0);
    const std::string why = "the queue table " + table + " cannot be opened: The system cannot find the file specified.";
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Refreshing Query - q.pxq", "Query - q.pxq Refresh failed: " + why}));
    EXPECT_EQ(document.GetLoadFailureText(), why);
    CStringBuffer count;
    document.GetRecordCountText(count);
    // An empty text, not "0 Records": an unreadable table must not look like an empty queue.
    EXPECT_STREQ(count.GetText(), "");

    // Back again, the refresh shows the rows and the count.
    WriteSendTable(table, {{.subject = "one"}});
    EXPECT_TRUE(document.Refresh());
    EXPECT_EQ(list.items, 1);
    EXPECT_EQ(document.GetLoadFailureText(), "");
    document.GetRecordCountText(count);
    EXPECT_STREQ(count.GetText(), "1 Records");
}

TEST_F(PxQueueDoc, AQueryClosedAfterAFailedRunLeavesNoFailureBehind)
{
    const std::string query = WriteQuery("gone.pxq", 0, {directory.File("missing.dbf")});
    document.SetListView(&list);
    // RunQuery returns TRUE although the table does not exist; the failure has to be read from
    // GetLoadFailureText. Refresh differs and returns FALSE in that case.
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
    ASSERT_NE(document.GetLoadFailureText(), "");
    EXPECT_TRUE(document.CloseQuery());
    EXPECT_EQ(document.GetLoadFailureText(), "");
    CStringBuffer count;
    document.GetRecordCountText(count);
    // With the failure cleared the count is known again, so it reads zero and not the empty text
    // of a failed load.
    EXPECT_STREQ(count.GetText(), "0 Records");
}

TEST_F(PxQueueDoc, LeavingAQueryStoresTheListsColumnWidthsInItsFile)
{
    const std::string table = Table("send.dbf", {{.subject = "one"}});
    const std::string first = WriteQuery("first.pxq", 0, {table});
    const std::string second = WriteQuery("second.pxq", 0, {table});
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(first), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(list.widths, (std::vector<int>{100, 120}));
    // Stands for the user dragging the two visible columns from 100 and 120 to new widths.
    list.widths = {150, 90};

    // The first flag asks for the widths of the query being left to be saved. They must be taken
    // from the list before the second query's columns replace them: 150 and 90 go into first.pxq.
    ASSERT_TRUE(document.RunQuery(Definition(second), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(StoredWidth(first, 0), 150u);
    EXPECT_EQ(StoredWidth(first, 1), 90u);
    // The hidden column has no list column and keeps its width.
    EXPECT_EQ(StoredWidth(first, 2), 77u);
    // The text lengths stay the query's, though the result's slots are cut to the fields.
    for (const auto& [column, length] : {std::pair<size_t, DWORD>{0, 30}, {1, 30}, {2, 40}}) {
        auto file = OpenQueryFile(first);
        CQueryDefinition definition(file.get());
        EXPECT_EQ(CQueryColumn(definition.GetColumnRecord(column)).GetTextLength(), length) << column;
    }

    // Without the save-widths flag nothing is written.
    list.widths = {10, 20};
    // This time the flag is FALSE on leaving second.pxq, so its file keeps 100 and the 10 in the
    // list is lost.
    ASSERT_TRUE(document.RunQuery(Definition(first), FALSE, TRUE, TRUE, TRUE));
    EXPECT_EQ(StoredWidth(second, 0), 100u);
}

TEST_F(PxQueueDoc, WidthsOfAnotherQuerysResultAreNeverStored)
{
    const std::string table = Table("send.dbf", {{.subject = "one"}});
    const std::string shown = WriteQuery("shown.pxq", 0, {table});
    const std::string cancelled =
        WriteQuery("cancelled.pxq", 0, {table}, {{"SUBJECT", "?", "%Subject:%"}});
    const std::string next = WriteQuery("next.pxq", 0, {table});
    CFakePrompter prompter;
    prompter.answerOk = FALSE;
    document.GetRecordSet().SetPrompter(&prompter);
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(shown), TRUE, TRUE, TRUE, TRUE));
    ASSERT_TRUE(document.RunQuery(Definition(cancelled), TRUE, TRUE, TRUE, TRUE));
    // Read after the cancelled run and compared as a whole, so that a write to any part of the
    // file by the next run would show, not just a changed width.
    const std::string before = ReadWholeFile(cancelled);
    // The record set still holds the result of "shown.pxq"; it must not land in this file.
    ASSERT_TRUE(document.RunQuery(Definition(next), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(ReadWholeFile(cancelled), before);
}

TEST_F(PxQueueDoc, TakeColumnWidthsMatchesDescriptorsByHeaderText)
{
    // An empty set of descriptors is accepted, even with no list registered.
    document.TakeColumnWidths({});
    list.headers = {"Subject", "Fax Number"};
    list.widths = {111, 222};
    CQueryColumn fax(0, TRUE, 120, 30, "PRI_DEST", "Fax Number");
    CQueryColumn other(0, TRUE, 120, 30, "OTHER", "Other");
    // The field name is the same as that of the list's first column, but the header differs in
    // case. Only the header text counts, and its case matters, so this descriptor keeps 120.
    CQueryColumn lower(0, TRUE, 120, 30, "SUBJECT", "subject");
    document.TakeColumnWidths({&fax, &other, &lower});
    EXPECT_EQ(fax.GetWidth(), 120u);  // no list registered yet
    document.SetListView(&list);
    document.TakeColumnWidths({&fax, &other, &lower});
    // The fax number is the first descriptor but the second list column, so 222 shows that the
    // match is not by position.
    EXPECT_EQ(fax.GetWidth(), 222u);
    EXPECT_EQ(other.GetWidth(), 120u);
    EXPECT_EQ(lower.GetWidth(), 120u);
}

TEST_F(PxQueueDoc, QueryLabelGoesToTheTree)
{
    // Without a tree the label is dropped, not kept for later: only "Renamed" arrives below.
    document.SetQueryLabel("ignored");
    document.SetTreeView(&tree);
    EXPECT_EQ(document.GetTreeView(), &tree);
    document.SetQueryLabel("Renamed");
    EXPECT_EQ(tree.labels, (std::vector<std::string>{"Renamed"}));
}

TEST_F(PxQueueDoc, ReloadColumnsRunsTheQueryFileAgain)
{
    const std::string table = Table("send.dbf", {{.priDest = "555", .subject = "one"}});
    const std::string query = WriteQuery("q.pxq", 0, {table});
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
    // Builds a different image for the same query file, with one column of width 60 in place of
    // the earlier ones.
    CQueryFileWriter writer(0);
    writer.AddTable(table.c_str());
    writer.AddColumn(0, 1, 60, 30, "PRI_DEST", "Fax Number");
    const std::string image = writer.BuildImage();
    Platform::CFileHandle& file = QueryFile(query);
    DWORD done = 0;
    // The file is emptied first; otherwise the end of a longer old image could remain behind the
    // new bytes.
    ASSERT_TRUE(file.SetEndOfFile(0));
    ASSERT_TRUE(file.WriteAt(0, image.data(), static_cast<DWORD>(image.size()), &done));

    EXPECT_TRUE(document.ReloadColumns(file));
    ASSERT_EQ(list.calls.size(), 2u);
    // The columns themselves changed, so unlike a refresh the reload must make the list build its
    // headers and widths anew.
    EXPECT_FALSE(list.calls[1].keepColumns);
    EXPECT_EQ(list.headers, (std::vector<std::string>{"Fax Number"}));
    EXPECT_EQ(list.widths, (std::vector<int>{60}));
}

TEST_F(PxQueueDoc, CreatesTheTemporaryExtractFileInTheTemporaryDirectory)
{
    CTempDirectory temporary;
    CStringBuffer path;
    CStringBuffer second;
    BOOL created, createdAgain;
    {
        // The temporary directory is redirected only within this block, and the asserts wait until
        // after it.
        CEnvironmentVariable variable(kTempDirectoryVariable, temporary.Path());
        created = document.CreateTempExtractFile(path);
        createdAgain = document.CreateTempExtractFile(second);
    }

    ASSERT_TRUE(created);
    ASSERT_TRUE(createdAgain);
    // "Px" + six digits + ".dbf" in that directory (which Windows names in its full form).
    const std::filesystem::path file(path.GetText());
    // Compares the directories themselves and not their spelling, as one directory can be written
    // in several ways.
    EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), temporary.Path())) << file;
    const std::string name = file.filename().string();
    ASSERT_EQ(name.size(), 12u) << name;
    EXPECT_EQ(name.substr(0, 2), "Px");
    // The digits fill positions 2 to 7, so the first other character must be the dot at position
    // 8.
    EXPECT_EQ(name.find_first_not_of("0123456789", 2), 8u) << name;
    EXPECT_EQ(name.substr(8), ".dbf");
    EXPECT_STRNE(path.GetText(), second.GetText());
    struct stat status;
    // The file already exists, with no bytes in it, when the path is returned.
    ASSERT_EQ(stat(path.GetText(), &status), 0);
    EXPECT_EQ(status.st_size, 0);
}

TEST_F(PxQueueDoc, ExtractsGoThroughTheRecordSet)
{
    const std::string table =
        Table("send.dbf", {{.subject = "one"}, {.subject = "two"}, {.subject = "three"}});
    // "-?" leaves out the rows containing the value, so "two" is dropped and "one" and "three"
    // remain.
    const std::string query = WriteQuery("q.pxq", 0, {table}, {{"SUBJECT", "-?", "two"}});
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));

    // Returns the subjects in the order of the extract file, so the comparisons check the order of
    // the records as well as their choice.
    auto subjects = [](const CStringBuffer& path) {
        CQueueTable extract(path.GetText(), Platform::ACCESS_READ, Platform::SHARE_READ);
        std::vector<std::string> found;
        EXPECT_TRUE(extract.Open());
        for (BOOL more = extract.First(); more; more = extract.Next()) {
            char text[40];
            // The length leaves out the ending zero: 39 characters fit the 40-byte buffer.
            extract.GetText(extract.FindField("SUBJECT"), text, 39);
            found.push_back(text);
        }
        return found;
    };
    CStringBuffer queryExtract;
    ASSERT_TRUE(document.CreateTempExtractFile(queryExtract));
    EXPECT_TRUE(document.ExtractQuery(queryExtract.GetText()));
    EXPECT_EQ(subjects(queryExtract), (std::vector<std::string>{"one", "three"}));

    // Record numbers start at 0, so 2 is the row "three".
    CQueueRecord third(&document, table.c_str(), 2);
    CQueueRecord first(&document, table.c_str(), 0);
    CStringBuffer recordExtract;
    ASSERT_TRUE(document.CreateTempExtractFile(recordExtract));
    // The records are written in the order given, not in that of the table, and without regard to
    // the query: "three" comes before "one".
    EXPECT_TRUE(document.ExtractRecords(recordExtract.GetText(), {&third, &first}));
    EXPECT_EQ(subjects(recordExtract), (std::vector<std::string>{"three", "one"}));

    // A record object whose table could not be opened.
    CQueueRecord missing(&document, directory.File("missing.dbf").c_str(), 0);
    // One unusable record makes the whole call fail, even though the first one is good.
    EXPECT_FALSE(document.ExtractRecords(recordExtract.GetText(), {&first, &missing}));
    Platform::DeleteFile(queryExtract.GetText());
    Platform::DeleteFile(recordExtract.GetText());
}

TEST_F(PxQueueDoc, CriteriaTextNamesTheCriteriaOfTheLastRun)
{
    const std::string table = Table("send.dbf", {{}});
    // Each criterion is a field, an operator and a value. Status is worded together with its
    // companions: ">= 0" alone is All, with an empty COMP_DATE it is Pending, and with VIEWED it
    // is Read or Unread. The companion then gets no brackets of its own. Each bracket is followed
    // by a space, and no criteria at all give just the two quotes.
    struct {
        std::vector<std::vector<const char*>> criteria;
        const char* expected;
    } cases[] = {
        {{{"STATUS", ">", "0"}, {"COMP_DATE", ">", "19000101"}, {"PRI_DEST", "?", "123"}},
         "\"[Status is Failed] [Fax Number contains 123] \""},
        {{}, "\"\""},
        {{{"STATUS", "=", "0"}}, "\"[Status is Sent] \""},
        {{{"STATUS", ">=", "0"}, {"COMP_DATE", "", ""}}, "\"[Status is Pending] \""},
        {{{"STATUS", ">=", "0"}}, "\"[Status is All] \""},
        {{{"STATUS", ">=", "0"}, {"VIEWED", "=", "TRUE"}}, "\"[Status is Read] \""},
        {{{"STATUS", ">=", "0"}, {"VIEWED", "=", "FALSE"}}, "\"[Status is Unread] \""},
        {{{"SUB_DATE", ">=", "19980213"}, {"SUB_DATE", "<=", "19980220"}},
         "\"[Submission Date >= 2/13/1998] [Submission Date <= 2/20/1998] \""},
        {{{"SUBJECT", "-?", "x"}, {"N_PAGES", "<", "3"}, {"SUBJECT", "", ""}},
         "\"[Subject  x] [Pages < 3] [Subject  ] \""},
        // A criterion without an answer (an unanswered prompt) is left out.
        {{{"PRI_DEST", "?", "%Fax Number:%"}, {"SUBJECT", "=", "a"}}, "\"[Subject = a] \""},
    };
    int runs = 0;
    document.SetListView(&list);
    for (const auto& c : cases) {
        const std::string name = "criteria" + std::to_string(runs++) + ".pxq";
        const std::string query = WriteQuery(name.c_str(), 0, {table}, c.criteria);
        // The text describes the last run, so every case has to run its query before asking for
        // it.
        ASSERT_TRUE(document.RunQuery(Definition(query), FALSE, TRUE, TRUE, TRUE));
        CStringBuffer text;
        document.GetRecordSet().GetCriteriaText(text);
        EXPECT_STREQ(text.GetText(), c.expected);
    }
}

}  // namespace

namespace {

TEST_F(PxQueueDoc, ALoadCutShortKeepsItsRowsAndSaysWhereAndWhy)
{
    const std::string table = Table("send.dbf", {{.subject = "one"}, {.subject = "two"}, {.subject = "three"}});
    const std::string query = WriteQuery("q.pxq", 0, {table});
    document.SetListView(&list);
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(document.GetLoadedStatusText(), "q.pxq - Loaded");

    // Room for the three column records and two rows: 8 + 1 + 1 + 5 bytes and their texts
    // ("one" or "two" and an empty fax number, each with a zero).
    document.GetRecordSet().SetBlockLimit(3 * 84 + 2 * 20);
    ui.statusTexts.clear();
    // A load cut short still counts as a success, unlike an unreadable table; only the status
    // texts tell the user that rows are lacking.
    EXPECT_TRUE(document.Refresh());
    // The limit is 292 bytes, all used by the column records and the first two rows. The row
    // "three" would need 8 + 1 + 1 + 5 + 6 + 1 = 22 more, so loading stops there.
    EXPECT_EQ(list.items, 2);
    const std::string cut = " at " + table + ": Not enough storage is available to complete this operation.";
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Refreshing Query - q.pxq",
                                                        "Query - q.pxq Refresh cut short" + cut}));
    EXPECT_EQ(document.GetLoadedStatusText(), "q.pxq - Load cut short" + cut);

    // Lifts the limit, so that the same query loads whole and the note about the cut is seen to go
    // away.
    document.GetRecordSet().SetBlockLimit(UINT32_MAX);
    ASSERT_TRUE(document.RunQuery(Definition(query), TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(list.items, 3);
    EXPECT_EQ(document.GetLoadedStatusText(), "q.pxq - Loaded");
}

}  // namespace
