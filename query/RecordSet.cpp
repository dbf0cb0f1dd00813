/*
 * Runs a query definition over its tables and keeps the result, writes matching records to an
 * extract file, and puts the criteria into words. A run takes its criteria first, then the user's
 * answers, then the columns, and last loads the records with all three. The earlier result stays
 * in place until a new one is complete or the run fails, and a cancelled run puts back the earlier
 * definition along with the criteria and columns it had replaced. Loads and query extracts share
 * the flag m_loading, which turns away a second one started while the first is at work.
 */
#include "query/RecordSet.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/ExtractFile.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryLoad.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "query/RecordFilter.h"
#include "query/ScanProgress.h"
#include "query/StatusTexts.h"
#include "storage/DateTimeFormat.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/FormulaText.h"
#include "storage/KeepError.h"
#include "storage/StringBuffer.h"
#include "storage/Utf8Text.h"

namespace {

// String table texts of the status words of the criteria text.
constexpr DWORD STRING_PENDING = 102;
constexpr DWORD STRING_SENT = 109;
constexpr DWORD STRING_READ = 110;
constexpr DWORD STRING_UNREAD = 111;
constexpr DWORD STRING_FAILED = 112;
constexpr DWORD STRING_ALL = 194;
// Added to a string number to form the code given to CErrorText: 109 becomes 65645, beyond the
// 16-bit numbers.
constexpr DWORD OWN_STRING_TABLE = 0x10000;

BOOL Contains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// The document's status texts, one at a time: the document may keep what it found last.
class CDocumentStatusTexts : public CStatusTexts {
public:
    explicit CDocumentStatusTexts(CRecordSetDocument& document) : m_document(document) {}

    void GetText(const CQueueTable& table, char* buffer, int size, DWORD code) override
    {
        // Static, so one lock serves every instance: readers that each have an object of their own
        // still take turns at the document.
        static std::mutex oneAtATime;
        std::lock_guard<std::mutex> hold(oneAtATime);
        m_document.GetStatusText(const_cast<CQueueTable&>(table), buffer, size, code);
    }

private:
    CRecordSetDocument& m_document;
};

}  // namespace

// The object returned keeps a reference to this document, so it must not outlive it.
std::unique_ptr<CStatusTexts> CRecordSetDocument::MakeStatusTexts(const CQueueTable& table)
{
    (void)table;
    return std::make_unique<CDocumentStatusTexts>(*this);
}

CRecordSet::CRecordSet(CRecordSetDocument* document)
    : m_document(document),
      m_blockLimit(UINT32_MAX),
      m_mostParts(std::min<size_t>(Platform::GetUsableProcessorCount(), MOST_PARTS))
{
}

// Frees without telling the document, unlike ReleaseResult: no OnResultReleasing call comes from
// here.
CRecordSet::~CRecordSet()
{
    FreeResult();
}

CCriteriaGroup* CRecordSet::GetGroup(int index) const
{
    if (index < 0 || index >= GetGroupCount())
        return nullptr;
    return m_groups[index].get();
}

const CQueryColumn* CRecordSet::GetColumn(int index) const
{
    if (index < 0 || index >= GetColumnCount())
        return nullptr;
    return m_columns[index].get();
}

// Goes through the groups in order and takes the first match, so a criterion of the same name in a
// later group is not reached.
CCriterion* CRecordSet::FindCriterion(const char* name) const
{
    for (const auto& group : m_groups) {
        if (CCriterion* criterion = group->FindByName(name))
            return criterion;
    }
    return nullptr;
}

// Finds the criterion by its address, not its name, so a pointer that no group holds gives FALSE
// without being read. The group stays in the list even if this was its last criterion, which keeps
// the positions of the other groups.
BOOL CRecordSet::RemoveCriterion(CCriterion* criterion)
{
    for (const auto& group : m_groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            if (group->GetAt(i) == criterion)
                return group->Remove(criterion);
        }
    }
    return FALSE;
}

