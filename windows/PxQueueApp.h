// The application object: owns the QApplication, the settings file beside the program, the
// user-interface service, the document and the main window, and the commands that no window
// takes (About, Exit, Print Setup, Help).
#pragma once

#include <memory>

#include <QApplication>

#include "platform/Types.h"
#include "storage/SettingsFile.h"
#include "windows/ApplicationCommands.h"
#include "windows/QtUserInterface.h"

class CMainFrame;
class CPromptDialogPrompter;
class CPxQueueDoc;

class CPxQueueApp {
public:
    CPxQueueApp(int& argc, char** argv);
    ~CPxQueueApp();
    CPxQueueApp(const CPxQueueApp&) = delete;
    CPxQueueApp& operator=(const CPxQueueApp&) = delete;

    // Start-up: the document, the main window with its views and splash, the stored placement.
    // FALSE when start-up fails; the program then ends.
    BOOL InitInstance();
    // The event loop; its exit code.
    int Run();
    // Closes what start-up opened; returns the program's exit status.
    int ExitInstance(int status);

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    const CSettingsFile& GetSettings() const { return m_settings; }
    CApplicationCommands& GetCommands() { return *m_commands; }

private:

    QApplication m_application;
    CSettingsFile m_settings;
    CQtUserInterface m_userInterface;
    std::unique_ptr<CPxQueueDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CPromptDialogPrompter> m_prompter;  // the record set's, over the frame
    std::unique_ptr<CApplicationCommands> m_commands;
};
