#include "reports/ReportCommand.h"

#include <cctype>
#include <cstring>

#include "browser/PxQueueDoc.h"
#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportJob.h"
#include "reportengine/TableLocation.h"
#include "reports/TemporaryFiles.h"
#include "resources/OrvaneModule.h"
#include "storage/ErrorText.h"
#include "storage/FormulaText.h"
#include "storage/Path.h"
#include "storage/Utf8Text.h"

namespace {

constexpr DWORD kOwnStrings = 0x10000;
constexpr DWORD kStringIncomingPrint = 131;
constexpr DWORD kStringOutgoingPrint = 132;
constexpr DWORD kStringFormulaIncorrect = 665;
constexpr int kIncoming = 1;
constexpr int kStartFlag = 1;
constexpr int kWindowLeft = 10;
constexpr int kWindowTop = 10;
constexpr DWORD kWindowStyle = 0;
// The two sort names that stand for the date columns, with the columns they stand for.
constexpr const char* kSubmitDateTime = "@SubmitDateTime";
constexpr const char* kReceiveDateTime = "@ReceiveDateTime";

std::string StringText(DWORD id)
{
    return CErrorText(kOwnStrings + id).GetText();
}

// The current local date and time: the locale's short date with its year in four digits (a
// printed report is read months later, when "01/02/03" no longer says which year it was), one
// blank and the locale's time, as the report's other dates are written.
std::string ReportDateText()
{
    Platform::CLocale locale = Platform::CLocale::Current();
    locale.shortDatePattern = locale.GetFullYearDatePattern();
    SYSTEMTIME now {};
    Platform::GetLocalTime(now);
    char date[256];
    char time[256];
    if (locale.FormatDate(now, date, sizeof date) == 0)
        return std::string();
    if (locale.FormatTime(now, time, sizeof time) == 0)
        return date;
    return std::string(date) + " " + time;
}

// The column a date sort name stands for, whose caption names the group.
const char* CaptionName(const std::string& sortName)
{
    if (sortName == kSubmitDateTime)
        return "SUB_DATE/TIME";
    if (sortName == kReceiveDateTime)
        return "RECV_DATE/TIME";
    return sortName.c_str();
}

}  // namespace

void CReportCommand::CJobDeleter::operator()(CReportJob* job) const
{
    delete job;
}

CReportCommand::CReportCommand(CPxQueueDoc& document, CReportEngine& engine,
                               CTemporaryFiles& temporaryFiles)
    : m_document(document), m_engine(engine), m_temporaryFiles(temporaryFiles),
      m_reportsDirectory(GetDefaultReportsDirectory())
{
}

namespace {

// Set once at the start of the program, before any report command is made.
std::string& DefaultReportsDirectory()
{
    static std::string directory;
    return directory;
}

}  // namespace

void CReportCommand::SetDefaultReportsDirectory(const std::string& directory)
{
    DefaultReportsDirectory() = directory;
}

std::string CReportCommand::GetDefaultReportsDirectory()
{
    if (!DefaultReportsDirectory().empty())
        return DefaultReportsDirectory();
    CPath directory(Platform::GetProgramDirectory().c_str());
    directory.Append("Reports");
    return directory.GetText();
}

std::string CReportCommand::GetPrintTemplate() const
{
    return StringText(m_document.GetFileType() == kIncoming ? kStringIncomingPrint
                                                             : kStringOutgoingPrint);
}

std::string CReportCommand::CleanSortName(const char* sortName)
{
    const std::string name = sortName ? sortName : "";
    if (name == kSubmitDateTime || name == kReceiveDateTime)
        return name;
    if (name.empty() || !isalpha(static_cast<unsigned char>(name[0])))
        return std::string();
    // Field names are letters, digits and underscores; merged date fields end in "/TIME".
    std::string field = name;
    const size_t slash = field.find('/');
    if (slash != std::string::npos) {
        if (field.compare(slash, std::string::npos, "/TIME") != 0)
            return std::string();
        field.resize(slash);
    }
    for (const char c : field) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
            return std::string();
    }
    return name;
}

std::string CReportCommand::GetQueryName() const
{
    // The query file's name comes from this system's file names, as the report's texts do.
    std::string name;
    CUtf8Text::AppendNative(name, m_document.GetTitle());
    return name;
}

