// A query file the user may only read: it is listed and runs, but is never written, and its
// rename is refused. The check runs in a child process as a user without write access (root
// may write anything, so a root test run lets the child become nobody first).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "resources/ResourceIds.h"
#include "tests/query/RecordSetFixture.h"
#include "tests/windows/WindowFixture.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/SplashWnd.h"

namespace {

constexpr uid_t kNobody = 65534;

int Fail(const char* what)
{
    fprintf(stderr, "read-only query child: %s\n", what);
    return 1;
}

QTreeWidgetItem* FindLabel(const QTreeWidget& tree, const char* label)
{
    return tree.findItems(QString::fromUtf8(label), Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

}  // namespace

// args: queries directory, settings file, the read-only query's name, another query's name.
ORVANE_CHILD(TreeReadOnlyQuery)
{
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
        return Fail("cannot become nobody");
    TestApplication();
    RecordOwnModule(&GetOrvaneModule());
    Platform::CRecordingUserInterface ui;
    Platform::SetUserInterface(&ui);
    const std::string queries = args.at(0);
    const std::string readOnlyPath = queries + "/" + args.at(2);
    const std::string before = ReadWholeFile(readOnlyPath);
    int status = 0;
    {
        CPxQueueDoc document;
        CMainFrame frame(document, CSettingsFile(args.at(1).c_str()), queries.c_str(), nullptr);
        if (!frame.Create())
            return Fail("no frame");
        CSplashWnd::HideSplash();
        CPxQueueTreeView& tree = *frame.GetTreeView();
        QTreeWidgetItem* item = FindLabel(tree, args.at(2).c_str());
        CPxQueueTreeView::CQueryFile* file = tree.GetQueryFile(item);
        if (!file || !file->readOnly)
            status = Fail("the query file is not open read-only");
        tree.setCurrentItem(item);
        if (frame.GetListView()->GetItemCount() != 2)
            status = Fail("the read-only query did not run");
        if (tree.RenameItem(item, QStringLiteral("Renamed")) || ui.messages.empty() ||
            ui.messages.back() != "The query cannot be renamed. The query file is read-only.")
            status = Fail("the rename was not refused with its message");
        // Leaving the query would store the list's widths: a read-only file keeps its own.
        frame.GetListView()->setColumnWidth(0, 333);
        tree.setCurrentItem(FindLabel(tree, args.at(3).c_str()));
        if (ReadWholeFile(readOnlyPath) != before)
            status = Fail("the read-only query file changed");
    }
    Platform::SetUserInterface(nullptr);
    return status;
}

class TreeReadOnlyTest : public CWindowTest {};

TEST_F(TreeReadOnlyTest, QueryFileTheUserMayOnlyReadRunsButIsNeverWritten)
{
    const std::string table = dir.File("sendlog.dbf");
    WriteSendTable(table, {{.subDate = "20261201", .subject = "one"},
                           {.subDate = "20261202", .subject = "two"}});
    for (const char* name : {"Locked", "Open"}) {
        CQueryFileWriter writer(0);
        writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        ASSERT_TRUE(writer.Write(QueryPath(name).c_str()));
    }
    // Readable by everyone, writable by nobody; the settings go where the child may write.
    const std::string settings = dir.File("settings");
    ASSERT_TRUE(Platform::CreateDirectory(settings.c_str()));
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(QueriesDirectory().c_str(), 0755), 0);
    ASSERT_EQ(chmod(settings.c_str(), 0777), 0);
    ASSERT_EQ(chmod(table.c_str(), 0644), 0);
    ASSERT_EQ(chmod(QueryPath("Locked").c_str(), 0444), 0);
    ASSERT_EQ(chmod(QueryPath("Open").c_str(), 0666), 0);

    const pid_t child = SpawnChild("TreeReadOnlyQuery", {QueriesDirectory(), settings + "/Orvane.ini",
                                                         "Locked", "Open"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_EQ(access(QueryPath("Renamed").c_str(), F_OK), -1);
}
