// The application object: owns the QApplication, the settings file beside the program, the
// user-interface service, the report engine, the document and the main window, and the commands
// that no window takes (About, Exit, Print Setup, Help).
#pragma once

#include <memory>

#include <QApplication>

#include "platform/Types.h"
#include "reportengine/QtReportRenderer.h"
#include "reportengine/ReportEngine.h"
#include "storage/SettingsFile.h"
#include "windows/frame/ApplicationCommands.h"
#include "storage/ProgramFolders.h"
#include "windows/frame/QtUserInterface.h"

class CMainFrame;
class CPromptDialogPrompter;
class CPxQueueDoc;
class CTerminationSignals;

class CPxQueueApp {
public:
    CPxQueueApp(int& argc, char** argv);
    ~CPxQueueApp();
    CPxQueueApp(const CPxQueueApp&) = delete;
    CPxQueueApp& operator=(const CPxQueueApp&) = delete;

    // Start-up: the document, the main window with its views and splash, the stored placement,
    // the report engine. FALSE when start-up fails (the report engine cannot be opened: said on
    // standard error); the program then ends.
    BOOL InitInstance();
    // The event loop; its exit code. SIGTERM, SIGINT and SIGHUP (on Windows the console's
    // control events) end it as File, Exit does. The window's layout is kept when the application
    // is about to quit: on Windows the session's end gives nothing more (WM_ENDSESSION, after which
    // the system ends the process).
    int Run();
    // Closes what start-up opened, the report engine last; returns the program's exit status.
    int ExitInstance(int status);

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    const CSettingsFile& GetSettings() const { return m_settings; }
    CApplicationCommands& GetCommands() { return *m_commands; }

private:

    QApplication m_application;
    // Made by Run; goes after ExitInstance has closed the window, so that an end of the session
    // that waits for the program's end is told only then.
    std::unique_ptr<CTerminationSignals> m_termination;
    CSettingsFile m_settings;
    CQtUserInterface m_userInterface;
    // Before the document and the frame: jobs and previews go before the engine and renderer.
    CReportEngine m_reportEngine;
    CQtReportRenderer m_reportRenderer;
    std::unique_ptr<CPxQueueDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CPromptDialogPrompter> m_prompter;  // the record set's, over the frame
    std::unique_ptr<CApplicationCommands> m_commands;
    // Settings, queries and help: beside the program, or in the user's XDG folders when installed.
    CProgramFolders m_folders;
};
