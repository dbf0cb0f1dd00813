// Live refresh and the notification of received faxes with real processes: the fax server
// simulator (faxsim) logs faxes into the shown query's tables, or receives them into the receive
// log of an incoming query while an outgoing one is shown, and a private session bus carries the
// notification to a stand-in notification service running in a process of its own. Without a
// service on the bus, or without a bus, the notification goes to the status bar.
#include <QApplication>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLabel>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <sstream>
#include <tuple>

#if defined(ORVANE_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#endif

#include "platform/FileHandle.h"
#include "query/QueryDefinition.h"
#include "resources/ResourceIds.h"
#include "storage/DbfTable.h"
#include "tests/windows/WindowFixture.h"
#include "tools/DbfWriter.h"
#include "tools/QueueLayout.h"
#include "tools/RecordFiller.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/desktop/NotificationChannel.h"
#include "windows/desktop/ReceivedFaxWatch.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/frame/SplashWnd.h"

extern char** environ;

namespace {

constexpr char kNotificationsService[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";

// A share as the fax server keeps it: the pending queue with requests (subjects "Request 1"...),
// the send log with earlier faxes ("Earlier 1"...), and an empty receive log.
void MakeShare(const std::string& share, int requests, int earlier)
{
    ASSERT_TRUE(Platform::CreateDirectory(share.c_str()));
    const CQueueLayout layout(CQueueLayout::Kind::Send);
    for (const auto& [name, count, subject] :
         {std::tuple<const char*, int, const char*>{"pending.dbf", requests, "Request "}, {"sendlog.dbf", earlier, "Earlier "}}) {
        CDbfWriter writer;
        layout.AddFields(writer);
        ASSERT_TRUE(writer.Create((share + "/" + name).c_str()));
        for (int k = 1; k <= count; ++k) {
            CQueueValues values = {{"SUBJECT", subject + std::to_string(k)}, {"PRI_DEST", "+49 69 100" + std::to_string(k)},
                                   {"PRIORITY", "R"}, {"STATUS", "0"}, {"SUB_DATE", "20261201"},
                                   {"SUB_TIME", "09" + std::to_string(10 + k) + "00"}, {"USER_ID", "TEST"}};
            if (std::string(name) == "sendlog.dbf")
                values.insert({{"COMP_DATE", "20261201"}, {"COMP_TIME", "095900"}});
            ASSERT_TRUE(writer.AddRecord(layout.OrderValues(values)));
        }
        ASSERT_TRUE(writer.Close());
    }
    ASSERT_TRUE(CQueueLayout(CQueueLayout::Kind::Receive).CreateTable((share + "/recvlog.dbf").c_str()));
}

void WriteSendQuery(const std::string& path, const std::string& share)
{
    CQueryFileWriter writer(0);
    writer.AddTable((share + "/sendlog.dbf").c_str());
    writer.AddColumn(0, 1, 100, 20, "SUBJECT", "Subject");
    writer.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submitted");
    ASSERT_TRUE(writer.Write(path.c_str()));
}

void WriteReceiveQuery(const std::string& path, const std::string& share)
{
    CQueryFileWriter writer(1);
    writer.AddTable((share + "/recvlog.dbf").c_str());
    writer.AddColumn(0, 1, 100, 20, "RECV_CSID", "From");
    writer.AddColumn(3, 1, 140, 40, "RECV_DATE/TIME", "Received");
    ASSERT_TRUE(writer.Write(path.c_str()));
}

// faxsim over share with its options; its exit status, its output into output.
int RunFaxServer(const std::string& share, const std::vector<std::string>& options, std::string& output)
{
    std::vector<std::string> argv = {ORVANE_BIN_DIR "/faxsim", share, "--seed", "5"};
    argv.insert(argv.end(), options.begin(), options.end());
    return RunProgram(argv, nullptr, &output, &output);
}

std::string MessageText(const CMainFrame& frame)
{
    const QLabel* pane = FindControl<QLabel>(&frame, ID_SEPARATOR);
    return pane ? pane->text().toStdString() : "";
}

class LiveRefreshFaxServerTest : public CWindowTest {
protected:
    CQueueListModel& Model() { return frame->GetListView()->GetModel(); }
    std::string SubjectOf(int row) { return Model().data(Model().index(row, 0)).toString().toStdString(); }
    int RowOf(const std::string& subject)
    {
        for (int row = 0; row < Model().rowCount(); ++row) {
            if (SubjectOf(row) == subject)
                return row;
        }
        return -1;
    }

    CApplicationCommands commands{dir.File("Orvane.HLP")};
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<Platform::CFileHandle> file;
};

TEST_F(LiveRefreshFaxServerTest, FaxesTheServerLogsAppearAndTheSelectedRecordStaysSelected)
{
    const std::string share = dir.File("share");
    MakeShare(share, 3, 3);
    WriteSendQuery(QueryPath("Sent"), share);
    if (HasFatalFailure())
        return;
    frame = std::make_unique<CMainFrame>(document, Settings(), QueriesDirectory().c_str(), &commands);
    ASSERT_TRUE(frame->Create());
    CSplashWnd::HideSplash();
    frame->resize(700, 400);
    frame->show();
    file = std::make_unique<Platform::CFileHandle>();
    ASSERT_TRUE(file->Open(QueryPath("Sent").c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                           Platform::Disposition::OpenExisting));
    ASSERT_TRUE(document.RunQuery(new CQueryDefinition(file.get()), TRUE, TRUE, TRUE, TRUE));
    WaitForLoad();
    ASSERT_EQ(Model().rowCount(), 3);
    CLiveRefresh& live = *frame->GetLiveRefresh();
    live.SetEnabled(TRUE);
    EXPECT_FALSE(live.Check());
    WaitForLoad();
    const int selected = RowOf("Earlier 2");
    ASSERT_GE(selected, 0);
    frame->GetListView()->selectionModel()->setCurrentIndex(
        Model().index(selected, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    std::string output;
    ASSERT_EQ(RunFaxServer(share, {"--operations", "3", "--pace", "0", "--receive", "0"}, output), 0) << output;
    EXPECT_TRUE(live.Check());
    WaitForLoad();
    std::vector<std::string> subjects;
    for (int row = 0; row < Model().rowCount(); ++row)
        subjects.push_back(SubjectOf(row));
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"Earlier 1", "Earlier 2", "Earlier 3", "Request 1", "Request 2",
                                                  "Request 3"}));
    const QModelIndexList rows = frame->GetListView()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(SubjectOf(rows.front().row()), "Earlier 2");
    EXPECT_EQ(SubjectOf(frame->GetListView()->currentIndex().row()), "Earlier 2");
    EXPECT_FALSE(live.Check());  // nothing new since
}

// The window, in the background behind another window and showing an outgoing query, while the
// fax server receives two faxes into the receive log of an incoming query of its tree, and then a
// test writer one more. args: the session bus address, a directory of its own, the file to write
// what it saw into: for each of the two looks the summary announced and the status bar's text, one
// to a line.
ORVANE_CHILD(ReceivedFaxWindow)
{
    if (args.size() != 3)
        return 2;
    setenv("DBUS_SESSION_BUS_ADDRESS", args[0].c_str(), 1);
    const std::string directory = args[1];
    const std::string share = directory + "/share";
    const std::string queries = directory + "/Queries";
    MakeShare(share, 0, 0);
    Platform::CreateDirectory(queries.c_str());
    WriteReceiveQuery(queries + "/Received", share);
    WriteSendQuery(queries + "/Sent", share);
    if (testing::Test::HasFatalFailure())
        return 3;

    // As TestApplication: without a display the offscreen platform, a runtime folder of this
    // user's, the offscreen platform's limits no fault.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = directory + "/runtime";
    if (mkdir(runtime.c_str(), 0700) != 0)
        return 5;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    TakeOverFatalWarnings();
    int argc = 1;
    char name[] = "orvane-tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    RecordOwnModule(&GetOrvaneModule());
    Platform::CRecordingUserInterface ui;
    Platform::SetUserInterface(&ui);
    std::ostringstream seen;
    {
        CPxQueueDoc document;
        CApplicationCommands commands(directory + "/Orvane.HLP");
        CMainFrame frame(document, CSettingsFile((directory + "/Orvane.ini").c_str()), queries.c_str(), &commands);
        if (!frame.Create())
            return 4;
        CSplashWnd::HideSplash();
        frame.show();
        // The user works in another window.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        Platform::CFileHandle file;
        if (!file.Open((queries + "/Sent").c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                       Platform::Disposition::OpenExisting) ||
            !document.RunQuery(new CQueryDefinition(&file), TRUE, TRUE, TRUE, TRUE))
            return 5;
        CReceivedFaxWatch& watch = *frame.GetReceivedFaxWatch();
        CNotificationChannel* channel = watch.GetNotifier().GetChannel();
        // One look, and the answer of the channel it went to (the status bar's without one).
        const auto look = [&] {
            QEventLoop loop;
            bool looked = false;
            bool answered = channel == nullptr;
            const auto done = [&] {
                if (looked && answered)
                    loop.quit();
            };
            QObject::connect(&watch, &CReceivedFaxWatch::Looked, &loop, [&](int count) {
                looked = true;
                answered = answered || count == 0;
                done();
            });
            if (channel) {
                for (auto signal : {&CNotificationChannel::Shown, &CNotificationChannel::Failed})
                    QObject::connect(channel, signal, &loop, [&] {
                        answered = true;
                        done();
                    });
            }
            if (!watch.Look())
                return false;
            if (!(looked && answered))
                loop.exec();
            return true;
        };
        if (!look())
            return 6;
        std::string output;
        if (RunFaxServer(share, {"--operations", "2", "--pace", "0", "--receive", "100"}, output) != 0) {
            fprintf(stderr, "%s", output.c_str());
            return 7;
        }
        if (!look())
            return 8;
        seen << watch.GetNotifier().GetSummary().toStdString() << "\n" << MessageText(frame) << "\n";
        // A station whose CSID reads as markup.
        CQueueTable log((share + "/recvlog.dbf").c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                        Platform::SHARE_READ_WRITE);
        SYSTEMTIME later = {};
        later.wYear = 2099;
        later.wMonth = 12;
        later.wDay = 31;
        CRecordFiller record(log);
        if (!log.Open() || !log.Blank() || !record.SetDateTime("RECV_DATE/TIME", later) ||
            !record.SetText("RECV_CSID", "<b>Fax & Co</b>") || !log.Append())
            return 9;
        log.Close();
        if (!look())
            return 10;
        seen << watch.GetNotifier().GetSummary().toStdString() << "\n" << MessageText(frame) << "\n";
    }
    Platform::SetUserInterface(nullptr);
    WriteWholeFile(args[2], seen.str());
    return 0;
}

#if defined(ORVANE_HAVE_DBUS)

// The notification service, recorded: Notify's application name, replaced id, summary and body,
// one to a line, appended to a file and answered with the id replaced or else 7; CloseNotification
// as "closed" and the id. It reads markup in bodies.
class CNotificationRecorder : public QDBusVirtualObject {
public:
    explicit CNotificationRecorder(std::string record) : m_record(std::move(record)) {}

    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QVariantList arguments = message.arguments();
        if (message.interface() != QLatin1String(kNotificationsService))
            return false;
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}));
            return true;
        }
        std::string text;
        if (message.member() == QLatin1String("Notify") && arguments.size() == 8) {
            const uint replaced = arguments[1].toUInt();
            for (const int index : {0, 1, 3, 4})
                text += arguments[index].toString().toStdString() + "\n";
            connection.send(message.createReply(QVariant::fromValue(replaced ? replaced : 7u)));
        } else if (message.member() == QLatin1String("CloseNotification") && arguments.size() == 1) {
            text = "closed " + arguments[0].toString().toStdString() + "\n";
            connection.send(message.createReply());
        } else {
            return false;
        }
        WriteWholeFile(m_record, ReadWholeFile(m_record) + text);
        return true;
    }

