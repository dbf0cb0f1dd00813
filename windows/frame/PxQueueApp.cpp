#include "windows/frame/PxQueueApp.h"

#include <cstdio>

#include "browser/JournalRecorder.h"
#include "browser/PxQueueDoc.h"
#include "editor/QueryPromptDialog.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "platform/UserInterface.h"
#include "reports/ReportCommand.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "windows/frame/MainFrame.h"
#include "windows/frame/ResourceImages.h"
#include "windows/desktop/TerminationSignals.h"

CPxQueueApp::CPxQueueApp(int& argc, char** argv)
    : m_application(argc, argv), m_folders(CProgramFolders::FromEnvironment(Platform::GetProgramPath()))
{
    RecordOwnModule(&GetOrvaneModule());
    m_settings.Assign(m_folders.GetSettingsFile().c_str());
    m_commands = std::make_unique<CApplicationCommands>(m_folders.GetHelpFile());
    CReportCommand::SetDefaultReportsDirectory(m_folders.GetReportsDirectory());
    Platform::SetSettingsFilePath(m_settings.GetText());
    CJournalRecorder::SetJournalFile(m_folders.GetJournalFile());
    Platform::CLocale::SetCurrent(Platform::CLocale::FromEnvironment());
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setWindowIcon(CResourceImages::LoadIcon());
    Platform::SetUserInterface(&m_userInterface);
}

CPxQueueApp::~CPxQueueApp()
{
    // Start-up may have ended before the document was made. A load that still runs (the
    // program ended from outside) stops first: it holds the prompter.
    if (m_document) {
        m_document->EndLoad();
        m_document->GetRecordSet().SetPrompter(nullptr);
    }
    m_prompter.reset();
    m_frame.reset();
    m_document.reset();
    Platform::SetUserInterface(nullptr);
}

BOOL CPxQueueApp::InitInstance()
{
    // No options of the program's own (Qt has taken its own, such as -platform); a start with a
    // document to open cannot be served, since the document has no file.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        fprintf(stderr, "Orvane: the program takes no arguments: %s\n",
                qPrintable(arguments.mid(1).join(QLatin1Char(' '))));
        return FALSE;
    }
    // What an earlier run could not delete goes now, and so do the extracts of reports that
    // were killed half-way.
    Platform::DeletePendingFiles();
    CPxQueueDoc::RemoveLeftExtracts();
    std::string error;
    if (!m_folders.CopyDefaults(error))
        Platform::GetUserInterface().MessageBox(error.c_str(), kProgramTitle, Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
    m_document = std::make_unique<CPxQueueDoc>();
    m_document->OnNewDocument();
    const std::string& queries = m_folders.GetQueriesDirectory();
    m_frame = std::make_unique<CMainFrame>(*m_document, m_settings, queries.c_str(),
                                           m_commands.get());
    m_commands->SetMainWindow(m_frame.get());
    m_prompter = std::make_unique<CPromptDialogPrompter>(m_frame.get());
    m_document->GetRecordSet().SetPrompter(m_prompter.get());
    m_userInterface.SetOwner(m_frame.get());
    m_userInterface.SetPrinter(&m_commands->GetPrinter());
    m_userInterface.SetStatusSink([this](const QString& text) { m_frame->SetStatusText(text); });
    if (!m_frame->Create())
        return FALSE;
    m_frame->ShowWithPlacement();
    if (!m_reportEngine.Open()) {
        fprintf(stderr, "%s: the report engine cannot be opened: %s\n", kProgramTitle,
                m_reportEngine.GetErrorText().c_str());
        return FALSE;
    }
    m_reportRenderer.SetParent(m_frame.get());
    m_reportEngine.SetRenderer(&m_reportRenderer);
    m_reportEngine.SetStatusSource(m_document.get());
    m_frame->SetReportEngine(&m_reportEngine);
    return TRUE;
}

int CPxQueueApp::Run()
{
    m_termination = std::make_unique<CTerminationSignals>(nullptr);
    m_termination->Install();
    QObject::connect(&m_application, &QCoreApplication::aboutToQuit, m_frame.get(), &CMainFrame::StoreLayout);
    return QApplication::exec();
}

int CPxQueueApp::ExitInstance(int status)
{
    m_userInterface.SetStatusSink(nullptr);
    m_userInterface.SetOwner(nullptr);
    m_userInterface.SetPrinter(nullptr);
    m_commands->SetMainWindow(nullptr);
    // Start-up may have ended before the document was made. A load that still runs (the
    // program ended from outside) stops first: it holds the prompter.
    if (m_document) {
        m_document->EndLoad();
        m_document->GetRecordSet().SetPrompter(nullptr);
    }
    m_prompter.reset();
    m_frame.reset();
    m_reportRenderer.SetParent(nullptr);
    m_reportEngine.Close();
    return status;
}
