// The record list's commands on real tables: the context menu's enabling over the whole
// selection, Display and Print through stub desktop programs (with the file rule that keeps
// programs, launchers, FIFOs and names outside the table's directory from them), Delete, Cancel
// (and what they say of a fax the server has taken and of a table another process has locked),
// the widths a refresh keeps, a re-run whose load fails, and the temporary files.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "platform/LastError.h"
#include "resources/ResourceIds.h"
#include "storage/DbfTable.h"
#include "windows/list/ContextMenu.h"
#include "platform/SystemMessages.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/windows/ListFixture.h"

namespace {

// Drives the record list as a user does, by running a query, selecting rows and giving a menu
// command, and then looks at what came of it. The results are read in three places: the messages
// and status texts that ui records, the calls the stub desktop programs record, and the fields
// read back from the table through a second table object. Answers to questions must be put in
// ui.answers before the command that asks. Rows are mostly looked up by their text in column 1,
// while StoredText takes the record number in the table.
const CTestRecord kPending = {{"PRI_DEST", "pending"}, {"SUB_DATE", "20261201"}, {"PRIORITY", "R"}, {"STATUS", "0"}};
// The fields tell the three apart: the pending fax has no COMP_DATE, this one has a COMP_DATE and
// STATUS 0, and the failed one has a COMP_DATE and another STATUS. The menu test expects Cancel
// for the first only, Delete for the other two and Resubmit for the failed one alone.
const CTestRecord kSent = {{"PRI_DEST", "sent"}, {"SUB_DATE", "20261202"}, {"COMP_DATE", "20261202"}, {"STATUS", "0"}};
const CTestRecord kFailed = {{"PRI_DEST", "failed"}, {"SUB_DATE", "20261203"}, {"COMP_DATE", "20261203"}, {"STATUS", "3070"}};

std::string StoredText(const std::string& table, long record, const char* field)
{
    // Opened with reading and writing shared, so that the field can be read while the list or
    // another program has the table open. Records count from 0.
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE);
    char text[256] = "";
    if (!reader.Open() || !reader.GoTo(record))
        return "<unreadable>";
    // The first byte of a DBF record is its deletion mark, a space while the record is live. The
    // bracketed results stand apart from the field texts these tests store.
    if (reader.GetRecordBuffer()[0] != ' ')
        return "<deleted>";
    reader.GetText(reader.FindField(field), text, 255);
    return text;
}

// Deletes a record and appends another fax into its slot, as another user's program does.
ORVANE_CHILD(ReplaceFax)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    // Result 1 means that the old fax could not be removed. Result 2, further down, means that the
    // new one was not appended or landed in another slot, in which case the calling test would
    // prove nothing.
    if (!table.Open() || !table.GoTo(std::stol(args[1])) || !table.Delete())
        return 1;
    table.Blank();
    table.SetText(table.FindField("PRI_DEST"), args[2].c_str());
    return table.Append() && table.GetCurrentRecord() == std::stol(args[1]) ? 0 : 2;
}

// Deletes a record, leaving its slot as a deleted record (it is not the last one).
ORVANE_CHILD(RemoveFax)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    return table.Open() && table.GoTo(std::stol(args[1])) && table.Delete() ? 0 : 1;
}