private:
    std::string m_record;
};

// The stand-in notification service. args: the bus address, the record file, the pipe end to
// write one byte into once the service's name is taken. Runs until it is ended.
ORVANE_CHILD(NotificationService)
{
    if (args.size() != 3)
        return 2;
    int argc = 1;
    char name[] = "orvane-notifications";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(args[0]), QStringLiteral("service"));
    CNotificationRecorder recorder(args[1]);
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(QLatin1String(kNotificationsPath), &recorder, QDBusConnection::SingleNode) ||
        !bus.registerService(QLatin1String(kNotificationsService)))
        return 3;
    const intptr_t ready = static_cast<intptr_t>(std::stoll(args[2]));
    WritePipeByte(ready, 'R');
    ClosePipeEnd(ready);
    return QCoreApplication::exec();
}

#endif

// A session bus of the test's own, from dbus-daemon with a configuration that activates no
// services, so that only what the test starts answers on it. Ended with the object.
class CPrivateBus {
public:
    explicit CPrivateBus(const std::string& directory)
    {
        const std::string config = directory + "/session.conf";
        WriteWholeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:dir=" + directory + "</listen>"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        int ends[2];
        if (pipe(ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        const std::string configOption = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configOption.c_str()),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address"), nullptr};
        if (posix_spawnp(&m_pid, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        // The address is printed once the bus listens.
        char byte;
        while (m_pid > 0 && read(ends[0], &byte, 1) == 1 && byte != '\n')
            m_address += byte;
        close(ends[0]);
    }
    ~CPrivateBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    // "" when the bus did not start.
    const std::string& GetAddress() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    return lines;
}

// The received-fax window in a child process; its lines.
std::vector<std::string> RunReceivedFaxWindow(const std::string& busAddress, const std::string& directory)
{
    const std::string seen = directory + "/seen.txt";
    const int status = WaitChild(SpawnChild("ReceivedFaxWindow", {busAddress, directory, seen}));
    EXPECT_EQ(status, 0);
    return status == 0 ? Lines(ReadWholeFile(seen)) : std::vector<std::string>();
}

TEST(ReceivedFaxNotification, ReceivedFaxesAreAnnouncedInOneNotificationOfTheDesktopsService)
{
#if !defined(ORVANE_HAVE_DBUS)
    GTEST_SKIP() << "the window is built without Qt D-Bus";
#else
    CTempDirectory temp;
    CPrivateBus bus(temp.Path());
    ASSERT_NE(bus.GetAddress(), "") << "dbus-daemon did not start";
    const std::string record = temp.File("notifications.txt");
    WriteWholeFile(record, "");
    CChildPipe ready;
    ASSERT_TRUE(MakeChildPipe(true, ready));
    const pid_t service = SpawnChild("NotificationService", {bus.GetAddress(), record, std::to_string(ready.childEnd)},
                                     {ready.childEnd});
    ClosePipeEnd(ready.childEnd);
    char byte = 0;
    const bool started = ReadPipeByte(ready.parentEnd, byte);
    ClosePipeEnd(ready.parentEnd);
    if (!started) {
        ADD_FAILURE() << "the notification service did not start: " << WaitChild(service);
        return;
    }

    const std::string window = temp.File("window");
    ASSERT_TRUE(Platform::CreateDirectory(window.c_str()));
    const std::vector<std::string> seen = RunReceivedFaxWindow(bus.GetAddress(), window);
    KillChild(service);
    WaitChild(service);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "2 new faxes received");
    EXPECT_EQ(seen[1].find("new fax"), std::string::npos) << seen[1];  // the service showed it
    EXPECT_EQ(seen[2], "3 new faxes received");
    EXPECT_EQ(seen[3].find("new fax"), std::string::npos) << seen[3];
    // One notification, replaced; the CSID as text, not markup.
    const std::vector<std::string> calls = Lines(ReadWholeFile(record));
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{kProgramTitle, "0", "2 new faxes received"}));
    EXPECT_NE(calls[3], "");
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.end()),
              (std::vector<std::string>{kProgramTitle, "7", "3 new faxes received", "&lt;b&gt;Fax &amp; Co&lt;/b&gt;"}));
#endif
}

TEST(ReceivedFaxNotification, WithoutANotificationServiceTheStatusBarSaysIt)
{
    CTempDirectory temp;
    CPrivateBus bus(temp.Path());
    ASSERT_NE(bus.GetAddress(), "") << "dbus-daemon did not start";
    // A bus nobody serves notifications on, and no bus at all (nothing listens at the address).
    const std::string none = "unix:path=" + temp.File("no-bus");
    for (const std::string& address : {bus.GetAddress(), none}) {
        SCOPED_TRACE(address);
        const std::string window = temp.File(address == none ? "without-bus" : "with-bus");
        ASSERT_TRUE(Platform::CreateDirectory(window.c_str()));
        const std::vector<std::string> seen = RunReceivedFaxWindow(address, window);
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0], "2 new faxes received");
        EXPECT_EQ(seen[1].rfind("2 new faxes received - ", 0), 0u) << seen[1];
        EXPECT_EQ(seen[2], "3 new faxes received");
        EXPECT_EQ(seen[3], "3 new faxes received - <b>Fax & Co</b>");
    }
}

}  // namespace
