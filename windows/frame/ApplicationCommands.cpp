/*
 * Makes the application's command actions and carries out each command in a slot. The action list
 * is built on first use, and lookups by id go through it, so they build it too. The printer is
 * likewise made when first asked for, then kept. Exit and the dialogs use the main window, which
 * is set separately and may still be null.
 */
#include "windows/frame/ApplicationCommands.h"

#include <QAction>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QWhatsThis>
#include <QWidget>

#include "platform/DocumentFile.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"
#include "windows/dialogs/AboutDialog.h"
#include "windows/frame/MenuBuilder.h"

CApplicationCommands::CApplicationCommands(std::string helpFile) : m_helpFile(std::move(helpFile))
{
}

// Defaulted here because the header only declares QPrinter, and unique_ptr needs the full type to
// delete it.
CApplicationCommands::~CApplicationCommands() = default;

const QList<QAction*>& CApplicationCommands::GetActions()
{
    // An empty list means the actions are not made yet; without this test a second call would add
    // all six again.
    if (!m_actions.isEmpty())
        return m_actions;
    AddAction(ID_APP_ABOUT, nullptr, &CApplicationCommands::OnAppAbout);
    AddAction(ID_APP_EXIT, nullptr, &CApplicationCommands::OnAppExit);
    AddAction(ID_FILE_PRINT_SETUP, nullptr, &CApplicationCommands::OnFilePrintSetup);
    AddAction(ID_HELP_FINDER, nullptr, &CApplicationCommands::OnHelp);
    AddAction(ID_HELP, "Help", &CApplicationCommands::OnHelp);
    AddAction(ID_CONTEXT_HELP, "Help", &CApplicationCommands::OnContextHelp);
    return m_actions;
}

template <typename Slot>
void CApplicationCommands::AddAction(UINT id, const char* text, Slot slot)
{
    QAction* action = CMenuBuilder::MakeCommandAction(id, this, text);
    connect(action, &QAction::triggered, this, slot);
    m_actions.append(action);
}

QAction* CApplicationCommands::FindAction(UINT id)
{
    for (QAction* action : GetActions()) {
        if (CMenuBuilder::GetCommandId(action) == id)
            return action;
    }
    return nullptr;
}

QPrinter& CApplicationCommands::GetPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

void CApplicationCommands::OnAppExit()
{
    // close() goes through the window's close event, which can refuse it.
    if (m_mainWindow)
        m_mainWindow->close();
}

void CApplicationCommands::OnContextHelp()
{
    QWhatsThis::enterWhatsThisMode();
}

void CApplicationCommands::OnAppAbout()
{
    CAboutDialog about(m_mainWindow);
    about.exec();
}

void CApplicationCommands::OnFilePrintSetup()
{
    QPageSetupDialog setup(&GetPrinter(), m_mainWindow);
    setup.exec();
}

void CApplicationCommands::OnHelp()
{
    // The help file is a document like a fax: the desktop opens it, and only when it is one.
    // The shell's results above 32 are successes.
    constexpr int kLastFailure = 32;
    // When the check fails, && skips the shell call and the message appears. A result of 32 still
    // counts as a failure, 33 as a success.
    if (Platform::CheckDocumentFile(m_helpFile.c_str()) &&
        Platform::ShellExecuteDocument(Platform::ShellVerb::Open, m_helpFile.c_str()) >
            kLastFailure)
        return;
    const std::string text = "Unable to open the help file - " + m_helpFile;
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK);
}
