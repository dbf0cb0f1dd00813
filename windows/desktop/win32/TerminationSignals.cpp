// Windows: the console's control events (Ctrl+C, Ctrl+Break, the console closed, the user logging
// off, the system shutting down) end the program as File, Exit does. The handler runs on a
// thread of the system's: it only asks the event loop to quit. For the last three the system
// ends the process when the handler returns, so the handler waits, for a bounded time, until the
// program has closed its window and kept its placement. A window program without a console gets
// the session's end as WM_ENDSESSION instead, which Qt turns into aboutToQuit (the application
// keeps the window's layout then).
#include "windows/desktop/TerminationSignals.h"

#include "platform/win32/Win32Api.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Set when the program is done (the object that installed the handler goes), so that a handler
// waiting for it returns; kept open to the process's end, since that handler may still hold it.
// One per process.
HANDLE g_done = nullptr;

// The system gives a handler of these events five seconds before it ends the process.
constexpr WIN32_DWORD kWaitForExit = 4500;

BOOL WINAPI OnConsoleControl(WIN32_DWORD event)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return FALSE;
    QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_done, kWaitForExit);
    return TRUE;
}

}  // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent) {}

CTerminationSignals::~CTerminationSignals()
{
    if (!g_done)
        return;
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    SetEvent(g_done);
}

BOOL CTerminationSignals::Install()
{
    if (g_done)
        return FALSE;
    g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_done)
        return FALSE;
    // A program started with Ctrl+C ignored (as a child of CREATE_NEW_PROCESS_GROUP) takes it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    if (!SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
        CloseHandle(g_done);
        g_done = nullptr;
        return FALSE;
    }
    return TRUE;
}
