#include "windows/PxQueueApp.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QWhatsThis>

#include "browser/PxQueueDoc.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"
#include "storage/OwnModule.h"
#include "windows/AboutDialog.h"
#include "windows/CommandState.h"
#include "windows/MainFrame.h"
#include "windows/ResourceImages.h"

CPxQueueApp::CPxQueueApp(int& argc, char** argv) : m_application(argc, argv)
{
    RecordOwnModule(&GetOrvaneModule());
    m_settings.Assign((Platform::GetProgramDirectory() + "/Orvane.ini").c_str());
    Platform::SetSettingsFilePath(m_settings.GetText());
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setWindowIcon(CResourceImages::LoadIcon());
    Platform::SetUserInterface(&m_userInterface);
}

CPxQueueApp::~CPxQueueApp()
{
    m_frame.reset();
    m_document.reset();
    Platform::SetUserInterface(nullptr);
}

BOOL CPxQueueApp::InitInstance()
{
    // What an earlier run could not delete goes now.
    Platform::DeletePendingFiles();
    m_document = std::make_unique<CPxQueueDoc>();
    m_document->OnNewDocument();
    const std::string queries = Platform::GetProgramDirectory() + "/Queries";
    m_frame = std::make_unique<CMainFrame>(*m_document, m_settings, queries.c_str(), this);
    m_userInterface.SetOwner(m_frame.get());
    m_userInterface.SetStatusSink([this](const QString& text) { m_frame->SetStatusText(text); });
    if (!m_frame->Create())
        return FALSE;
    m_frame->ShowWithPlacement();
    return TRUE;
}

int CPxQueueApp::Run()
{
    return QApplication::exec();
}

int CPxQueueApp::ExitInstance(int status)
{
    m_userInterface.SetStatusSink(nullptr);
    m_userInterface.SetOwner(nullptr);
    m_frame.reset();
    return status;
}

QPrinter& CPxQueueApp::GetPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

BOOL CPxQueueApp::OnUpdateCommand(UINT id, CCommandState& state)
{
    switch (id) {
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
    case ID_FILE_PRINT_SETUP:
    case ID_CONTEXT_HELP:
        state.Enable(TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CPxQueueApp::OnCommand(UINT id)
{
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        return TRUE;
    case ID_APP_EXIT:
        if (m_frame)
            m_frame->close();
        return TRUE;
    case ID_FILE_PRINT_SETUP:
        OnFilePrintSetup();
        return TRUE;
    case ID_CONTEXT_HELP:
        QWhatsThis::enterWhatsThisMode();
        return TRUE;
    default:
        return FALSE;
    }
}

void CPxQueueApp::OnAppAbout()
{
    CAboutDialog about(m_frame.get());
    about.exec();
}

void CPxQueueApp::OnFilePrintSetup()
{
    QPageSetupDialog setup(&GetPrinter(), m_frame.get());
    setup.exec();
}
