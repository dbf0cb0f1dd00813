/*
 * Checks the editor's column lists against query files written for the test and a send table.
 * Choice builds a CColumnChoice on a file and loads it; the tests then move columns between the
 * available and the chosen list, call Apply and read the file again through StoredColumns, so that
 * the written result is compared and not just the object's own state. The fixture keeps one choice
 * at a time, and the document it is built with supplies the widths of the list view when it shows
 * the same query.
 */
#include "editor/ColumnChoice.h"

#include "browser/PxQueueDoc.h"
#include "tests/editor/EditorFixture.h"

namespace {

using Strings = std::vector<std::string>;

class ColumnChoiceTest : public CEditorTest {
protected:
    // The object lives in m_choice, so a reference from one call dangles after the next. A failed
    // Load is reported without ending the test, because a function that returns a value cannot use
    // ASSERT.
    CColumnChoice& Choice(const std::string& path)
    {
        m_choice = std::make_unique<CColumnChoice>(QueryFile(path), document);
        EXPECT_TRUE(m_choice->Load());
        return *m_choice;
    }

    // Keeps the order of the list, so a comparison with literal names checks the order as well.
    static Strings Names(const std::vector<std::unique_ptr<CQueryColumn>>& list)
    {
        Strings names;
        for (const auto& column : list)
            names.push_back(column->GetName());
        return names;
    }

    // Index of the available descriptor named name.
    int AvailableIndex(const std::string& name) const
    {
        const auto& list = m_choice->GetAvailable();
        for (size_t i = 0; i < list.size(); ++i) {
            if (name == list[i]->GetName())
                return int(i);
        }
        // The test is marked as failed but runs on, with -1 as an index that fits no entry.
        ADD_FAILURE() << name << " is not available";
        return -1;
    }

    // The stored columns: name, shown flag, width.
    struct CStored {
        std::string name;
        BOOL shown;
        DWORD width;
        // Compares name, shown flag and width, which lets EXPECT_EQ take whole vectors of rows.
        bool operator==(const CStored&) const = default;
    };
    // Builds a new definition on the file at each call and turns its records into columns in
    // stored order. Hidden columns are returned too, which is how the tests see what Apply
    // appended.
    std::vector<CStored> StoredColumns(const std::string& path)
    {
        CQueryDefinition definition(&QueryFile(path));
        std::vector<CStored> columns;
        for (size_t i = 0; i < definition.GetColumnCount(); ++i) {
            const CQueryColumn column(definition.GetColumnRecord(i));
            columns.push_back({column.GetName(), column.IsShown(), column.GetWidth()});
        }
        return columns;
    }

    // Takes pairs of field name and shown flag: {"PRIORITY", "0"} is written with flag 0, as is
    // any flag text other than "1". Both entries are read unchecked, so a pair must be complete.
    // The file is columns.qry at every call, so one test can use only one such query at a time.
    std::string QueryWithColumns(const std::vector<std::vector<std::string>>& columns,
                                 const std::string& table)
    {
        CQueryFileWriter writer(0);
        writer.AddTable(table.c_str());
        for (const auto& c : columns)
            writer.AddColumn(0, BYTE(c[1] == "1"), 100, 30, c[0].c_str(), c[0].c_str());
        const std::string path = directory.File("columns.qry");
        EXPECT_TRUE(writer.Write(path.c_str()));
        return path;
    }

