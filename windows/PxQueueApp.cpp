/*
 * Builds the program's long-lived objects in dependency order and takes them down in reverse. The
 * constructor sets the process-wide state, InitInstance makes the document, the frame over it and
 * the prompter over the frame, and ExitInstance drops prompter and frame while the document stays
 * until the destructor.
 */
#include "windows/PxQueueApp.h"

#include "browser/PxQueueDoc.h"
#include "editor/QueryPromptDialog.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "windows/MainFrame.h"
#include "windows/ResourceImages.h"

CPxQueueApp::CPxQueueApp(int& argc, char** argv) : m_application(argc, argv)
{
    RecordOwnModule(&GetOrvaneModule());
    const std::string program = Platform::GetProgramPath();
    // The suffix is appended to the whole program path: /opt/orvane/Orvane gives
    // /opt/orvane/Orvane.ini here and /opt/orvane/Orvane.HLP below.
    m_settings.Assign((program + ".ini").c_str());
    m_commands = std::make_unique<CApplicationCommands>(program + ".HLP");
    Platform::SetSettingsFilePath(m_settings.GetText());
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setWindowIcon(CResourceImages::LoadIcon());
    Platform::SetUserInterface(&m_userInterface);
}

CPxQueueApp::~CPxQueueApp()
{
    // The document is null when InitInstance never ran. The record set lets go of the prompter
    // before the prompter is destroyed; after ExitInstance the first two resets do nothing.
    if (m_document)
        m_document->GetRecordSet().SetPrompter(nullptr);
    m_prompter.reset();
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
    m_frame = std::make_unique<CMainFrame>(*m_document, m_settings, queries.c_str(),
                                           m_commands.get());
    m_commands->SetMainWindow(m_frame.get());
    m_prompter = std::make_unique<CPromptDialogPrompter>(m_frame.get());
    m_document->GetRecordSet().SetPrompter(m_prompter.get());
    m_userInterface.SetOwner(m_frame.get());
    // The sink reads m_frame at each call, so ExitInstance removes it before resetting the frame.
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
    // The commands outlive the frame, so their pointer to it is cleared first.
    m_commands->SetMainWindow(nullptr);
    m_document->GetRecordSet().SetPrompter(nullptr);
    m_prompter.reset();
    m_frame.reset();
    return status;
}