bool CReportCommand::ComputeFormula(const std::string& name, const std::string& templateName,
                                    const std::string& sortName, std::string& value) const
{
    const bool incoming = m_document.GetFileType() == kIncoming;
    if (name == "Title") {
        const bool report = templateName.find('-') != std::string::npos;
        const char* prefix = report ? (incoming ? "Incoming Report - (" : "Outgoing Report - (")
                                    : (incoming ? "Print Incoming - (" : "Print Outgoing - (");
        value = QuoteFormulaText((prefix + GetQueryName() + ")").c_str());
    } else if (name == "ReportDate") {
        value = QuoteFormulaText(ReportDateText().c_str());
    } else if (name == "ReportCriteria") {
        CStringBuffer criteria;
        m_document.GetRecordSet().GetCriteriaText(criteria);
        value = criteria.GetText();
    } else if (name == "GroupItem") {
        if (sortName.empty())
            value = "{send.USER_ID}";
        else if (sortName == "STATUS")
            value = "{@StatusFormat}";
        else if (sortName == kSubmitDateTime)
            value = "{SUB_DATE}";
        else if (sortName == kReceiveDateTime)
            value = "{RECV_DATE}";
        else
            value = "{" + sortName + "}";
    } else if (name == "GroupByName") {
        if (sortName.empty()) {
            value = QuoteFormulaText("User");
        } else {
            CStringBuffer caption;
            m_document.GetFieldCaption(CaptionName(sortName), caption);
            std::string text;
            CUtf8Text::AppendAnsi(text, caption.GetText());
            value = QuoteFormulaText(text.c_str());
        }
    } else {
        return false;
    }
    return true;
}

BOOL CReportCommand::Say(const std::string& text)
{
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle,
                                            Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL CReportCommand::ReportJobError(CReportJob& job)
{
    return Say(job.GetErrorText());
}

std::string CReportCommand::LocateTemplate(const std::string& templateName) const
{
    CPath path(m_reportsDirectory.c_str());
    path.Append(templateName.c_str());
    if (!path.Exists()) {
        Say(CStringBuffer("Unable to locate report file - %s", path.GetText()).GetText());
        return std::string();
    }
    return path.GetText();
}

CReportCommand::CJobPtr CReportCommand::OpenJob(const std::string& path)
{
    CJobPtr job(m_engine.OpenJob(path.c_str()));
    if (!job)
        Say(m_engine.GetErrorText());
    return job;
}

BOOL CReportCommand::SetLocation(CReportJob& job, const std::string& extractPath)
{
    CTableLocation location;
    if (!job.GetTableLocation(0, location))
        return ReportJobError(job);
    // A path cut to fit would name another file.
    if (extractPath.size() >= sizeof location.location)
        return Say("The temporary DBase file's path is too long for the report - " + extractPath);
    memset(location.location, 0, sizeof location.location);
    memcpy(location.location, extractPath.c_str(), extractPath.size());
    if (!job.SetTableLocation(0, location))
        return ReportJobError(job);
    return TRUE;
}

BOOL CReportCommand::SetSortFields(CReportJob& job, const std::string& sortName)
{
    int index = 0;
    if (!sortName.empty()) {
        if (!job.SetSortField(index++, ("{" + sortName + "}").c_str(), CReportJob::kSortAscending))
            return ReportJobError(job);
    }
    const char* dateField = m_document.GetFileType() == kIncoming ? "{@ReceiveDateTime}"
                                                                  : "{@SubmitDateTime}";
    if (!job.SetSortField(index, dateField, CReportJob::kSortDescending))
        return ReportJobError(job);
    return TRUE;
}

BOOL CReportCommand::SetFormulas(CReportJob& job, const std::string& templateName,
                                 const std::string& sortName)
{
    const int count = job.GetFormulaCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        std::string text;
        if (!job.GetFormula(i, name, text))
            return ReportJobError(job);
        std::string value;
        if (ComputeFormula(name, templateName, sortName, value) && value != text &&
            !job.SetFormula(name.c_str(), value.c_str()))
            return ReportJobError(job);
        names.push_back(name);
    }
    for (const std::string& name : names) {
        if (!job.CheckFormula(name.c_str())) {
            // What is wrong and on which line of the template, after the program's own words.
            std::string message =
                CErrorText(kOwnStrings + kStringFormulaIncorrect, name.c_str()).GetText();
            const std::string reason = job.GetErrorText();
            if (!reason.empty())
                message += ": " + reason;
            return Say(message);
        }
    }
    return TRUE;
}

