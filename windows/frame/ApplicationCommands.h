// The commands that the application object handles, last in the routing: About, Exit, Print
// Setup and the help commands, each an action of its own. The help file is the program's file
// name with the extension ".HLP", beside the program; it is handed to the desktop like a
// document.
#pragma once

#include <memory>
#include <string>

#include <QList>
#include <QObject>

#include "platform/Types.h"

class QAction;
class QPrinter;
class QWidget;

class CApplicationCommands : public QObject {
    Q_OBJECT

public:
    explicit CApplicationCommands(std::string helpFile);
    ~CApplicationCommands() override;

    // The main window: Exit closes it, dialogs belong to it.
    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    // The printer that Print Setup sets up, for the print commands.
    QPrinter& GetPrinter();
    const std::string& GetHelpFile() const { return m_helpFile; }

    // The actions of the commands, always enabled; each carries its id. They are made at the
    // first call, which needs the application object.
    const QList<QAction*>& GetActions();
    QAction* FindAction(UINT id);

private slots:
    void OnAppAbout();
    void OnAppExit();
    void OnFilePrintSetup();
    void OnHelp();
    void OnContextHelp();

private:
    template <typename Slot>
    void AddAction(UINT id, const char* text, Slot slot);

    std::string m_helpFile;
    QWidget* m_mainWindow = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QList<QAction*> m_actions;
};