// Puts the new criterion into a group of its own at the end, made from the text "name=". The group
// owns the criterion returned. Groups are held by pointer, so growing the list leaves criterion
// pointers handed out earlier valid, such as those a prompter is working with.
CCriterion* CRecordSet::AddCriterion(const char* name)
{
    const std::string text = std::string(name ? name : "") + "=";
    m_groups.push_back(std::make_unique<CCriteriaGroup>(text.c_str()));
    return m_groups.back()->GetAt(0);
}

// Returns the new result, or null when the run was refused, failed or was cancelled. After a
// cancelled run null is returned although the earlier result is still held; m_cancelled tells the
// two cases apart.
const CQueryResult* CRecordSet::Run(CQueryDefinition* definition, BOOL prompt,
                                    BOOL rebuildColumns, BOOL reloadCriteria)
{
    // The load that runs reads the definition, groups and columns: none of them may change.
    if (m_loading) {
        FailWith(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    m_cancelled = FALSE;
    m_stopped = FALSE;
    m_loadFailure = CLoadFailure();
    m_loadNotices.clear();
    // Kept before the new definition is set, since the criteria and columns are built from
    // m_definition from here on.
    CQueryDefinition* const previousDefinition = m_definition;
    m_definition = definition;
    if (!definition || !definition->IsValid()) {
        ReleaseResult();
        m_loadFailure = {TRUE, FALSE, 0, ERROR_INVALID_DATA};
        FailWith(ERROR_INVALID_DATA);
        return nullptr;
    }
    // What a cancelled run puts back.
    std::vector<std::unique_ptr<CCriteriaGroup>> previousGroups;
    std::vector<std::unique_ptr<CQueryColumn>> previousColumns;
    // rebuilt says whether the columns were moved out. Without that check, a cancelled prompt
    // would replace the current columns with the still empty previousColumns; the test of
    // reloadCriteria protects the groups in the same way.
    const auto restore = [&](BOOL rebuilt) {
        m_definition = previousDefinition;
        if (reloadCriteria)
            m_groups = std::move(previousGroups);
        if (rebuilt)
            m_columns = std::move(previousColumns);
        m_cancelled = TRUE;
    };
    if (reloadCriteria) {
        previousGroups = std::move(m_groups);
        ReloadCriteria();
    }
    // Asked before the columns are touched, so a cancelled prompt has just the definition and the
    // criteria to put back.
    if (prompt && !PromptAnswers()) {
        restore(FALSE);
        return nullptr;
    }
    // The images are laid out by the column list and described by the definition's column
    // records: a list made from another definition is rebuilt, or the two would disagree.
    const BOOL rebuild = rebuildColumns || !ColumnsMatchDefinition();
    if (rebuild) {
        previousColumns = std::move(m_columns);
        RebuildColumns();
    }
    // Set around the load alone, so a call that comes back into Run or ExtractQuery meanwhile is
    // refused.
    m_loading = TRUE;
    const BOOL loaded = Load();
    m_loading = FALSE;
    // A stopped load is undone here. One that failed for another reason is not: the new
    // definition, criteria and columns stay, and Load has already released the old result.
    if (m_stopped)
        restore(rebuild);
    if (!loaded)
        return nullptr;
    return m_result.get();
}

void CRecordSet::ReloadCriteria()
{
    m_groups.clear();
    const size_t count = m_definition->GetGroupCount();
    for (size_t i = 0; i < count; ++i)
        m_groups.push_back(std::make_unique<CCriteriaGroup>(*m_definition, i));
}

// Gives each criterion of the definition its answer. A value without "%" is its own answer; one
// with "%" is left to the prompter. With nothing to ask, or no prompter, the run goes on as if
// confirmed.
BOOL CRecordSet::PromptAnswers()
{
    std::vector<CCriterion*> prompted;
    // Groups beyond the definition's own, added through AddCriterion, keep the answers they have:
    // with 3 groups in the definition and 5 in the list, the first 3 are visited. The smaller
    // count also keeps the index within m_groups when groups are fewer.
    const size_t count = std::min(m_definition->GetGroupCount(), m_groups.size());
    for (size_t g = 0; g < count; ++g) {
        const CCriteriaGroup& group = *m_groups[g];
        for (size_t i = 0; i < group.GetCount(); ++i) {
            CCriterion* criterion = group.GetAt(i);
            if (Contains(criterion->GetValue(), "%"))
                prompted.push_back(criterion);
            else
                criterion->SetAnswer(criterion->GetValue());
        }
    }
    if (prompted.empty() || !m_prompter)
        return TRUE;
    return m_prompter->Prompt(*this, static_cast<int>(m_definition->GetFileType()), prompted);
}

// Tells the document before anything is freed, while the rows and columns it may be using still
// exist.
void CRecordSet::ReleaseResult()
{
    if (m_result && m_document)
        m_document->OnResultReleasing();
    FreeResult();
}

// The cut describes the result, so both are cleared together.
void CRecordSet::FreeResult()
{
    m_result.reset();
    m_loadCut = CLoadCut();
}

size_t CRecordSet::GetResultBytes() const
{
    return m_result ? m_result->GetBytes() : 0;
}

void CRecordSet::RebuildColumns()
{
    m_columns.clear();
    const size_t count = m_definition->GetColumnCount();
    for (size_t i = 0; i < count; ++i)
        m_columns.push_back(std::make_unique<CQueryColumn>(m_definition->GetColumnRecord(i)));
}

// Compares position by position, so the same columns in another order do not match. Type, text
// length and exact name count; each definition record is read through a temporary CQueryColumn so
// that both sides are decoded alike.
BOOL CRecordSet::ColumnsMatchDefinition() const
{
    if (m_columns.size() != m_definition->GetColumnCount())
        return FALSE;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const CQueryColumn record(m_definition->GetColumnRecord(i));
        const CQueryColumn& column = *m_columns[i];
        if (record.GetTypeCode() != column.GetTypeCode() ||
            record.GetTextLength() != column.GetTextLength() ||
            strcmp(record.GetName(), column.GetName()) != 0)
            return FALSE;
    }
    return TRUE;
}

// First and Next return FALSE both at the end of a table and on a failed read, and the last error
// tells which. These two codes mean the records ran out; any other means that some were not read.
BOOL CRecordSet::IsEndOfTable(DWORD error)
{
    return error == ERROR_NO_MORE_ITEMS || error == ERROR_HANDLE_EOF;
}

// Builds the new result completely before the old one is released, so a stopped load costs the
// user nothing, but both can be in memory at once.
BOOL CRecordSet::Load()
{
    CQueryLoad load(*m_definition, m_columns, m_groups, m_document, m_progress, m_blockLimit, m_mostParts);
    std::unique_ptr<CQueryResult> result;
    if (load.Run())
        result = load.MakeResult();
    // Taken before the outcome is looked at, so failed and stopped loads report their parts and
    // notices too.
    m_loadParts = load.GetMostParts();
    m_loadNotices = load.TakeNotices();
    // Checked before the result: a stop makes the load count as cancelled even if a result was
    // made.
    if (load.WasStopped()) {
        m_stopped = TRUE;
        return FailWith(ERROR_CANCELLED);
    }
    if (!result) {
        // Read before ReleaseResult, because the document's handler may change the last error.
        const DWORD error = Platform::GetLastError();
        ReleaseResult();
        m_loadFailure = {TRUE, load.IsTableFailed(), load.GetFailedTable(), error};
        return FailWith(error);
    }
    ReleaseResult();
    m_result = std::move(result);
    // Must follow ReleaseResult, which resets the cut.
    m_loadCut = load.GetCut();
    return TRUE;
}

// Tests the table's current record with a filter made for this one call. A scan should keep one
// filter for the whole table, as ExtractTable does, since making it looks up the fields and reads
// the answers again.
BOOL CRecordSet::Accept(CQueueTable& table) const
{
    CRecordFilter filter(table, m_groups);
    return filter.Passes(table);
}

// Writes the records that pass the present criteria, read anew from the tables; the result held is
// neither used nor changed. A stop by the user is reported as ERROR_CANCELLED, whatever error the
// writing left.
BOOL CRecordSet::ExtractQuery(const char* extractPath)
{
    // The extract reads the definition and the criteria, as a load does.
    if (m_loading)
        return FailWith(ERROR_INVALID_FUNCTION);
    if (!m_definition || !m_definition->IsValid() || m_definition->GetTableCount() == 0)
        return FailWith(ERROR_INVALID_DATA);
    CScanProgress scan(m_progress);
    m_loading = TRUE;
    const BOOL extracted = WriteExtract(extractPath, scan);
    // Saved because ending the progress may change the last error, which must still tell why the
    // extract failed.
    const DWORD error = Platform::GetLastError();
    scan.End();
    m_loading = FALSE;
    if (scan.IsStopped())
        return FailWith(ERROR_CANCELLED);
    Platform::SetLastError(error);
    return extracted;
}

// Opens all tables, then goes through them in the definition's order. The first one that cannot be
// opened or read ends the work before Finish is called.
BOOL CRecordSet::WriteExtract(const char* extractPath, CScanProgress& scan) const
{
    // Every table is opened first: the progress is told the sum of their counts at the start.
    std::vector<std::unique_ptr<CQueueTable>> tables;
    std::vector<DWORD> counts;
    for (size_t t = 0; t < m_definition->GetTableCount(); ++t) {
        tables.push_back(std::make_unique<CQueueTable>(m_definition->GetTablePath(t), Platform::ACCESS_READ,
                                                       Platform::SHARE_READ_WRITE));
        if (!tables.back()->Open())
            return FALSE;
        counts.push_back(tables.back()->GetRecordCount());
    }
    scan.Begin(counts);
    // The records go to the file as they are found; the extract keeps the first table's header,
    // so that table stays open to the end.
    CExtractFile extract(*tables.front());
    if (!extract.Open(extractPath))
        return FALSE;
    for (size_t t = 0; t < tables.size(); ++t) {
        if (!ExtractTable(t, *tables[t], extract, scan))
            return FALSE;
        if (t > 0)
            tables[t].reset();
    }
    return extract.Finish();
}

// Adds the records of one table that pass its filter. The filter learns from the values it meets,
// so each table gets a new one.
BOOL CRecordSet::ExtractTable(size_t tableIndex, CQueueTable& table, CExtractFile& extract,
                              CScanProgress& scan) const
{
    CRecordFilter filter(table, m_groups);
    BOOL found = table.First();
    const uint64_t count = table.GetRecordCount();
    scan.BeginTable(tableIndex, count);
    for (; found; found = table.Next()) {
        // Every record visited is counted, also those the filter rejects, so the progress follows
        // the reading and a stop is noticed even when nothing matches.
        if (!scan.Step(static_cast<uint64_t>(table.GetCurrentRecord()) + 1))
            return FALSE;
        if (filter.Passes(table) && !extract.Add(table))
            return FALSE;
    }
    // An extract cut short by a failed read is no extract of the query.
    if (!IsEndOfTable(Platform::GetLastError()))
        return FALSE;
    scan.EndTable(count);
    return TRUE;
}

// Adds the current record of each table given, in list order and without testing the criteria. The
// caller has to place every table on its record first. An empty list still opens and finishes the
// file.
BOOL CRecordSet::ExtractRecords(const char* extractPath, const std::vector<CQueueTable*>& tables)
{
    if (!m_definition || !m_definition->IsValid() || m_definition->GetTableCount() == 0)
        return FailWith(ERROR_INVALID_DATA);
    // All pointers are checked before the file is opened, so a null in the list does not leave a
    // half-written extract.
    for (const CQueueTable* table : tables) {
        if (!table)
            return FailWith(ERROR_INVALID_HANDLE);
    }
    // Opened apart from the caller's tables: the extract takes its header from the definition's
    // first table, whichever records are added.
    CQueueTable first(m_definition->GetTablePath(0), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    if (!first.Open())
        return FALSE;
    CExtractFile extract(first);
    if (!extract.Open(extractPath))
        return FALSE;
    for (const CQueueTable* table : tables) {
        if (!extract.Add(*table))
            return FALSE;
    }
    return extract.Finish();
}

// Writes each criterion as a bracketed part: without a document, field SIZE with operator ">" and
// answer 10 gives "[SIZE > 10] ". Text is gathered as UTF-8, so names and answers are converted
// from ANSI on the way.
void CRecordSet::GetCriteriaText(CStringBuffer& text) const
{
    // The answers are the user's texts: quoted as a whole, so a quote in one stays text.
    std::string criteria;
    for (const auto& group : m_groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            const CCriterion* criterion = group->GetAt(i);
            const char* name = criterion->GetName();
            const int op = criterion->GetOperator();
            // Leaves the rest of the group, not just this criterion: as in CRecordFilter, a
            // group's tests end at its first empty answer. VIEWED and COMP_DATE are not written
            // themselves; StatusWord looks them up to word the STATUS criterion.
            if ((!*criterion->GetAnswer() && op != CCriterion::OPERATOR_NONE) ||
                strcmp(name, "VIEWED") == 0 || strcmp(name, "COMP_DATE") == 0)
                break;
            // Starts as the field name, which remains when there is no document to give a caption.
            CStringBuffer caption(name);
            if (m_document)
                m_document->GetFieldCaption(name, caption);
            criteria += "[";
            CUtf8Text::AppendAnsi(criteria, caption.GetText());
            if (strcmp(name, "STATUS") == 0) {
                criteria += " is ";
                const CErrorText word(OWN_STRING_TABLE + StatusWord(*criterion));
                CUtf8Text::AppendAnsi(criteria, word.GetText());
            } else {
                criteria += " ";
                criteria += OperatorWord(op);
                criteria += " ";
                criteria += AnswerText(*criterion);
            }
            criteria += "] ";
        }
    }
    text.Assign(QuoteFormulaText(criteria.c_str()).c_str());
}

// Chooses the word from the operator and from the companion criteria in any group, not from the
// status answer. The order matters: VIEWED decides first, whatever the operator. Then ">=" means
// pending if COMP_DATE is there too; without it, ">=" falls through to the word for all.
DWORD CRecordSet::StatusWord(const CCriterion& status) const
{
    if (const CCriterion* viewed = FindCriterion("VIEWED"))
        return strcmp(viewed->GetAnswer(), "TRUE") == 0 ? STRING_READ : STRING_UNREAD;
    const int op = status.GetOperator();
    if (op == CCriterion::OPERATOR_GREATER_OR_EQUAL && FindCriterion("COMP_DATE"))
        return STRING_PENDING;
    if (op == CCriterion::OPERATOR_EQUAL)
        return STRING_SENT;
    if (op == CCriterion::OPERATOR_GREATER)
        return STRING_FAILED;
    return STRING_ALL;
}

const char* CRecordSet::OperatorWord(int op)
{
    switch (op) {
    case CCriterion::OPERATOR_EQUAL:
        return "=";
    case CCriterion::OPERATOR_LESS:
        return "<";
    case CCriterion::OPERATOR_LESS_OR_EQUAL:
        return "<=";
    case CCriterion::OPERATOR_GREATER:
        return ">";
    case CCriterion::OPERATOR_GREATER_OR_EQUAL:
        return ">=";
    case CCriterion::OPERATOR_CONTAINS:
        return "contains";
    default:
        return "";
    }
}

// Returns UTF-8 text. Fields with "DATE" in their name are shown as a date in the locale's format,
// others as the answer stands.
std::string CRecordSet::AnswerText(const CCriterion& criterion)
{
    const char* answer = criterion.GetAnswer();
    std::string text;
    if (!Contains(criterion.GetName(), "DATE")) {
        CUtf8Text::AppendAnsi(text, answer);
        return text;
    }
    SYSTEMTIME date = {};
    if (*answer) {
        // "20240315" is read as year 2024, month 3, day 15. An answer that ends early gives 0 for
        // what is lacking: "2024" has month 0 and day 0.
        date.wYear = CRecordFilter::ReadDigits(answer, 0, 4);
        date.wMonth = CRecordFilter::ReadDigits(answer, 4, 2);
        date.wDay = CRecordFilter::ReadDigits(answer, 6, 2);
    } else {
        Platform::GetLocalTime(date);
    }
    // The locale's texts are the system's own (UTF-8 here, the ANSI code page on Windows).
    char formatted[100];
    CUtf8Text::AppendNative(text, FormatDateTime(date, formatted, sizeof formatted, TRUE));
    return text;
}
