#include "windows/frame/ApplicationCommands.h"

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
#include "windows/frame/CommandState.h"

CApplicationCommands::CApplicationCommands(std::string helpFile) : m_helpFile(std::move(helpFile))
{
}

CApplicationCommands::~CApplicationCommands() = default;

QPrinter& CApplicationCommands::GetPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

BOOL CApplicationCommands::OnUpdateCommand(UINT id, CCommandState& state)
{
    switch (id) {
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
    case ID_FILE_PRINT_SETUP:
    case ID_HELP_FINDER:
    case ID_HELP:
    case ID_CONTEXT_HELP:
        state.Enable(TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CApplicationCommands::OnCommand(UINT id)
{
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        return TRUE;
    case ID_APP_EXIT:
        if (m_mainWindow)
            m_mainWindow->close();
        return TRUE;
    case ID_FILE_PRINT_SETUP:
        OnFilePrintSetup();
        return TRUE;
    case ID_HELP_FINDER:
    case ID_HELP:
        OnHelp();
        return TRUE;
    case ID_CONTEXT_HELP:
        QWhatsThis::enterWhatsThisMode();
        return TRUE;
    default:
        return FALSE;
    }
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
    if (Platform::CheckDocumentFile(m_helpFile.c_str()) &&
        Platform::ShellExecuteDocument(Platform::ShellVerb::Open, m_helpFile.c_str()) >
            kLastFailure)
        return;
    const std::string text = "Unable to open the help file - " + m_helpFile;
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK);
}
