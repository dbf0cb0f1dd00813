/*
 * Runs the printed reports of a fax queue document: lists of the whole query, printed or
 * previewed, and property sheets of selected rows. RunReport and PrintProperties share one path:
 * find the template, open a job on it, write the records to a temporary extract file, point the
 * job's first table at that file, choose the output and start. RunReport also sets the sort fields
 * and replaces the template formulas that depend on the query. The template is opened before the
 * extract is made, so a missing or faulty one costs no extraction. Each step returns a COutcome,
 * and the first failure ends the run.
 */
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
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportJob.h"
#include "reportengine/TableLocation.h"
#include "reports/TemporaryFiles.h"
#include "storage/ErrorText.h"
#include "storage/FormulaText.h"
#include "storage/Path.h"
#include "storage/Utf8Text.h"

namespace {

// Added to the ids below before CErrorText looks them up: id 131 is asked for as 0x10083.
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
    // Changes a copy of the locale, so other dates the program shows keep the user's own pattern.
    locale.shortDatePattern = locale.GetFullYearDatePattern();
    SYSTEMTIME now {};
    Platform::GetLocalTime(now);
    char date[256];
    char time[256];
    // A date that cannot be written gives "", while a failing time still leaves the date alone.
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
    // Points into sortName, so the result may be used only as long as the caller's string lives.
    return sortName.c_str();
}

}  // namespace

void CReportCommand::CJobDeleter::operator()(CReportJob* job) const
{
    // The delete stands here because it needs the complete CReportJob, which ReportJob.h supplies
    // to this file.
    delete job;
}

// The reports directory is fetched here once; a later SetDefaultReportsDirectory does not reach a
// command that already exists.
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
    // A static inside the function is made at its first use, so it is ready even for a caller that
    // runs during the program's static initialisation.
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
    // An empty setting means none was made, and the Reports directory beside the program is used.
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

// Lets through just the names that can stand inside the braces of a formula, since SetSortFields
// and ComputeFormula paste the result there unquoted. A null, empty or refused name gives "",
// which means no sort field of its own: the records then go by date and the group by user.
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
        // Compares the whole tail from the first slash, so SUB_DATE/TIME passes while
        // SUB_DATE/TIME/X does not.
        if (field.compare(slash, std::string::npos, "/TIME") != 0)
            return std::string();
        field.resize(slash);
    }
    for (const char c : field) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
            return std::string();
    }
    // Returns the full name with its /TIME; field was cut just for the check.
    return name;
}

std::string CReportCommand::GetQueryName() const
{
    // The query file's name comes from this system's file names, as the report's texts do.
    std::string name;
    CUtf8Text::AppendNative(name, m_document.GetTitle());
    return name;
}

// Gives the formula text for the five names the program fills in itself. For another name it
// returns false and leaves value alone, so the template's own formula stays.
bool CReportCommand::ComputeFormula(const std::string& name, const std::string& templateName,
                                    const std::string& sortName, std::string& value) const
{
    const bool incoming = m_document.GetFileType() == kIncoming;
    if (name == "Title") {
        // A hyphen in the template's name marks a report as against a plain print of the list;
        // RunReport words its title by the same test. For an outgoing query Today the two titles
        // are "Outgoing Report - (Today)" and "Print Outgoing - (Today)".
        const bool report = templateName.find('-') != std::string::npos;
        const char* prefix = report ? (incoming ? "Incoming Report - (" : "Outgoing Report - (")
                                    : (incoming ? "Print Incoming - (" : "Print Outgoing - (");
        // The title is data, so it is quoted to become a text constant; GroupItem below is left
        // unquoted because it has to be evaluated as a field.
        value = QuoteFormulaText((prefix + GetQueryName() + ")").c_str());
    } else if (name == "ReportDate") {
        value = QuoteFormulaText(ReportDateText().c_str());
    } else if (name == "ReportCriteria") {
        CStringBuffer criteria;
        m_document.GetRecordSet().GetCriteriaText(criteria);
        value = criteria.GetText();
    } else if (name == "GroupItem") {
        // The two date sort names are formulas, and the group uses a date column in their place.
        // STATUS groups by the StatusFormat formula, and another name, such as PRI_DEST, becomes
        // {PRI_DEST}.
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
            // The caption is ANSI text and is converted as such, unlike the document's title,
            // which goes through AppendNative.
            CUtf8Text::AppendAnsi(text, caption.GetText());
            value = QuoteFormulaText(text.c_str());
        }
    } else {
        return false;
    }
    return true;
}