// Gives a record a completion date, as the fax server does when it has sent the fax.
ORVANE_CHILD(CompleteFax)
{
    CQueueTable table(args[0].c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    const SYSTEMTIME done = {2026, 12, 0, 4, 9, 30, 0, 0};
    return table.Open() && table.GoTo(std::stol(args[1])) &&
                   table.SetDate(table.FindField("COMP_DATE/TIME"), done) && table.Update()
               ? 0
               : 1;
}

// Holds the table's whole-file lock, as a writer does, until the parent lets go.
ORVANE_CHILD(ListHoldTable)
{
    CQueueTable table(args.at(2).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    return CChildHandshake::ReportAndWait(args, table.Open() && table.Lock());
}

class ListCommandTest : public CListTest {
protected:
    struct CEnabling {
        BOOL display, del, cancel, copySend, resubmit;
    };
    // Without a right-click there is no context row, so Properties is off.
    CEnabling Enabling()
    {
        const auto enabled = [this](UINT id) -> BOOL { return view->FindAction(id)->isEnabled(); };
        EXPECT_FALSE(enabled(ID_FAX_PROPERTIES));
        EXPECT_FALSE(enabled(ID_FAX_PRINT_PROPERTIES));
        EXPECT_EQ(enabled(ID_FAX_PRINT), enabled(ID_FAX_DISPLAY));
        return {enabled(ID_FAX_DISPLAY), enabled(ID_FAX_DELETE), enabled(ID_FAX_CANCEL),
                enabled(ID_FAX_COPY_SEND), enabled(ID_FAX_RESUBMIT)};
    }
    std::vector<int> Rows(const std::vector<std::string>& destinations)
    {
        std::vector<int> rows;
        for (const std::string& destination : destinations)
            rows.push_back(RowOf(1, destination));
        return rows;
    }
    // A received fax whose file is name in the receive log's directory with the given bytes.
    void ListReceived(const std::string& name, const std::string& bytes = "II*\0a fax")
    {
        WriteWholeFile(dir.File(name), bytes);
        Run(WriteReceiveQuery({{{"RECV_FILE", name}, {"RECV_DATE", "20261201"}, {"VIEWED", "F"}}}));
        Select({0});
    }
};

TEST_F(ListCommandTest, TheContextMenuIsJudgedOverTheWholeSelection)
{
    Run(WriteSendQuery({kPending, kSent, kFailed}));
    const struct {
        std::vector<std::string> selected;
        BOOL del, cancel, resubmit;
    } cases[] = {
        {{"pending"}, FALSE, TRUE, FALSE},
        {{"sent"}, TRUE, FALSE, FALSE},
        {{"failed"}, TRUE, FALSE, TRUE},
        // Resubmit takes failed faxes only, all of them.
        {{"sent", "failed"}, TRUE, FALSE, FALSE},
        // One fax the server may be sending keeps Delete off for all of them.
        {{"pending", "failed"}, FALSE, FALSE, FALSE},
    };
    // Display and Copy & Send stay on for each of these selections. For pending and failed
    // together, Delete is off because of the pending fax, and Cancel and Resubmit are off because
    // of the mixture.
    for (const auto& c : cases) {
        Select(Rows(c.selected));
        const CEnabling enabling = Enabling();
        EXPECT_TRUE(enabling.display) << c.selected[0];
        EXPECT_EQ(enabling.del, c.del) << c.selected[0] << c.selected.size();
        EXPECT_EQ(enabling.cancel, c.cancel) << c.selected[0] << c.selected.size();
        EXPECT_EQ(enabling.resubmit, c.resubmit) << c.selected[0] << c.selected.size();
        EXPECT_TRUE(enabling.copySend);
    }

    // Received faxes: Copy & Send for one of them only, never Resubmit.
    Run(WriteReceiveQuery({{{"RECV_FILE", "a.tif"}}, {{"RECV_FILE", "b.tif"}}}));
    // Copy & Send differs from sent faxes here: it is on for the single row 0 and off for rows 0
    // and 1 together.
    for (const std::vector<int>& rows : {std::vector<int>{0}, std::vector<int>{0, 1}}) {
        Select(rows);
        const CEnabling enabling = Enabling();
        EXPECT_TRUE(enabling.del);
        EXPECT_FALSE(enabling.cancel);
        EXPECT_EQ(enabling.copySend, rows.size() == 1);
        EXPECT_FALSE(enabling.resubmit);
    }
}

TEST_F(ListCommandTest, ARightClickOnARowShowsMenu130WithItsOwnActions)
{
    Run(WriteSendQuery({kPending, kSent}));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QRect rect = view->visualRect(Model().index(RowOf(1, "pending"), 0));
    std::vector<std::string> entries;
    bool deleteEnabled = true;
    auto* timer = new QTimer(view.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        for (QAction* action : menu->actions()) {
            entries.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
            if (action->objectName() == QString::number(ID_FAX_DELETE))
                deleteEnabled = action->isEnabled();
        }
        menu->close();
    });
    timer->start();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(entries, (std::vector<std::string>{"32774", "32782", "-", "32781", "32783", "-", "32778",
                                                 "32786", "-", "32775", "32790"}));
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(view->GetContextRow(), Model().GetRow(RowOf(1, "pending")));
}

#ifndef _WIN32
// Linux: the desktop's programs (xdg-open, lp) are stubs on PATH that record their arguments;
// Windows opens and prints through ShellExecuteEx, which the platform suite tests.
TEST_F(ListCommandTest, DisplayingAReceivedFaxOpensItAndMarksItRead)
{
    ListReceived("FAX0001.TIF");
    EXPECT_EQ(Icon(0), CQueueListModel::kIconUnread);
    view->FindAction(ID_FAX_DISPLAY)->trigger();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0];
    const std::string file = dir.File("FAX0001.TIF");
    EXPECT_EQ(stubs.CallsOf("xdg-open"), (std::vector<std::string>{file}));
    EXPECT_EQ(StoredText(recvLog, 0, "VIEWED"), "T");
    EXPECT_EQ(Icon(0), CQueueListModel::kIconRead);
    EXPECT_EQ(ui.waitDepth, 0);

    view->FindAction(ID_FAX_PRINT)->trigger();
    EXPECT_EQ(stubs.CallsOf("lp"), (std::vector<std::string>{"--|" + file}));
}