BOOL CReportCommand::RunReport(BOOL toPrinter, WORD copies, const char* templateName,
                               const char* sortName)
{
    Platform::CWaitCursor wait;
    const std::string name = templateName ? templateName : "";
    const std::string path = LocateTemplate(name);
    if (path.empty())
        return FALSE;
    CJobPtr job = OpenJob(path);
    if (!job)
        return FALSE;
    const char* kind = name.find('-') == std::string::npos ? " - Print" : " - Report";
    const std::string title = GetQueryName() + kind;

    CStringBuffer extract;
    if (!m_document.CreateTempExtractFile(extract))
        return Say("Unable to create temporary DBase file.");
    if (!m_document.ExtractQuery(extract.GetText())) {
        const BOOL stopped = Platform::GetLastError() == ERROR_CANCELLED;
        Platform::DeleteFile(extract.GetText());
        // Stopped by the user: no report, and nothing to apologise for.
        if (stopped) {
            Platform::GetUserInterface().SetStatusText(
                (std::string(m_document.GetTitle()) + kind + " cancelled").c_str());
            return FALSE;
        }
        return Say("Unable to prepare temporary DBase file.");
    }
    m_temporaryFiles.Add(extract.GetText());

    const std::string sort = CleanSortName(sortName);
    if (!SetLocation(*job, extract.GetText()) || !SetSortFields(*job, sort) ||
        !SetFormulas(*job, name, sort))
        return FALSE;
    const BOOL output = toPrinter
        ? job->OutputToPrinter(copies)
        : job->OutputToWindow(title.c_str(), kWindowLeft, kWindowTop, CReportJob::kUseDefault,
                              CReportJob::kUseDefault, kWindowStyle, nullptr);
    if (!output || !job->Start(kStartFlag))
        return ReportJobError(*job);
    return TRUE;
}

BOOL CReportCommand::Print(const char* sortName)
{
    const int copies = Platform::GetUserInterface().AskPrintCopies();
    if (copies <= 0)
        return FALSE;
    return RunReport(TRUE, static_cast<WORD>(copies > 0xFFFF ? 0xFFFF : copies),
                     GetPrintTemplate().c_str(), sortName);
}

BOOL CReportCommand::PrintPreview(const char* sortName)
{
    return RunReport(FALSE, 0, GetPrintTemplate().c_str(), sortName);
}

BOOL CReportCommand::PrintProperties(const std::vector<const CResultRow*>& selection)
{
    if (selection.empty())
        return FALSE;
    const int copies = Platform::GetUserInterface().AskPrintCopies();
    if (copies <= 0)
        return FALSE;
    Platform::CWaitCursor wait;
    const bool incoming = m_document.GetFileType() == kIncoming;
    const std::string path = LocateTemplate(incoming ? "incoming_prop.rpt" : "outgoing_prop.rpt");
    if (path.empty())
        return FALSE;
    CJobPtr job = OpenJob(path);
    if (!job)
        return FALSE;

    std::vector<std::unique_ptr<CQueueRecord>> records;
    std::vector<CQueueRecord*> list;
    for (const CResultRow* row : selection) {
        if (incoming)
            records.push_back(std::make_unique<CReceiveRecord>(&m_document, *row));
        else
            records.push_back(std::make_unique<CSendRecord>(&m_document, *row));
        list.push_back(records.back().get());
    }
    CStringBuffer extract;
    if (!m_document.CreateTempExtractFile(extract))
        return Say("Unable to create temporary DBase file.");
    if (!m_document.ExtractRecords(extract.GetText(), list)) {
        Platform::DeleteFile(extract.GetText());
        return Say("Unable to prepare temporary DBase file.");
    }
    m_temporaryFiles.Add(extract.GetText());
    if (!SetLocation(*job, extract.GetText()))
        return FALSE;
    if (!job->OutputToPrinter(static_cast<WORD>(copies > 0xFFFF ? 0xFFFF : copies)) ||
        !job->Start(kStartFlag))
        return ReportJobError(*job);
    return TRUE;
}