COutcome CReportCommand::JobFailure(CReportJob& job)
{
    // The job explains its failures in words, so these all carry one general error code and the
    // job's text.
    return COutcome::Failed(ERROR_CAN_NOT_COMPLETE, job.GetErrorText());
}

COutcome CReportCommand::LocateTemplate(const std::string& templateName, std::string& path) const
{
    // The message on failure names the full path, which shows the directory that was searched.
    CPath located(m_reportsDirectory.c_str());
    located.Append(templateName.c_str());
    if (!located.Exists())
        return COutcome::Failed(Platform::GetLastError(),
                                CStringBuffer("Unable to locate report file - %s", located.GetText()).GetText());
    path = located.GetText();
    return COutcome();
}

COutcome CReportCommand::OpenJob(const std::string& path, CJobPtr& job)
{
    // The job belongs to the CJobPtr from here on. When there is none, the reason has to come from
    // the engine.
    job.reset(m_engine.OpenJob(path.c_str()));
    if (!job)
        return COutcome::Failed(ERROR_CAN_NOT_COMPLETE, m_engine.GetErrorText());
    return COutcome();
}

COutcome CReportCommand::SetLocation(CReportJob& job, const std::string& extractPath)
{
    CTableLocation location;
    // The job's present record is read first and just its text replaced, so its size field goes
    // back as it came.
    if (!job.GetTableLocation(0, location))
        return JobFailure(job);
    // A path cut to fit would name another file.
    if (extractPath.size() >= sizeof location.location)
        return COutcome::Failed(ERROR_BUFFER_OVERFLOW,
                                "The temporary DBase file's path is too long for the report - " + extractPath);
    // Clearing the whole field removes the old location and supplies the terminator that memcpy
    // does not copy.
    memset(location.location, 0, sizeof location.location);
    memcpy(location.location, extractPath.c_str(), extractPath.size());
    if (!job.SetTableLocation(0, location))
        return JobFailure(job);
    return COutcome();
}

COutcome CReportCommand::SetSortFields(CReportJob& job, const std::string& sortName)
{
    // Sort fields are numbered without gaps. With STATUS, {STATUS} is field 0 and the date field
    // 1; without a sort name the date is field 0.
    int index = 0;
    if (!sortName.empty()) {
        if (!job.SetSortField(index++, ("{" + sortName + "}").c_str(), CReportJob::kSortAscending))
            return JobFailure(job);
    }
    const char* dateField = m_document.GetFileType() == kIncoming ? "{@ReceiveDateTime}"
                                                                  : "{@SubmitDateTime}";
    // Descending puts the newest faxes first, within each value of the sort field if there is one.
    if (!job.SetSortField(index, dateField, CReportJob::kSortDescending))
        return JobFailure(job);
    return COutcome();
}

// Walks the formulas the template really has, so a template may do without some of the names
// ComputeFormula knows. A formula whose text is already right is not set again.
COutcome CReportCommand::SetFormulas(CReportJob& job, const std::string& templateName,
                                     const std::string& sortName)
{
    const int count = job.GetFormulaCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        std::string text;
        if (!job.GetFormula(i, name, text))
            return JobFailure(job);
        std::string value;
        if (ComputeFormula(name, templateName, sortName, value) && value != text &&
            !job.SetFormula(name.c_str(), value.c_str()))
            return JobFailure(job);
        names.push_back(name);
    }
    // Checked in a second pass, after the replacements are in place, because formulas refer to one
    // another: GroupItem may name {@StatusFormat}, which can stand anywhere in the template.
    for (const std::string& name : names) {
        if (!job.CheckFormula(name.c_str())) {
            // What is wrong and on which line of the template, after the program's own words.
            std::string message =
                CErrorText(kOwnStrings + kStringFormulaIncorrect, name.c_str()).GetText();
            const std::string reason = job.GetErrorText();
            if (!reason.empty())
                message += ": " + reason;
            return COutcome::Failed(ERROR_INVALID_DATA, message);
        }
    }
    return COutcome();
}