    // Declared before m_choice and so destroyed after it, since the choice is constructed with the
    // document.
    CPxQueueDoc document;
    std::unique_ptr<CColumnChoice> m_choice;
};

TEST_F(ColumnChoiceTest, TheTableFieldsGetTheDescriptorDefaults)
{
    const CColumnChoice& choice = Choice(SendQuery({}));
    struct CCase {
        const char* name;
        BYTE type;
        DWORD textLength;
        const char* caption;
    };
    const CCase cases[] = {
        {"SUBJECT", CQueryColumn::TYPE_TEXT, 30, "Subject"},
        {"PRI_DEST", CQueryColumn::TYPE_TEXT, 30, "Fax Number"},  // 20 raised to 30
        {"STATUS", CQueryColumn::TYPE_NUMBER, 30, "Status"},
        {"DEFERRED", CQueryColumn::TYPE_LOGICAL, 30, "Deferred"},
        {"SUB_DATE/TIME", CQueryColumn::TYPE_DATE, 40, "Submission Date/Time"},
        {"PLAIN_DATE", CQueryColumn::TYPE_DATE, 40, "PLAIN_DATE"},  // unknown: its own caption
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& chosen = choice.GetChosen();
        const auto& available = choice.GetAvailable();
        const CQueryColumn* column = nullptr;
        // A field may stand in either list: SUBJECT and PRI_DEST are chosen by the stored query,
        // STATUS is still available. Both are searched so that the cases need not say which.
        for (const auto* list : {&chosen, &available}) {
            for (const auto& candidate : *list) {
                if (std::string(candidate->GetName()) == c.name)
                    column = candidate.get();
            }
        }
        // Ends the test here when the field is in neither list, because the checks below
        // dereference the pointer.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->GetTypeCode(), c.type);
        EXPECT_EQ(column->GetTextLength(), c.textLength);
        EXPECT_EQ(column->GetWidth(), 120u);
        EXPECT_STREQ(column->GetCaption(), c.caption);
    }
}

TEST_F(ColumnChoiceTest, StoredShownColumnsAreChosenByTheirFieldNames)
{
    const std::string table = Table("send.dbf", {});
    const std::string path = QueryWithColumns({{"SUB_DATE", "1"},     // the merged field
                                               {"PLAIN_DATE", "1"},   // a date without a time
                                               {"MISSING", "1"},      // not in the table
                                               {"SUBJECT", "1"},
                                               {"PRIORITY", "0"}},    // hidden: stays available
                                              table);
    // MISSING is dropped without failing the load, and the other shown columns keep the order of
    // the file. Sorting goes by caption, not by name: PRI_DEST stands before N_PAGES because its
    // caption is "Fax Number". The 3 chosen and 9 available columns make up the 12 that the table
    // offers.
    const CColumnChoice& choice = Choice(path);
    EXPECT_EQ(Names(choice.GetChosen()), (Strings{"SUB_DATE/TIME", "PLAIN_DATE", "SUBJECT"}));
    // Available captions are sorted without regard to case; every field is in one list only.
    // The fax number has the contact column beside it.
    EXPECT_EQ(Names(choice.GetAvailable()),
              (Strings{"COMP_DATE/TIME", "Contact(PRI_DEST)", "DEFERRED", "PRI_DEST", "N_PAGES", "PRIORITY", "STATUS",
                       "UPDATED", "VIEWED"}));
}

TEST_F(ColumnChoiceTest, AddRemoveAndMovesKeepEachColumnInOneList)
{
    CColumnChoice& choice = Choice(SendQuery({}));
    // WriteQuery's columns: SUBJECT and PRI_DEST shown.
    ASSERT_EQ(Names(choice.GetChosen()), (Strings{"SUBJECT", "PRI_DEST"}));
    // The indices are looked up together before Add, which takes entries out of the available list
    // and so shifts those behind them.
    const std::vector<int> selected = {AvailableIndex("DEFERRED"), AvailableIndex("N_PAGES"),
                                       AvailableIndex("STATUS")};
    EXPECT_EQ(choice.Add(selected), 3u);
    // The one lowest in the available list lands first.
    EXPECT_EQ(Names(choice.GetChosen()),
              (Strings{"STATUS", "N_PAGES", "DEFERRED", "SUBJECT", "PRI_DEST"}));
    // The moves return the index where the column stands afterwards, for the selection to follow.
    // The first column cannot go up and the last of five cannot go down, so 0 and 4 come back
    // unchanged; only MoveDown(0) swaps STATUS and N_PAGES.
    EXPECT_EQ(choice.MoveUp(0), 0);
    EXPECT_EQ(choice.MoveDown(0), 1);
    EXPECT_EQ(choice.MoveDown(4), 4);
    EXPECT_EQ(Names(choice.GetChosen()),
              (Strings{"N_PAGES", "STATUS", "DEFERRED", "SUBJECT", "PRI_DEST"}));
    // Index 1 is STATUS after the swap. It returns to its sorted place between PRIORITY and
    // SUB_DATE/TIME, not to the end.
    choice.Remove(1);
    EXPECT_EQ(Names(choice.GetAvailable()),
              (Strings{"COMP_DATE/TIME", "Contact(PRI_DEST)", "PLAIN_DATE", "PRIORITY", "STATUS",
                       "SUB_DATE/TIME", "UPDATED", "VIEWED"}));
    size_t total = choice.GetAvailable().size() + choice.GetChosen().size();
    EXPECT_EQ(total, 12u);
}

TEST_F(ColumnChoiceTest, UpAndDownFollowTheSelection)
{
    CColumnChoice& choice = Choice(SendQuery({}));
    struct CCase {
        int selection;
        BOOL up;
        BOOL down;
    };
    // With two chosen columns the first can only go down and the second only up; -1 stands for no
    // selection and allows neither.
    for (const CCase& c : {CCase{-1, FALSE, FALSE}, CCase{0, FALSE, TRUE}, CCase{1, TRUE, FALSE}}) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(choice.CanMoveUp(c.selection), c.up);
        EXPECT_EQ(choice.CanMoveDown(c.selection), c.down);
    }
    choice.Remove(1);
    EXPECT_FALSE(choice.CanMoveUp(0));
    EXPECT_FALSE(choice.CanMoveDown(0));
}

