// orvane-window-picture: a picture of the window without a display. Starts the main window on
// the offscreen platform with the queries beside the program, selects a query (by its path below
// the queries directory, "Outgoing/Pending"), and writes the window's picture as PNG. The
// settings beside the program are read, never written: placement and splitter width go to a
// scratch settings file.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "browser/PxQueueDoc.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "platform/StandardDescriptors.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "windows/frame/MainFrame.h"
#include "windows/list/PxQueueListView.h"
#include "windows/list/StuckRequests.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/QtUserInterface.h"
#include "windows/frame/SplashWnd.h"

namespace {

constexpr char kProgram[] = "orvane-window-picture";

// The window's service, except that nobody is there to answer a message box: it goes to
// standard error and is answered OK.
class CPictureUserInterface : public CQtUserInterface {
public:
    int MessageBox(const char* text, const char*, UINT type) override
    {
        fprintf(stderr, "%s: %s\n", kProgram, text ? text : "");
        return (type & 0x0F) == Platform::MB_YESNO ? Platform::IDYES : Platform::IDOK;
    }
    int MessageBoxWithDetail(const char* text, const char* detail, const char* caption, UINT type) override
    {
        const int answer = MessageBox(text, caption, type);
        if (detail && *detail)
            fprintf(stderr, "%s: (%s)\n", kProgram, detail);
        return answer;
    }
};

// The item whose labels from below the root, joined with "/", are path.
QTreeWidgetItem* FindQuery(CPxQueueTreeView& tree, const QString& path)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        QStringList labels;
        for (const QTreeWidgetItem* item = *it; item && item->parent(); item = item->parent())
            labels.prepend(item->text(0));
        if (labels.join(QLatin1Char('/')) == path)
            return *it;
    }
    return nullptr;
}

// The offscreen platform's remarks (no runtime directory, no window manager) are no news here.
void KeepSeriousMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// Runs the event loop until done holds, looking every few milliseconds: the window's layout,
// the query's load on the document's worker and the stuck requests' reading on a thread of
// their own all end in the loop. At least one turn of the loop is run.
void RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    loop.exec();
}

BOOL SelectQuery(CMainFrame& frame, const char* path, const std::string& directory)
{
    QTreeWidgetItem* item = FindQuery(*frame.GetTreeView(), QString::fromUtf8(path));
    if (!item) {
        fprintf(stderr, "%s: no query %s below %s/Queries\n", kProgram, path, directory.c_str());
        return FALSE;
    }
    frame.GetTreeView()->setCurrentItem(item);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::ProtectStandardDescriptors();
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        fprintf(stderr, "usage: %s OUTPUT.png [QUERY]\n"
                        "  QUERY: a query's path below the Queries directory, for example "
                        "\"Outgoing/Pending\"\n", kProgram);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(KeepSeriousMessages);
    QApplication application(argc, argv);
    RecordOwnModule(&GetOrvaneModule());
    const std::string directory = Platform::GetProgramDirectory();
    Platform::SetSettingsFilePath((directory + "/Orvane.ini").c_str());
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());

    const std::string scratch = Platform::GetTempDirectory() + "/orvane-window-picture-" +
                                std::to_string(getpid()) + ".ini";
    int status = 0;
    CPictureUserInterface userInterface;
    Platform::SetUserInterface(&userInterface);
    {
        CPxQueueDoc document;
        document.OnNewDocument();
        CMainFrame frame(document, CSettingsFile(scratch.c_str()),
                         (directory + "/Queries").c_str(), nullptr);
        userInterface.SetStatusSink([&frame](const QString& text) { frame.SetStatusText(text); });
        if (!frame.Create()) {
            fprintf(stderr, "%s: the main window cannot be made\n", kProgram);
            status = 1;
        } else {
            CSplashWnd::HideSplash();
            frame.resize(1100, 620);
            frame.show();
            RunUntil([] { return true; });
            if (argc == 3 && !SelectQuery(frame, argv[2], directory))
                status = 1;
        }
        // The picture shows the query loaded and its stuck requests read.
        RunUntil([&] {
            const CStuckRequests* stuck = frame.GetListView() ? frame.GetListView()->GetStuckRequests() : nullptr;
            return !document.IsLoading() && !(stuck && stuck->IsReading());
        });
        RunUntil([] { return true; });
        if (status == 0 && !frame.grab().save(QString::fromUtf8(argv[1]), "PNG")) {
            fprintf(stderr, "%s: cannot write %s\n", kProgram, argv[1]);
            status = 1;
        }
        userInterface.SetStatusSink(nullptr);
    }
    Platform::SetUserInterface(nullptr);
    Platform::DeleteFile(scratch.c_str());
    return status;
}
