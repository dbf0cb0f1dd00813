// The report commands of the record list, without widgets: folder reports (Reports..., Print
// Preview, Print) and the property prints of the selected faxes. They take the document, the
// list's sort name and selection and the number of copies as arguments, so that the window and
// orvane-report make the same reports. They ask and show nothing: each returns its outcome,
// which the window shows in a message box (a stopped extract in the status bar) and
// orvane-report on standard error.
//
// A folder report opens its template from the Reports directory as a job of the engine, points
// the job's data table at an extract of the current query, sets the sort fields from the sort
// name, fills the formulas Title, ReportDate, ReportCriteria, GroupItem and GroupByName, checks
// every formula, and starts the job on a preview window or the printer. The engine's texts are
// UTF-8. Texts that come from users (query names, answers, captions) reach the formulas quoted,
// never as formula code; a sort name that is no field name counts as no sort. Every command
// deletes its job on every path, and removes an extract that it could not fill; extracts that
// were filled go to the list's temporary files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "storage/Outcome.h"

class CPxQueueDoc;
class CReportEngine;
class CReportJob;
class CResultRow;
class CTemporaryFiles;

class CReportCommand {
public:
    CReportCommand(CPxQueueDoc& document, CReportEngine& engine, CTemporaryFiles& temporaryFiles);

    // The directory templates are taken from: the default unless set.
    void SetReportsDirectory(const std::string& directory) { m_reportsDirectory = directory; }
    const std::string& GetReportsDirectory() const { return m_reportsDirectory; }
    // The program's Reports directory, for report commands and the Reports dialog: "Reports"
    // beside the program, or what the program set (the installed window keeps the user's
    // templates in an XDG folder).
    static std::string GetDefaultReportsDirectory();
    static void SetDefaultReportsDirectory(const std::string& directory);

    // The template of Print and Print Preview: "incoming.rpt" or "outgoing.rpt" by the folder.
    std::string GetPrintTemplate() const;

    // The folder report of the current query on template (a file name in the Reports
    // directory): on the printer with copies, or in a preview window. Done when it was made.
    // An extract stopped through the record set's progress makes no report: it fails with
    // ERROR_CANCELLED and the status text "NAME - Print cancelled" (or " - Report cancelled"
    // for a report), no apology.
    COutcome RunReport(BOOL toPrinter, WORD copies, const char* templateName, const char* sortName);
    // Print: the folder's print template on the printer, with the copies the print dialog gave.
    COutcome Print(int copies, const char* sortName);
    // Print Preview: the folder's print template in a preview window.
    COutcome PrintPreview(const char* sortName);
    // Print Properties: the property template of the folder for the selected rows in list
    // order, with copies. Nothing without a selection (ERROR_INVALID_PARAMETER, no text).
    COutcome PrintProperties(const std::vector<const CResultRow*>& selection, int copies);

    // A sort name the report can use: a field name, or "@SubmitDateTime" / "@ReceiveDateTime";
    // anything else gives "".
    static std::string CleanSortName(const char* sortName);
    // The formula text each of the five formulas of folder reports gets; false for others.
    bool ComputeFormula(const std::string& name, const std::string& templateName,
                        const std::string& sortName, std::string& value) const;

private:
    struct CJobDeleter {
        void operator()(CReportJob* job) const;
    };
    using CJobPtr = std::unique_ptr<CReportJob, CJobDeleter>;

    // The template's path, or the failure that names the file that cannot be found.
    COutcome LocateTemplate(const std::string& templateName, std::string& path) const;
    COutcome OpenJob(const std::string& path, CJobPtr& job);
    // Points the job's data table at the extract.
    COutcome SetLocation(CReportJob& job, const std::string& extractPath);
    COutcome SetSortFields(CReportJob& job, const std::string& sortName);
    COutcome SetFormulas(CReportJob& job, const std::string& templateName, const std::string& sortName);
    // The failure of the job's last call, in the job's words.
    static COutcome JobFailure(CReportJob& job);
    // The engine takes at most 65535 copies.
    static WORD CopiesWord(int copies);
    // The query file's name, for formulas and window titles.
    std::string GetQueryName() const;

    CPxQueueDoc& m_document;
    CReportEngine& m_engine;
    CTemporaryFiles& m_temporaryFiles;
    std::string m_reportsDirectory;
};
