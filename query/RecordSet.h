// Runs a query: prompts for the answers of prompted criteria, reads every live record of the
// query's queue tables, keeps the records that all criteria accept and turns each into a record
// image of a CQueryResult: its texts and sort values, as long as its texts, the dates kept as the
// fields gave them (see CImageLayout for an image's bytes, CQueryLoad for the load in parts).
// Also writes extracts (dBase files of raw records) for reports.
//
// A column keeps as many characters as its text length says, cut to what its field can yield
// in the query's tables (a text field its length, a date the longest date text, a number or
// logical nothing); the result's column records carry the text length that says what a column
// keeps.
// A run's new result is built beside the previous one, which is let go only when the load has
// finished: a load that is stopped through its progress leaves the previous result as a
// cancelled prompt does (two results at the peak). A cancelled run (its prompt or its load)
// leaves the record set wholly as it was: the previous definition, criteria and columns too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "storage/Outcome.h"

class CCriteriaGroup;
class CExtractFile;
class CLoadProgress;
class CCriterion;
class CQueryColumn;
class CQueryDefinition;
class CQueryPrompter;
class CQueryResult;
class CQueueTable;
class CScanProgress;
class CStatusTexts;
class CStringBuffer;

// What a record set asks of its owning document.
class CRecordSetDocument {
public:
    // No status text is longer than this, terminator included.
    static constexpr int STATUS_TEXT_SIZE = 256;

    virtual ~CRecordSetDocument() = default;
    // The status text of the table's current record with the given STATUS code, cut to fit
    // size bytes (terminator included).
    virtual void GetStatusText(CQueueTable& table, char* buffer, int size, DWORD code) = 0;
    // The status texts of one scan of tables laid out as table is, asked for by the scan's
    // thread alone: made on the thread that runs the load, one for each part of the load,
    // whose threads then ask at the same time, so the fields the texts need are found once and
    // nothing is shared between the scans. The default asks GetStatusText, one call at a time.
    virtual std::unique_ptr<CStatusTexts> MakeStatusTexts(const CQueueTable& table);
    // The field dictionary: the caption of a queue table field name (the name itself when the
    // dictionary does not know it).
    virtual void GetFieldCaption(const char* name, CStringBuffer& caption) const = 0;
    // The name (UTF-8) that the user's address book gives a fax number (a table text); "" when
    // there is no book or it has none.
    virtual std::string GetContactName(const char* number) const
    {
        (void)number;
        return std::string();
    }
    // A run is about to free the result of the previous one: whatever points into it lets go
    // now. Called once the load has ended, just before the new result takes the old one's
    // place; not called when a run ends at the prompt or is stopped, since the result then
    // stays.
    virtual void OnResultReleasing() {}
};

class CRecordSet {
public:
    // document may be null: STATUS texts are then left empty and captions are the field names.
    explicit CRecordSet(CRecordSetDocument* document);
    ~CRecordSet();
    CRecordSet(const CRecordSet&) = delete;
    CRecordSet& operator=(const CRecordSet&) = delete;

    // The prompt shown by Run; not owned; null: prompted criteria keep empty answers.
    void SetPrompter(CQueryPrompter* prompter) { m_prompter = prompter; }
    CQueryPrompter* GetPrompter() const { return m_prompter; }
    // Told of every load's progress, and able to stop it; not owned; null: nobody is told.
    void SetProgress(CLoadProgress* progress) { m_progress = progress; }
    CLoadProgress* GetProgress() const { return m_progress; }
    // The progress hears of a load after every this many live records read (of a table read in
    // parts: of the part that the loading thread reads, with the records of all parts).
    static constexpr DWORD PROGRESS_STEP = 4096;

    // Makes definition current (not owned; it must outlive its use here) and runs it. Returns
    // the new result (owned by the record set) or null: a cancelled prompt or a load that the
    // progress stopped (ERROR_CANCELLED; the previous definition, criteria, columns and result
    // stay), or a run that failed (GetLoadFailure says why; the record set then holds no
    // result). Refused (null, ERROR_INVALID_FUNCTION, nothing changed) while a load runs.
    const CQueryResult* Run(CQueryDefinition* definition, BOOL prompt, BOOL rebuildColumns,
                            BOOL reloadCriteria);
    // Whether the last run ended at its prompt or was stopped during its load, and whether it
    // was stopped during its load.
    BOOL WasCancelled() const { return m_cancelled; }
    BOOL WasStopped() const { return m_stopped; }
    // Whether a load, or an extract of ExtractQuery, runs now.
    BOOL IsLoading() const { return m_loading; }
    // How the last run's load ended. A cut names the first table (its index in the
    // definition's list) whose reading stopped before its end, and why: the error of a read
    // that failed after the table's retries, or ERROR_OUTOFMEMORY for an image area that could
    // not grow. The result then holds the images appended before, and those of the tables
    // after it, which are still read.
    struct CLoadCut {
        BOOL cut = FALSE;
        size_t table = 0;
        DWORD error = ERROR_SUCCESS;
    };
    const CLoadCut& GetLoadCut() const { return m_loadCut; }
    // Why the last run yielded no result when it was not cancelled: the table (its index in the
    // definition's list) that could not be opened and the error its opening gave, or, outside
    // any table, what else failed (an invalid definition, memory). CLoadText words it.
    struct CLoadFailure {
        BOOL failed = FALSE;
        BOOL inTable = FALSE;
        size_t table = 0;
        DWORD error = ERROR_SUCCESS;
    };
    const CLoadFailure& GetLoadFailure() const { return m_loadFailure; }
    // What the last run's load could not keep, in order, for its caller to tell the user: a
    // failure (ERROR_OUTOFMEMORY) for each table whose images the area could not hold, the
    // load going on with the next table, and one for a block that could not be finished.
    const std::vector<COutcome>& GetLoadNotices() const { return m_loadNotices; }
    // Whether a scan that Next ended with error ended at the table's end: no more records, or a
    // file that another process cut shorter than the count read. Anything else cut it short.
    static BOOL IsEndOfTable(DWORD error);

