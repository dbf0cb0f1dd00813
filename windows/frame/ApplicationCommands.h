// The commands that the application object handles, last in the routing: About, Exit, Print
// Setup and the help commands. The help file is the program's file name with the extension
// ".HLP", beside the program; it is handed to the desktop like a document.
#pragma once

#include <memory>
#include <string>

#include "platform/Types.h"
#include "windows/frame/CommandTarget.h"

class QPrinter;
class QWidget;

class CApplicationCommands : public CCommandTarget {
public:
    explicit CApplicationCommands(std::string helpFile);
    ~CApplicationCommands() override;

    // The main window: Exit closes it, dialogs belong to it.
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    // The printer that Print Setup sets up, for the print commands.
    QPrinter& GetPrinter();
    const std::string& GetHelpFile() const { return m_helpFile; }

    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, CCommandState& state) override;

private:
    void OnAppAbout();
    void OnFilePrintSetup();
    void OnHelp();

    std::string m_helpFile;
    QWidget* m_mainWindow = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