COutcome CReportCommand::RunReport(BOOL toPrinter, WORD copies, const char* templateName,
                                   const char* sortName)
{
    const std::string name = templateName ? templateName : "";
    std::string path;
    if (COutcome located = LocateTemplate(name, path); located.IsFailed())
        return located;
    CJobPtr job;
    if (COutcome opened = OpenJob(path, job); opened.IsFailed())
        return opened;
    // The same hyphen test as in ComputeFormula, so the window title and the report's Title agree
    // on what this is.
    const char* kind = name.find('-') == std::string::npos ? " - Print" : " - Report";
    const std::string title = GetQueryName() + kind;

    CStringBuffer extract;
    if (!m_document.CreateTempExtractFile(extract))
        return COutcome::Failed(Platform::GetLastError(), "Unable to create temporary DBase file.");
    if (!m_document.ExtractQuery(extract.GetText())) {
        // The error is fetched before the file is deleted, since DeleteFile may replace it.
        const DWORD error = Platform::GetLastError();
        Platform::DeleteFile(extract.GetText());
        // Stopped by the user: no report, and nothing to apologise for.
        if (error == ERROR_CANCELLED)
            return COutcome::Failed(error, std::string(m_document.GetTitle()) + kind + " cancelled");
        return COutcome::Failed(error, "Unable to prepare temporary DBase file.");
    }
    // From here the extract is in the hands of m_temporaryFiles; the failures further down return
    // without deleting it.
    m_temporaryFiles.Add(extract.GetText());

    // The name is cleaned once here, and the sort fields and the formulas both get this result, so
    // they cannot disagree on the column.
    const std::string sort = CleanSortName(sortName);
    if (COutcome located = SetLocation(*job, extract.GetText()); located.IsFailed())
        return located;
    if (COutcome sorted = SetSortFields(*job, sort); sorted.IsFailed())
        return sorted;
    if (COutcome set = SetFormulas(*job, name, sort); set.IsFailed())
        return set;
    // The printer gets the number of copies, the window its title and place; the window's size is
    // left to the default.
    const BOOL output = toPrinter
        ? job->OutputToPrinter(copies)
        : job->OutputToWindow(title.c_str(), kWindowLeft, kWindowTop, CReportJob::kUseDefault,
                              CReportJob::kUseDefault, kWindowStyle, nullptr);
    // Start runs after an output was chosen successfully. The job itself ends when this function
    // returns; a preview goes on with the layout it holds.
    if (!output || !job->Start(kStartFlag))
        return JobFailure(*job);
    return COutcome();
}

WORD CReportCommand::CopiesWord(int copies)
{
    // More copies than a WORD holds are cut to 65535; a bare cast would turn 70000 into 4464.
    return static_cast<WORD>(copies > 0xFFFF ? 0xFFFF : copies);
}

COutcome CReportCommand::Print(int copies, const char* sortName)
{
    return RunReport(TRUE, CopiesWord(copies), GetPrintTemplate().c_str(), sortName);
}

COutcome CReportCommand::PrintPreview(const char* sortName)
{
    // The 0 copies are never read, because the window branch of RunReport does not use them.
    return RunReport(FALSE, 0, GetPrintTemplate().c_str(), sortName);
}

// Prints the property sheets of the selected rows, in the order of the selection. No sort fields
// or formulas are set here, so the template's own apply. The rows must not be null, as each is
// dereferenced.
COutcome CReportCommand::PrintProperties(const std::vector<const CResultRow*>& selection, int copies)
{
    if (selection.empty())
        return COutcome::Failed(ERROR_INVALID_PARAMETER);
    const bool incoming = m_document.GetFileType() == kIncoming;
    std::string path;
    if (COutcome located = LocateTemplate(incoming ? "incoming_prop.rpt" : "outgoing_prop.rpt", path);
        located.IsFailed())
        return located;
    CJobPtr job;
    if (COutcome opened = OpenJob(path, job); opened.IsFailed())
        return opened;

    // records owns the objects and list holds plain pointers to them for ExtractRecords. The
    // pointers stay good while records grows, because the vector moves its unique_ptrs and not the
    // records.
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
        return COutcome::Failed(Platform::GetLastError(), "Unable to create temporary DBase file.");
    if (!m_document.ExtractRecords(extract.GetText(), list)) {
        // As in RunReport, the error is kept before the deletion can change it, and the file goes
        // to m_temporaryFiles once it is filled.
        const DWORD error = Platform::GetLastError();
        Platform::DeleteFile(extract.GetText());
        return COutcome::Failed(error, "Unable to prepare temporary DBase file.");
    }
    m_temporaryFiles.Add(extract.GetText());
    if (COutcome located = SetLocation(*job, extract.GetText()); located.IsFailed())
        return located;
    if (!job->OutputToPrinter(CopiesWord(copies)) || !job->Start(kStartFlag))
        return JobFailure(*job);
    return COutcome();
}