    // The result of the last run that got past the prompt; null when it yielded none.
    const CQueryResult* GetResult() const { return m_result.get(); }
    // The bytes of that result's column records and images; 0 with no result.
    size_t GetResultBytes() const;
    CQueryDefinition* GetDefinition() const { return m_definition; }

    // The run's criteria groups (owned) and column descriptors (owned).
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    CCriteriaGroup* GetGroup(int index) const;
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const CQueryColumn* GetColumn(int index) const;

    // The first criterion, in group order, whose name equals name exactly; null when none.
    CCriterion* FindCriterion(const char* name) const;
    // Removes the criterion from the first group that holds it and deletes it.
    BOOL RemoveCriterion(CCriterion* criterion);
    // Appends a new group holding one criterion name + "=" (operator 0, empty value and
    // answer) and returns the criterion.
    CCriterion* AddCriterion(const char* name);

    // TRUE when no criterion of the run rejects the table's current record.
    BOOL Accept(CQueueTable& table) const;

    // Extracts into an existing dBase file that the caller created: the header of the
    // definition's first table, then the raw records. ExtractQuery takes every record that the
    // run's criteria accept, writing them as it finds them; ExtractRecords the current record of
    // each table (each positioned on its record, of the first table's layout). FALSE on any
    // failure, with the file cut back to nothing. ExtractQuery reads the tables again: the
    // progress hears of it as of a load (IsLoading meanwhile) and may stop it (ERROR_CANCELLED);
    // refused (ERROR_INVALID_FUNCTION) while a load or extract runs.
    BOOL ExtractQuery(const char* extractPath);
    BOOL ExtractRecords(const char* extractPath, const std::vector<CQueueTable*>& tables);

    // The criteria of the last run as the reports' ReportCriteria text: a formula text between
    // double quotes, quotes inside doubled, in UTF-8 as the report engine's texts are.
    void GetCriteriaText(CStringBuffer& text) const;

    // The most bytes a run's column records and images may take; an image that would not fit
    // fails as a failed allocation does. Default: 4 GiB less one byte.
    void SetBlockLimit(size_t bytes) { m_blockLimit = bytes; }
    // The most parts a table is loaded in, each on a thread of its own; a table of one
    // read-ahead block is read in one. Default: the processors the process may use (at most
    // MOST_PARTS).
    void SetMostParts(size_t parts) { m_mostParts = parts; }
    static constexpr size_t MOST_PARTS = 16;
    // The most parts a table of the last load was read in.
    size_t GetLoadParts() const { return m_loadParts; }

private:
    void ReloadCriteria();
    BOOL PromptAnswers();
    void FreeResult();
    // FreeResult, telling the document first when there is a result to free.
    void ReleaseResult();
    void RebuildColumns();
    BOOL ColumnsMatchDefinition() const;
    // Builds the new result beside the previous one and puts it in its place; a load that
    // fails leaves no result, a stopped one the previous result.
    BOOL Load();
    // The extract of every table of the definition, its reading told to scan.
    BOOL WriteExtract(const char* extractPath, CScanProgress& scan) const;
    // The records of table (the definition's tableIndex) that the criteria accept, added to the
    // extract; FALSE when one cannot be added, a read fails before the end of the table, or the
    // progress stops the reading.
    BOOL ExtractTable(size_t tableIndex, CQueueTable& table, CExtractFile& extract,
                      CScanProgress& scan) const;
    DWORD StatusWord(const CCriterion& status) const;
    static const char* OperatorWord(int op);
    static std::string AnswerText(const CCriterion& criterion);

    CRecordSetDocument* m_document;
    CQueryPrompter* m_prompter = nullptr;
    CLoadProgress* m_progress = nullptr;
    BOOL m_cancelled = FALSE;
    BOOL m_stopped = FALSE;
    BOOL m_loading = FALSE;
    CQueryDefinition* m_definition = nullptr;
    std::vector<std::unique_ptr<CQueryColumn>> m_columns;
    std::vector<std::unique_ptr<CCriteriaGroup>> m_groups;
    size_t m_blockLimit;
    size_t m_mostParts;
    size_t m_loadParts = 0;
    std::unique_ptr<CQueryResult> m_result;
    CLoadCut m_loadCut;
    CLoadFailure m_loadFailure;
    std::vector<COutcome> m_loadNotices;
};