TEST_F(ListCommandTest, ShellFailuresAreShownWithTheirTextsAndLeaveTheFaxUnread)
{
    const struct {
        const char* stub;
        const char* value;
        const char* message;
    } cases[] = {
        {"default-app", "", "There is no application associated for that extension"},
        {"open-status", "2", "The specified file could not be found"},
        {"open-status", "4", "An error occured during display/print"},
    };
    for (const auto& c : cases) {
        CShellStubs local;
        local.Set(c.stub, c.value);
        ui.messages.clear();
        ListReceived("FAX0001.TIF");
        view->FindAction(ID_FAX_DISPLAY)->trigger();
        EXPECT_EQ(ui.messages, (std::vector<std::string>{c.message}));
        EXPECT_EQ(StoredText(recvLog, 0, "VIEWED"), "F");
        EXPECT_EQ(Icon(0), CQueueListModel::kIconUnread);
    }
}

TEST_F(ListCommandTest, ProgramsLaunchersFifosAndNamesOutsideTheDirectoryNeverReachTheDesktop)
{
    ASSERT_EQ(0, mkfifo(dir.File("pipe.tif").c_str(), 0644));
    CTempDirectory outside;
    WriteWholeFile(outside.File("secret.tif"), "II*\0");
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"tool.tif", std::string("\x7F" "ELF\x02\x01\x01", 7)},
        {"run.tif", "#!/bin/sh\necho hi\n"},
        {"open.desktop", "[Desktop Entry]\nExec=xterm\n"},
        {"pipe.tif", ""},
        {"../" + outside.Path().substr(outside.Path().rfind('/') + 1) + "/secret.tif", ""},
        {outside.File("secret.tif"), ""},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        if (!c.bytes.empty())
            WriteWholeFile(dir.File(c.name), c.bytes);
        Run(WriteReceiveQuery({{{"RECV_FILE", c.name}, {"VIEWED", "F"}}}));
        Select({0});
        view->FindAction(ID_FAX_DISPLAY)->trigger();
        view->FindAction(ID_FAX_PRINT)->trigger();
        ASSERT_EQ(ui.messages.size(), 2u) << c.name;
        EXPECT_EQ(ui.messages[0].rfind("Unable to locate - ", 0), 0u) << ui.messages[0];
        EXPECT_EQ(StoredText(recvLog, 0, "VIEWED"), "F");
    }
    EXPECT_TRUE(stubs.CallsOf("xdg-open").empty());
    EXPECT_TRUE(stubs.CallsOf("lp").empty());
}

TEST_F(ListCommandTest, DisplayOfAnOutgoingFaxWithoutFileOrWithItsSendFile)
{
    const std::string letterFile = dir.File("letter.pdf");
    WriteWholeFile(letterFile, "%PDF-1.4");
    Run(WriteSendQuery({{{"PRI_DEST", "none"}, {"SUB_DATE", "20261201"}},
                        {{"PRI_DEST", "letter"}, {"SUB_DATE", "20261202"}, {"SEND_FILE", letterFile}}}));
    Select({RowOf(1, "none")});
    view->FindAction(ID_FAX_DISPLAY)->trigger();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"No file to display."}));

    ui.messages.clear();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QPoint letter = view->visualRect(Model().index(RowOf(1, "letter"), 0)).center();
    // The item views take a double click as the second press of a click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, letter);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, letter);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(stubs.CallsOf("xdg-open"), (std::vector<std::string>{letterFile}));
    EXPECT_EQ(StoredText(sendLog, 1, "VIEWED"), "T");
}
#endif

