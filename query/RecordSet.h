// Runs a query: prompts for the answers of prompted criteria, reads every live record of the
// query's queue tables, keeps the records that all criteria accept and turns each into a
// fixed-size record image (display texts and sort values) inside one result block, wrapped as a
// CQueryResult. Also writes extracts (dBase files of raw records) for reports.
//
// Record image: record number (4), table index (4), then per column of the column list a slot:
// a 32-bit value and a zero-terminated text filling the rest. A column keeps as many characters
// as its text length says, and its slot holds them and the terminator beyond them:
// max(text length + 5, 24) bytes, where the text length is the column's, cut to what its field
// can yield in the query's tables (a text field its length, a date the longest date text, a
// number or logical nothing); the block's column records carry the text length that gives the
// slot. Texts are cut to the column's own text length.
// The block is built in place: header room and the column records come first and the images
// are appended behind them, the area growing geometrically (doubling), so a large run neither
// copies its images over and over nor keeps a second copy when the block is finished.
// A run's new block is built beside the previous one, which is let go only when the load has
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
class CDateTimeTexts;
class CExtractFile;
class CLoadProgress;
class CCriterion;
class CQueryColumn;
class CQueryDefinition;
class CQueryPrompter;
class CQueryResult;
class CQueueTable;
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
    // Called before a scan of table asks for the status texts of its records, and with null
    // after it: the fields those texts need can be found once, not by name per record.
    virtual void PrepareStatusTexts(const CQueueTable* table) { (void)table; }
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
    // The progress hears of a load after every this many records read.
    static constexpr DWORD PROGRESS_STEP = 4096;

    // Makes definition current (not owned; it must outlive its use here) and runs it. Returns
    // the new result (owned by the record set) or null: a cancelled prompt or a load that the
    // progress stopped (ERROR_CANCELLED; the previous definition, criteria, columns and result
    // stay), or a run that failed (GetLoadFailure says why; the record set then holds no
    // result). Refused (null, ERROR_INVALID_FUNCTION, nothing changed) while a load runs, as it
    // may when the progress lets events through.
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
    // The result block of that run (header, column records, images); null with no result.
    const BYTE* GetResultBlock() const { return m_block; }
    size_t GetResultBlockSize() const { return m_blockSize; }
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

    // The largest result block a run may build; an image that would not fit fails as a failed
    // allocation does. Default: what the block's 32-bit size field can describe.
    void SetBlockLimit(size_t bytes) { m_blockLimit = bytes; }

private:
    struct CImageArea;
    struct CScanProgress;
    struct CLoadState;

    void ReloadCriteria();
    BOOL PromptAnswers();
    void FreeResult();
    // FreeResult, telling the document first when there is a result to free.
    void ReleaseResult();
    static void NoteCut(CLoadCut& cut, size_t tableIndex, DWORD error);
    void RebuildColumns();
    BOOL ColumnsMatchDefinition() const;
    // Builds the new result beside the previous one and puts it in its place; a load that
    // fails leaves no result, a stopped one the previous result.
    BOOL Load();
    BOOL BuildBlock(CLoadState& state);
    // The built block becomes the result, the previous one going first.
    BOOL TakeResult(CLoadState& state);
    struct CSlotFill;
    // The slot size of every column: what the column's text length gives, cut to what its
    // field can yield in any of the query's tables (opened for it once each), and the record
    // count of each table of the list. FALSE when a table cannot be opened, which failedTable
    // then names.
    BOOL PlanSlots(std::vector<DWORD>& slotSizes, std::vector<DWORD>& recordCounts, size_t& failedTable) const;
    // FALSE when the table cannot be opened; a stop asked by the progress ends the scan and
    // is noted in the state.
    BOOL LoadTable(size_t tableIndex, const std::vector<DWORD>& slotSizes, uint64_t imageSize,
                   CLoadState& state);
    // What each column takes from the table's fields, decided once before its scan.
    std::vector<CSlotFill> PlanFills(const CQueueTable& table, const std::vector<DWORD>& slotSizes) const;
    void FillImage(CQueueTable& table, DWORD tableIndex, const std::vector<CSlotFill>& fills,
                   CDateTimeTexts& dateTexts, BYTE* image);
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
    BYTE* m_block = nullptr;
    size_t m_blockSize = 0;
    size_t m_blockPages = 0;  // the bytes of pages the block holds
    size_t m_blockLimit;
    std::unique_ptr<CQueryResult> m_result;
    CLoadCut m_loadCut;
    CLoadFailure m_loadFailure;
    std::vector<COutcome> m_loadNotices;
};