TEST_F(ColumnChoiceTest, ApplyAppendsTheRequiredColumnsHidden)
{
    struct CCase {
        DWORD fileType;
        Strings shown;
        std::vector<CStored> expected;
    };
    // The shown columns come first in their chosen order, then the number of a contact column if
    // it is not shown, then the required columns of the file type in a fixed order.
    const CCase cases[] = {
        {0, {"SUBJECT"},
         {{"SUBJECT", TRUE, 120}, {"PRIORITY", FALSE, 120}, {"DEFERRED", FALSE, 120},
          {"COMP_DATE/TIME", FALSE, 120}, {"SUB_DATE/TIME", FALSE, 120}}},
        // A required column that is shown is stored once, as shown.
        {0, {"SUB_DATE/TIME", "SUBJECT"},
         {{"SUB_DATE/TIME", TRUE, 120}, {"SUBJECT", TRUE, 120}, {"PRIORITY", FALSE, 120},
          {"DEFERRED", FALSE, 120}, {"COMP_DATE/TIME", FALSE, 120}}},
        // A contact column carries its number along, hidden when it is not shown.
        {0, {"Contact(PRI_DEST)"},
         {{"Contact(PRI_DEST)", TRUE, 120}, {"PRI_DEST", FALSE, 120}, {"PRIORITY", FALSE, 120},
          {"DEFERRED", FALSE, 120}, {"COMP_DATE/TIME", FALSE, 120}, {"SUB_DATE/TIME", FALSE, 120}}},
        {0, {"PRI_DEST", "Contact(PRI_DEST)"},
         {{"PRI_DEST", TRUE, 120}, {"Contact(PRI_DEST)", TRUE, 120}, {"PRIORITY", FALSE, 120},
          {"DEFERRED", FALSE, 120}, {"COMP_DATE/TIME", FALSE, 120}, {"SUB_DATE/TIME", FALSE, 120}}},
        // The send table has no RECV_DATE/TIME: only VIEWED is carried along.
        {1, {"SUBJECT"}, {{"SUBJECT", TRUE, 120}, {"VIEWED", FALSE, 120}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.shown.size());
        CQueryFileWriter writer(c.fileType);
        writer.AddTable(Table("send.dbf", {}).c_str());
        // The 55 given to the writer is in none of the expected rows: Apply stores 120, the width
        // that the descriptors get from the table fields.
        for (const std::string& name : c.shown)
            writer.AddColumn(0, 1, 55, 30, name.c_str(), name.c_str());
        const std::string path = directory.File("apply.qry");
        ASSERT_TRUE(writer.Write(path.c_str()));
        CColumnChoice& choice = Choice(path);
        ASSERT_TRUE(choice.Apply());
        EXPECT_EQ(StoredColumns(path), c.expected);
        files.clear();
        paths.clear();
    }
}

TEST_F(ColumnChoiceTest, OnlyTheQueryTheListShowsTakesTheListsWidths)
{
    CFakeList list;
    document.SetListView(&list);
    const std::string shown = WriteQuery("shown.qry", 0, {Table("send.dbf", {})});
    const std::string other = WriteQuery("other.qry", 0, {Table("send.dbf", {})});
    ASSERT_TRUE(document.RunQuery(Definition(shown), FALSE, TRUE, TRUE, TRUE));
    // Widths are matched by position, so the headers must be these two before 333 can mean Subject
    // and 44 Fax Number.
    ASSERT_EQ(list.headers, (Strings{"Subject", "Fax Number"}));
    list.widths = {333, 44};

    // This query has the same table and columns as the shown one, yet it keeps 120 because the
    // document is showing another file.
    ASSERT_TRUE(Choice(other).Apply());
    EXPECT_EQ(StoredColumns(other)[0], (CStored{"SUBJECT", TRUE, 120}));
    ASSERT_TRUE(Choice(shown).Apply());
    EXPECT_EQ(StoredColumns(shown)[0], (CStored{"SUBJECT", TRUE, 333}));
    EXPECT_EQ(StoredColumns(shown)[1], (CStored{"PRI_DEST", TRUE, 44}));
    // The list is a local while the document belongs to the fixture and outlives it, so the
    // pointer is taken back first.
    document.SetListView(nullptr);
}

TEST_F(ColumnChoiceTest, AFailedWriteFailsTheApplyAndKeepsTheLists)
{
    const std::string path = SendQuery({});
    const std::string before = ReadWholeFile(path);
    CColumnChoice& choice = Choice(path);
    // Static, so that the lambda below can read it without a capture.
    static std::string target;
    target = QueryFile(path).GetNativePath();
    Platform::SetWriteFaultHook([](const std::string& native, uint64_t, DWORD) -> DWORD {
        return native == target ? ERROR_DISK_FULL : 0;
    });
    const BOOL applied = choice.Apply();
    // Removed before the second Apply below, which has to be able to write.
    Platform::SetWriteFaultHook(nullptr);
    EXPECT_FALSE(applied);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(Names(choice.GetChosen()), (Strings{"SUBJECT", "PRI_DEST"}));
    EXPECT_EQ(choice.GetAvailable().size(), 10u);
    ASSERT_TRUE(choice.Apply());
    // The retry works from the untouched lists: two shown columns and the four required hidden
    // ones make 6.
    EXPECT_EQ(StoredColumns(path).size(), 6u);
}

TEST_F(ColumnChoiceTest, AQueryWhoseTableCannotBeOpenedKeepsItsColumns)
{
    const std::string path = WriteQuery("lost.qry", 0, {directory.File("missing.dbf")});
    const std::string before = ReadWholeFile(path);
    CColumnChoice& choice = Choice(path);
    EXPECT_FALSE(choice.HasTableFields());
    EXPECT_EQ(Names(choice.GetChosen()), (Strings{"SUBJECT", "PRI_DEST"}));
    // Apply succeeds without writing: not even the required hidden columns are appended when there
    // are no table fields to take them from.
    ASSERT_TRUE(choice.Apply());
    EXPECT_EQ(ReadWholeFile(path), before);
}

}  // namespace
