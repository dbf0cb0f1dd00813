// The application object: owns the QApplication, the settings file beside the program, the
// user-interface service, the document and the main window, and handles the commands that no
// window takes (About, Exit, Print Setup, Help).
#pragma once

#include <memory>

#include <QApplication>

#include "platform/Types.h"
#include "storage/SettingsFile.h"
#include "windows/CommandTarget.h"
#include "windows/QtUserInterface.h"

class CMainFrame;
class CPxQueueDoc;
class QPrinter;

class CPxQueueApp : public CCommandTarget {
public:
    CPxQueueApp(int& argc, char** argv);
    ~CPxQueueApp() override;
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
    // The printer that Print Setup chose, for the print commands.
    QPrinter& GetPrinter();

    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, CCommandState& state) override;

private:
    void OnAppAbout();
    void OnFilePrintSetup();

    QApplication m_application;
    CSettingsFile m_settings;
    CQtUserInterface m_userInterface;
    std::unique_ptr<CPxQueueDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<QPrinter> m_printer;
};