TEST_F(ListCommandTest, DeleteTriesEverySelectedFaxOnceAndRemovesThoseItDeleted)
{
    Run(WriteSendQuery({{{"PRI_DEST", "one"}, {"SUB_DATE", "20261203"}, {"COMP_DATE", "20261203"}},
                        {{"PRI_DEST", "two"}, {"SUB_DATE", "20261202"}, {"COMP_DATE", "20261202"}},
                        {{"PRI_DEST", "three"}, {"SUB_DATE", "20261201"}, {"COMP_DATE", "20261201"}}}));
    Select({0, 1, 2});
    ui.answers = {Platform::IDNO};
    view->FindAction(ID_FAX_DELETE)->trigger();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Are you sure you want to delete 3 selected faxes."}));
    EXPECT_EQ(Model().rowCount(), 3);

    // The second fax's slot now holds another user's new fax.
    ASSERT_EQ(0, WaitChild(SpawnChild("ReplaceFax", {sendLog, "1", "someone else"})));
    ui.messages.clear();
    ui.answers = {Platform::IDYES};
    view->FindAction(ID_FAX_DELETE)->trigger();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Are you sure you want to delete 3 selected faxes.",
                                                     "Delete fax failed"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"two"}));
    EXPECT_EQ(StoredText(sendLog, 0, "PRI_DEST"), "<deleted>");
    EXPECT_EQ(StoredText(sendLog, 1, "PRI_DEST"), "someone else");
    EXPECT_EQ(StoredText(sendLog, 2, "PRI_DEST"), "<unreadable>");  // the last record is cut off
    EXPECT_EQ(ui.waitDepth, 0);
}

#ifndef _WIN32
// Linux: Enter's Display reaches the desktop's stub on PATH (Windows: ShellExecuteEx, tested in
// the platform suite).
// Delete is the menu's Delete, with its question and its enabling; Enter displays the current
// fax alone; Shift+F10 and the Menu key open the menu of the current row at that row, wherever
// the mouse is.
TEST_F(ListCommandTest, TheKeysDeleteDisplayAndOpenTheMenuOfTheCurrentRow)
{
    const std::string letterFile = dir.File("letter.pdf");
    WriteWholeFile(letterFile, "%PDF-1.4");
    Run(WriteSendQuery({{{"PRI_DEST", "one"}, {"SUB_DATE", "20261203"}, {"COMP_DATE", "20261203"}},
                        {{"PRI_DEST", "two"}, {"SUB_DATE", "20261202"}, {"COMP_DATE", "20261202"}},
                        {{"PRI_DEST", "letter"}, {"SUB_DATE", "20261204"}, {"COMP_DATE", "20261204"},
                         {"SEND_FILE", letterFile}},
                        kPending}));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    Select(Rows({"one", "two"}));
    ui.answers = {Platform::IDYES};
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Are you sure you want to delete 2 selected faxes."}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"letter", "pending"}));
    // A pending fax: the menu offers no Delete, nor does the key.
    ui.messages.clear();
    Select(Rows({"pending"}));
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(Model().rowCount(), 2);

    // Enter: the current fax, not the rest of the selection.
    view->selectionModel()->setCurrentIndex(Model().index(RowOf(1, "letter"), 0), QItemSelectionModel::NoUpdate);
    Select(Rows({"letter", "pending"}));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(stubs.CallsOf("xdg-open"), (std::vector<std::string>{letterFile}));
    EXPECT_EQ(view->GetContextRow(), Model().GetRow(RowOf(1, "letter")));
    EXPECT_TRUE(ui.messages.empty());

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}};
    for (const auto& key : keys) {
        const int current = RowOf(1, "pending");
        view->selectionModel()->setCurrentIndex(Model().index(current, 0), QItemSelectionModel::ClearAndSelect |
                                                                             QItemSelectionModel::Rows);
        const QRect row = view->visualRect(Model().index(current, 0));
        QString shown;
        QPoint at;
        bool deleteEnabled = true;
        CloseNextMenu([&](QMenu& menu) {
            shown = menu.objectName();
            at = view->viewport()->mapFromGlobal(menu.pos());
            for (QAction* action : menu.actions()) {
                if (action->objectName() == QString::number(ID_FAX_DELETE))
                    deleteEnabled = action->isEnabled();
            }
        });
        QTest::keyClick(view.get(), key.key, key.modifiers);
        EXPECT_EQ(shown, QString::number(IDR_FAX_CONTEXT)) << key.key;
        EXPECT_NEAR(at.y(), row.bottom(), 2) << key.key;
        EXPECT_TRUE(row.left() <= at.x() && at.x() <= row.right()) << key.key;
        EXPECT_FALSE(deleteEnabled);
        EXPECT_EQ(view->GetContextRow(), Model().GetRow(current));
    }
    // The platform's own keyboard menu event, the mouse far away, opens the same menu.
    QString shown;
    CloseNextMenu([&](QMenu& menu) { shown = menu.objectName(); });
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(790, 390), view->mapToGlobal(QPoint(790, 390)));
    QApplication::sendEvent(view.get(), &keyboard);
    EXPECT_EQ(shown, QString::number(IDR_FAX_CONTEXT));
}
#endif

TEST_F(ListCommandTest, CancelMarksThePendingFaxAndTheRefreshedListShowsIt)
{
    Run(WriteSendQuery({kPending, kSent}));
    const int shownWidth = 211;
    view->header()->resizeSection(0, shownWidth);
    Select({RowOf(1, "pending")});
    view->FindAction(ID_FAX_CANCEL)->trigger();
    EXPECT_EQ(StoredText(sendLog, 0, "PRIORITY"), "0");
    EXPECT_EQ(Text(RowOf(1, "pending"), 4), "Cancelled");
    // The refresh kept the columns and the width the user gave one.
    EXPECT_EQ(view->header()->sectionSize(0), shownWidth);
    EXPECT_EQ(ui.statusTexts.back(), "Query - " + files.back()->GetNativePath().substr(dir.Path().size() + 1) + " Refreshed");
}

TEST_F(ListCommandTest, CancelOfAFaxTheServerHasTakenSaysSoWritesNothingAndRefreshes)
{
    const struct {
        const char* name;
        const char* child;
        std::vector<std::string> args;
    } cases[] = {
        {"the slot holds nothing", "RemoveFax", {"0"}},
        {"the slot holds another fax", "ReplaceFax", {"0", "someone else"}},
        {"the fax is completed", "CompleteFax", {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run(WriteSendQuery({kPending, kSent}));
        Select({RowOf(1, "pending")});
        ASSERT_TRUE(Enabling().cancel);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), sendLog);
        ASSERT_EQ(0, WaitChild(SpawnChild(c.child, args)));
        const std::string before = ReadWholeFile(sendLog);
        ui.messages.clear();
        ui.statusTexts.clear();
        view->FindAction(ID_FAX_CANCEL)->trigger();
        EXPECT_EQ(ui.messages, (std::vector<std::string>{"The fax is no longer pending: the fax server has already taken it."}));
        EXPECT_EQ(ReadWholeFile(sendLog), before);
        // The list was read again: the stale row is gone, or shows what the slot holds now.
        ASSERT_FALSE(ui.statusTexts.empty());
        EXPECT_EQ(ui.statusTexts.back().rfind("Query - ", 0), 0u);
        EXPECT_NE(ui.statusTexts.back().find(" Refreshed"), std::string::npos);
        const int row = RowOf(1, "pending");
        EXPECT_TRUE(row < 0 || Text(row, 4) == "Sent") << Text(row, 4);
    }
}

TEST_F(ListCommandTest, AMenuOverARecordNowHoldingAnotherFaxGoesByTheListedFax)
{
    Run(WriteSendQuery({kPending, kSent}));
    // The pending fax's slot now holds a completed fax, the sent fax's slot a new request: the
    // menu goes by the faxes listed, whose commands then say what became of them.
    ASSERT_EQ(0, WaitChild(SpawnChild("ReplaceFax", {sendLog, "0", "someone else"})));
    ASSERT_EQ(0, WaitChild(SpawnChild("CompleteFax", {sendLog, "0"})));
    ASSERT_EQ(0, WaitChild(SpawnChild("ReplaceFax", {sendLog, "1", "another one"})));
    Select({RowOf(1, "pending")});
    CEnabling enabling = Enabling();
    EXPECT_FALSE(enabling.del);
    EXPECT_TRUE(enabling.cancel);
    Select({RowOf(1, "sent")});
    enabling = Enabling();
    EXPECT_TRUE(enabling.del);
    EXPECT_FALSE(enabling.cancel);
    ui.answers = {Platform::IDYES};
    view->FindAction(ID_FAX_DELETE)->trigger();
    EXPECT_EQ(ui.messages.back(), "Delete fax failed");
    EXPECT_EQ(StoredText(sendLog, 1, "PRI_DEST"), "another one");
}

TEST_F(ListCommandTest, WithTheSendLogLockedTheMenuGoesByTheListAndTheCommandsSaySo)
{
    if (!LocksStopOtherHandlesTransfers())
        GTEST_SKIP() << "a lock here does not stop another handle's reads";
    Run(WriteSendQuery({kPending, kSent}));
    const std::string why = "the queue table " + sendLog + " cannot be changed: " +
                            Platform::GetSystemMessageText(ERROR_LOCK_VIOLATION);
    const std::string before = ReadWholeFile(sendLog);
    CChildHandshake holder;
    ASSERT_TRUE(holder.Start("ListHoldTable", {sendLog}));

    Select({RowOf(1, "sent")});
    CEnabling enabling = Enabling();
    EXPECT_TRUE(enabling.del);
    EXPECT_FALSE(enabling.cancel);
    ui.answers = {Platform::IDYES};
    view->FindAction(ID_FAX_DELETE)->trigger();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Are you sure you want to delete 1 selected faxes.",
                                                     "Delete fax failed: " + why}));
    EXPECT_EQ(Model().rowCount(), 2);

    Select({RowOf(1, "pending")});
    enabling = Enabling();
    EXPECT_FALSE(enabling.del);
    EXPECT_TRUE(enabling.cancel);
    ui.messages.clear();
    view->FindAction(ID_FAX_CANCEL)->trigger();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Cancel fax failed: " + why}));
    // Display and Print say why they find no file; two faxes of the table, one message.
    Select({0, 1});
    ui.messages.clear();
    view->FindAction(ID_FAX_DISPLAY)->trigger();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"The fax cannot be displayed: the queue table " + sendLog +
                                                     " cannot be opened: " +
                                                     Platform::GetSystemMessageText(ERROR_LOCK_VIOLATION)}));
#ifndef _WIN32
    EXPECT_TRUE(stubs.CallsOf("xdg-open").empty());
#endif
    EXPECT_EQ(holder.Finish(), 0);
    Select({RowOf(1, "pending")});
    EXPECT_EQ(ReadWholeFile(sendLog), before);

    // The lock gone, Cancel does its work.
    ui.messages.clear();
    view->FindAction(ID_FAX_CANCEL)->trigger();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(StoredText(sendLog, 0, "PRIORITY"), "0");
}

TEST_F(ListCommandTest, AQueryCommandWhoseLoadFailsLeavesAnEmptyListThatPaints)
{
    Run(WriteSendQuery({kPending, kSent, kFailed}));
    // Paints the filled list first, so the last paint of this test comes from a view that has
    // already drawn rows.
    view->grab();
    ASSERT_TRUE(Platform::DeleteFile(sendLog.c_str()));
    // Running the query still reports success though its table is gone; the failed load shows only
    // in the empty model and in HasResult.
    ASSERT_TRUE(document.RunQuery(new CQueryDefinition(files.back().get()), FALSE, FALSE, TRUE, TRUE));
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_FALSE(view->HasResult());
    EXPECT_FALSE(view->grab().isNull());
}

TEST_F(ListCommandTest, TemporaryFilesGoWithTheList)
{
    const std::string extract = dir.File("Px000001.dbf");
    WriteWholeFile(extract, "extract");
    view->AddTemporaryFile(extract);
    // Destroying the view is what removes the file it was told of. The document must also let go
    // of the view, or its pointer would lead to a destroyed object.
    view.reset();
    EXPECT_FALSE(Platform::IsRegularFile(extract.c_str()));
    EXPECT_EQ(document.GetListView(), nullptr);
}

}  // namespace
