#include "query/RecordSet.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Memory.h"
#include "platform/UserInterface.h"
#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/DateValue.h"
#include "query/ExtractFile.h"
#include "query/LoadProgress.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "query/RecordFilter.h"
#include "storage/DateTimeFormat.h"
#include "storage/DateTimeTexts.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/FormulaText.h"
#include "storage/FileTime.h"
#include "storage/KeepError.h"
#include "storage/StringBuffer.h"
#include "storage/TextFunctions.h"
#include "storage/Utf8Text.h"

namespace {

// The image area starts at this size and doubles from there.
constexpr size_t INITIAL_AREA = 64 * 1024;
// From this size on the area asks for large pages: the sorts and the list walk its images in
// any order.
constexpr size_t LARGE_PAGE_AREA = 4 * 1024 * 1024;
// String table texts of the status words of the criteria text.
constexpr DWORD STRING_PENDING = 102;
constexpr DWORD STRING_SENT = 109;
constexpr DWORD STRING_READ = 110;
constexpr DWORD STRING_UNREAD = 111;
constexpr DWORD STRING_FAILED = 112;
constexpr DWORD STRING_ALL = 194;
constexpr DWORD OWN_STRING_TABLE = 0x10000;

BOOL Contains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// Date texts are made in a work area of this size; no date and time text comes near it.
constexpr int DATE_WORK_SIZE = 256;

// The longest text FormatDateTime makes at size in the user's locale, found by formatting a
// date of each month on each day of the week, before and after noon, at 59 minutes and seconds;
// kept per size and kind.
class CDateTextLengths {
public:
    DWORD GetLongest(int size, BOOL dateOnly)
    {
        size = std::min(size, DATE_WORK_SIZE);
        for (const CEntry& entry : m_entries) {
            if (entry.size == size && entry.dateOnly == dateOnly)
                return entry.longest;
        }
        DWORD longest = 0;
        char text[DATE_WORK_SIZE];
        for (WORD month = 1; month <= 12; ++month) {
            for (WORD day = 22; day <= 28; ++day) {
                for (WORD hour : {10, 22}) {
                    const SYSTEMTIME time = {2099, month, 0, day, hour, 59, 59, 0};
                    FormatDateTime(time, text, size, dateOnly);
                    longest = std::max<DWORD>(longest, static_cast<DWORD>(strlen(text)));
                }
            }
        }
        m_entries.push_back({size, dateOnly, longest});
        return longest;
    }

private:
    struct CEntry {
        int size;
        BOOL dateOnly;
        DWORD longest;
    };
    std::vector<CEntry> m_entries;
};

BOOL IsStatusColumn(const CQueryColumn& column)
{
    return strcasecmp(column.GetName(), "STATUS") == 0;
}

// The most characters the column can take from its field in table: the column keeps as many as
// its text length says, its slot holds the terminator beyond them. For the status text, which
// the field does not bound, the longest status text.
DWORD TextNeed(const CQueueTable& table, const CQueryColumn& column, CDateTextLengths& dateTexts)
{
    const int field = table.FindField(column.GetName());
    const DWORD kept = column.GetTextLength();
    if (field < 0 || kept == 0)
        return 0;
    if (IsStatusColumn(column))
        return std::min<DWORD>(kept, CRecordSetDocument::STATUS_TEXT_SIZE - 1);
    const char type = table.GetFieldType(field);
    const bool dateField = type == 'D' || type == 'T';
    switch (column.GetTypeCode()) {
    case CQueryColumn::TYPE_TEXT:
        if (dateField)
            return std::min<DWORD>(dateTexts.GetLongest(100, type == 'D'), kept);
        return std::min<DWORD>(static_cast<DWORD>(table.GetFieldInfo(field)->length), kept);
    case CQueryColumn::TYPE_LOGICAL:
        return 1;
    case CQueryColumn::TYPE_DATE:
        return dateField ? dateTexts.GetLongest(static_cast<int>(std::min<DWORD>(kept + 1, DATE_WORK_SIZE)), FALSE) : 0;
    default:
        return 0;
    }
}

// The text length a column record gives for a slot of slotSize bytes: its own when that gives
// the slot already, else the characters the slot keeps.
DWORD TextLengthOfSlot(DWORD slotSize, DWORD textLength)
{
    return CResultColumn::SlotSizeFor(textLength) == slotSize ? textLength : slotSize - 5;
}

void ShowMessage(const char* text)
{
    Platform::GetUserInterface().MessageBox(text, nullptr, Platform::MB_OK);
}

}  // namespace

// The growing result block of a load: header room and column records first, then the images.
// The area doubles when it is full, so n images cost O(n) copying at most.
struct CRecordSet::CImageArea {
    BYTE* data = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    size_t limit = 0;

    ~CImageArea() { Platform::FreePages(data, capacity); }

    BOOL Reserve(size_t needed)
    {
        if (needed <= capacity)
            return TRUE;
        if (needed > limit)
            return FailWith(ERROR_OUTOFMEMORY);
        size_t wanted = std::max({needed, capacity * 2, INITIAL_AREA});
        wanted = std::min(wanted, limit);
        // Pages of their own: growing moves them and never copies the images.
        BYTE* grown = static_cast<BYTE*>(Platform::ResizePages(data, capacity, wanted));
        if (!grown && wanted > needed) {
            wanted = needed;
            grown = static_cast<BYTE*>(Platform::ResizePages(data, capacity, wanted));
        }
        if (!grown)
            return FailWith(ERROR_OUTOFMEMORY);
        data = grown;
        capacity = wanted;
        if (capacity >= LARGE_PAGE_AREA)
            Platform::AdviseLargePages(data, capacity);
        return TRUE;
    }

    // Room for an image of size bytes at the end of the area, not cleared (its filling
    // writes every byte), or null.
    BYTE* Append(uint64_t size)
    {
        if (size > limit - used || !Reserve(used + size))
            return nullptr;
        BYTE* image = data + used;
        used += size;
        return image;
    }
};

// How far a reading of the query's tables (a load or an extract) has come, for the progress:
// the records of the tables already read, deleted ones included, of the sum of their counts.
// The progress hears of it every PROGRESS_STEP records, which costs a scan one decrement and
// branch per record.
struct CRecordSet::CScanProgress {
    explicit CScanProgress(CLoadProgress* listener) : progress(listener) {}

    // The reading begins, with counts holding each table's record count as planned.
    void Begin()
    {
        for (const DWORD count : counts)
            total += count;
        if (progress) {
            begun = TRUE;
            progress->OnLoadBegin(total);
        }
    }
    // The scan of table index goes to count records, the count its First read: the total
    // follows a table that grew since it was planned.
    void BeginTable(size_t index, uint64_t count)
    {
        total = total - counts[index] + count;
        counts[index] = static_cast<DWORD>(count);
        tableCount = count;
        untilStep = PROGRESS_STEP;
    }
    // Before each record of the scan is used; FALSE when the progress asks to stop, the records
    // read then counted up to this one.
    BOOL Step(const CQueueTable& table)
    {
        if (!progress || --untilStep != 0)
            return TRUE;
        untilStep = PROGRESS_STEP;
        const uint64_t position = std::min(static_cast<uint64_t>(table.GetCurrentRecord()) + 1, tableCount);
        if (progress->OnLoadProgress(read + position, total))
            return TRUE;
        stopped = TRUE;
        read += position;
        return FALSE;
    }
    // The scan of the table ended (not stopped) having read records of it.
    void EndTable(uint64_t records) { read += std::min(records, tableCount); }
    // The reading ended, however it ended.
    void End()
    {
        if (begun)
            progress->OnLoadEnd(read, total);
    }

    CLoadProgress* progress;  // null: nobody is told
    uint64_t read = 0;
    uint64_t total = 0;
    std::vector<DWORD> counts;
    uint64_t tableCount = 0;  // the count of the table being scanned
    DWORD untilStep = PROGRESS_STEP;
    BOOL begun = FALSE;  // the progress was told of the reading
    BOOL stopped = FALSE;
};

// A load under way: the area of its images, where its reading was cut short, and how far it
// has read of how much.
struct CRecordSet::CLoadState : CScanProgress {
    explicit CLoadState(CLoadProgress* listener) : CScanProgress(listener) {}

    CImageArea area;
    CLoadCut cut;
    // The table that could not be opened, when one could not.
    BOOL tableFailed = FALSE;
    size_t failedTable = 0;
};

// One column's part of an image, for the table being scanned: what to take from which field,
// how many characters the column's text length keeps, and the room its slot has for a text.
struct CRecordSet::CSlotFill {
    enum Kind : BYTE { NOTHING, STATUS, TEXT, DATE_TEXT, NUMBER, LOGICAL, DATE };

    Kind kind;
    int field;
    int length;   // the text length: the most characters a text keeps
    DWORD area;   // the slot's bytes after its value: the text and its terminator
};

CRecordSet::CRecordSet(CRecordSetDocument* document)
    : m_document(document), m_blockLimit(UINT32_MAX)
{
}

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

CCriterion* CRecordSet::FindCriterion(const char* name) const
{
    for (const auto& group : m_groups) {
        if (CCriterion* criterion = group->FindByName(name))
            return criterion;
    }
    return nullptr;
}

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

CCriterion* CRecordSet::AddCriterion(const char* name)
{
    const std::string text = std::string(name ? name : "") + "=";
    m_groups.push_back(std::make_unique<CCriteriaGroup>(text.c_str()));
    return m_groups.back()->GetAt(0);
}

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
    m_loading = TRUE;
    const BOOL loaded = Load();
    m_loading = FALSE;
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

BOOL CRecordSet::PromptAnswers()
{
    std::vector<CCriterion*> prompted;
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

void CRecordSet::ReleaseResult()
{
    if (m_result && m_document)
        m_document->OnResultReleasing();
    FreeResult();
}

void CRecordSet::FreeResult()
{
    m_result.reset();
    m_loadCut = CLoadCut();
    Platform::FreePages(m_block, m_blockPages);
    m_block = nullptr;
    m_blockPages = 0;
    m_blockSize = 0;
}

void CRecordSet::RebuildColumns()
{
    m_columns.clear();
    const size_t count = m_definition->GetColumnCount();
    for (size_t i = 0; i < count; ++i)
        m_columns.push_back(std::make_unique<CQueryColumn>(m_definition->GetColumnRecord(i)));
}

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

BOOL CRecordSet::IsEndOfTable(DWORD error)
{
    return error == ERROR_NO_MORE_ITEMS || error == ERROR_HANDLE_EOF;
}

void CRecordSet::NoteCut(CLoadCut& cut, size_t tableIndex, DWORD error)
{
    if (cut.cut)
        return;
    cut.cut = TRUE;
    cut.table = tableIndex;
    cut.error = error;
}

BOOL CRecordSet::Load()
{
    CLoadState state(m_progress);
    const BOOL built = BuildBlock(state);
    state.End();
    if (state.stopped) {
        m_stopped = TRUE;
        return FailWith(ERROR_CANCELLED);
    }
    if (!built || !TakeResult(state)) {
        const DWORD error = Platform::GetLastError();
        ReleaseResult();
        m_loadFailure = {TRUE, state.tableFailed, state.failedTable, error};
        return FailWith(error);
    }
    return TRUE;
}

BOOL CRecordSet::BuildBlock(CLoadState& state)
{
    std::vector<DWORD> slotSizes;
    if (!PlanSlots(slotSizes, state.counts, state.failedTable)) {
        state.tableFailed = TRUE;
        return FALSE;
    }
    state.Begin();
    uint64_t imageSize = CQueryResult::IMAGE_HEADER_SIZE;
    for (const DWORD slotSize : slotSizes)
        imageSize += slotSize;

    const size_t columnRecords = m_definition->GetColumnCount();
    CImageArea& area = state.area;
    area.limit = m_blockLimit;
    area.used = CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * columnRecords;

    const size_t tableCount = m_definition->GetTableCount();
    for (size_t t = 0; t < tableCount && !state.stopped; ++t) {
        if (!LoadTable(t, slotSizes, imageSize, state)) {
            state.tableFailed = TRUE;
            state.failedTable = t;
            return FALSE;
        }
    }
    if (state.stopped)
        return FALSE;

    if (!area.Reserve(area.used)) {
        ShowMessage("LocalReAlloc");
        return FALSE;
    }
    const size_t imageOffset =
        CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * columnRecords;
    const uint64_t imageCount = (area.used - imageOffset) / imageSize;
    BYTE* block = area.data;
    WriteLittleEndian32(block, CQueryResult::MAGIC);
    WriteLittleEndian32(block + 4, static_cast<DWORD>(area.used));
    WriteLittleEndian32(block + 8, CQueryResult::HEADER_SIZE);
    WriteLittleEndian32(block + 12, static_cast<DWORD>(imageCount));
    WriteLittleEndian32(block + 16, static_cast<DWORD>(imageOffset));
    for (size_t i = 0; i < columnRecords; ++i) {
        BYTE* record = block + CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * i;
        memcpy(record, m_definition->GetColumnRecord(i), CQueryResult::COLUMN_RECORD_SIZE);
        // The copy describes the slot as laid out; the query file keeps the column's own.
        if (i < slotSizes.size())
            WriteLittleEndian32(record + CQueryColumn::TEXT_LENGTH_POSITION,
                                TextLengthOfSlot(slotSizes[i], ReadLittleEndian32(record + CQueryColumn::TEXT_LENGTH_POSITION)));
    }

    // Give back the unused end of the last doubling.
    if (BYTE* exact = static_cast<BYTE*>(Platform::ResizePages(block, area.capacity, area.used))) {
        area.data = exact;
        area.capacity = area.used;
    }
    return TRUE;
}

BOOL CRecordSet::TakeResult(CLoadState& state)
{
    CImageArea& area = state.area;
    std::unique_ptr<CQueryResult> result;
    try {
        result = std::make_unique<CQueryResult>(area.data, area.used);
    } catch (const std::bad_alloc&) {
        // The rows of the result cannot be had: no result, as when a table cannot be read.
        return FailWith(ERROR_OUTOFMEMORY);
    }
    ReleaseResult();
    m_result = std::move(result);
    m_block = area.data;
    m_blockSize = area.used;
    m_blockPages = area.capacity;
    m_loadCut = state.cut;
    area.data = nullptr;
    area.capacity = 0;
    return TRUE;
}

BOOL CRecordSet::LoadTable(size_t tableIndex, const std::vector<DWORD>& slotSizes,
                           uint64_t imageSize, CLoadState& state)
{
    CQueueTable table(m_definition->GetTablePath(tableIndex), Platform::ACCESS_READ,
                      Platform::SHARE_READ_WRITE);
    if (!table.Open())
        return FALSE;
    const std::vector<CSlotFill> fills = PlanFills(table, slotSizes);
    CDateTimeTexts dateTexts;
    CRecordFilter filter(table, m_groups);
    if (m_document)
        m_document->PrepareStatusTexts(&table);

    BOOL found = table.First();
    const uint64_t count = table.GetRecordCount();
    state.BeginTable(tableIndex, count);
    for (; found; found = table.Next()) {
        if (!state.Step(table))
            break;
        if (!filter.Passes(table))
            continue;
        BYTE* image = state.area.Append(imageSize);
        if (!image) {
            NoteCut(state.cut, tableIndex, ERROR_OUTOFMEMORY);
            ShowMessage("LocalReAlloc");
            break;
        }
        FillImage(table, static_cast<DWORD>(tableIndex), fills, dateTexts, image);
    }
    if (!found && !IsEndOfTable(Platform::GetLastError()))
        NoteCut(state.cut, tableIndex, Platform::GetLastError());
    if (!state.stopped) {
        // A scan cut short read up to its current record.
        const BOOL cutHere = state.cut.cut && state.cut.table == tableIndex;
        const uint64_t position = static_cast<uint64_t>(std::max(table.GetCurrentRecord(), -1L) + 1);
        state.EndTable(cutHere ? position : count);
    }
    if (m_document)
        m_document->PrepareStatusTexts(nullptr);
    table.Close();
    return TRUE;
}

BOOL CRecordSet::PlanSlots(std::vector<DWORD>& slotSizes, std::vector<DWORD>& recordCounts,
                           size_t& failedTable) const
{
    CDateTextLengths dateTexts;
    std::vector<DWORD> needed(m_columns.size(), 0);
    std::vector<std::pair<std::string, DWORD>> planned;
    recordCounts.clear();
    for (size_t t = 0; t < m_definition->GetTableCount(); ++t) {
        const char* path = m_definition->GetTablePath(t);
        const auto known = std::find_if(planned.begin(), planned.end(),
                                        [path](const auto& table) { return table.first == path; });
        if (known != planned.end()) {
            recordCounts.push_back(known->second);
            continue;
        }
        CQueueTable table(path, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        if (!table.Open()) {
            failedTable = t;
            return FALSE;
        }
        planned.emplace_back(path, table.GetRecordCount());
        recordCounts.push_back(table.GetRecordCount());
        for (size_t i = 0; i < m_columns.size(); ++i)
            needed[i] = std::max(needed[i], TextNeed(table, *m_columns[i], dateTexts));
        table.Close();
    }
    slotSizes.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const uint64_t whole = CResultColumn::SlotSizeFor(m_columns[i]->GetTextLength());
        slotSizes.push_back(static_cast<DWORD>(std::min<uint64_t>(whole, CResultColumn::SlotSizeFor(needed[i]))));
    }
    return TRUE;
}

std::vector<CRecordSet::CSlotFill> CRecordSet::PlanFills(const CQueueTable& table,
                                                         const std::vector<DWORD>& slotSizes) const
{
    std::vector<CSlotFill> fills;
    fills.reserve(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const CQueryColumn& column = *m_columns[i];
        const int field = table.FindField(column.GetName());
        CSlotFill fill = {CSlotFill::NOTHING, field, static_cast<int>(column.GetTextLength()), slotSizes[i] - 4};
        const char type = field >= 0 ? table.GetFieldType(field) : 0;
        if (field < 0)
            fill.kind = CSlotFill::NOTHING;
        else if (IsStatusColumn(column))
            fill.kind = CSlotFill::STATUS;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_TEXT)
            fill.kind = type == 'D' || type == 'T' ? CSlotFill::DATE_TEXT : CSlotFill::TEXT;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_NUMBER)
            fill.kind = CSlotFill::NUMBER;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_LOGICAL)
            fill.kind = CSlotFill::LOGICAL;
        else if (column.GetTypeCode() == CQueryColumn::TYPE_DATE)
            fill.kind = CSlotFill::DATE;
        fills.push_back(fill);
    }
    return fills;
}

void CRecordSet::FillImage(CQueueTable& table, DWORD tableIndex, const std::vector<CSlotFill>& fills,
                           CDateTimeTexts& dateTexts, BYTE* image)
{
    WriteLittleEndian32(image, static_cast<DWORD>(table.GetCurrentRecord()));
    WriteLittleEndian32(image + 4, tableIndex);
    // The dates are read first and the places of their texts asked for: each is a cache miss,
    // and so they overlap one another and the filling of the slots before them.
    constexpr size_t READ_DATES = 8;
    SYSTEMTIME dates[READ_DATES];
    BOOL present[READ_DATES];
    size_t dateCount = 0;
    for (const CSlotFill& fill : fills) {
        if (fill.kind != CSlotFill::DATE || dateCount == READ_DATES)
            continue;
        present[dateCount] = table.GetDate(fill.field, dates[dateCount]);
        if (present[dateCount] && fill.length > 0)
            dateTexts.Prefetch(dates[dateCount], FALSE);
        ++dateCount;
    }
    size_t dateIndex = 0;
    BYTE* slot = image + CQueryResult::IMAGE_HEADER_SIZE;
    for (const CSlotFill& fill : fills) {
        char* text = reinterpret_cast<char*>(slot + 4);
        const int n = fill.length;
        DWORD value = 0;
        text[0] = 0;
        switch (fill.kind) {
        case CSlotFill::NOTHING:
            break;
        case CSlotFill::STATUS:
            value = table.GetInteger(fill.field);
            if (n > 0 && m_document)
                m_document->GetStatusText(table, text, std::min(n + 1, static_cast<int>(fill.area)), value);
            break;
        case CSlotFill::TEXT: {
            // The field's text is copied from where it lies, its length known: the slot is
            // cleared behind it without looking for its end.
            const char* span;
            size_t length;
            if (n <= 0 || !table.GetTextSpan(fill.field, std::min(n, static_cast<int>(fill.area) - 1), span, length))
                break;
            memcpy(text, span, length);
            memset(text + length, 0, fill.area - length);
            WriteLittleEndian32(slot, value);
            slot += fill.area + 4;
            continue;
        }
        case CSlotFill::DATE_TEXT:
            // A date's text keeps one character less than the size it is given.
            if (n > 0)
                table.GetText(fill.field, text, std::min(n + 1, static_cast<int>(fill.area)));
            break;
        case CSlotFill::NUMBER:
            value = table.GetInteger(fill.field);
            break;
        case CSlotFill::LOGICAL: {
            const BOOL logical = table.GetLogical(fill.field);
            value = logical ? 1 : 0;
            strcpy(text, logical ? "T" : "F");
            break;
        }
        case CSlotFill::DATE: {
            SYSTEMTIME date;
            const size_t read = dateIndex++;
            if (read < dateCount ? !present[read] : !table.GetDate(fill.field, date))
                break;
            if (read < dateCount)
                date = dates[read];
            value = CDateValue::FieldSeconds(date);
            if (n > 0) {
                char work[DATE_WORK_SIZE];
                dateTexts.Format(date, work, std::min(n + 1, DATE_WORK_SIZE), FALSE);
                const size_t length = std::min(strlen(work), size_t(fill.area) - 1);
                memcpy(text, work, length);
                text[length] = 0;
            }
            break;
        }
        }
        WriteLittleEndian32(slot, value);
        // Only what the text leaves of its slot is cleared.
        const size_t used = strlen(text);
        memset(text + used, 0, fill.area - used);
        slot += fill.area + 4;
    }
}

BOOL CRecordSet::Accept(CQueueTable& table) const
{
    CRecordFilter filter(table, m_groups);
    return filter.Passes(table);
}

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
    const DWORD error = Platform::GetLastError();
    scan.End();
    m_loading = FALSE;
    if (scan.stopped)
        return FailWith(ERROR_CANCELLED);
    Platform::SetLastError(error);
    return extracted;
}

BOOL CRecordSet::WriteExtract(const char* extractPath, CScanProgress& scan) const
{
    // Every table is opened first: the progress is told the sum of their counts at the start.
    std::vector<std::unique_ptr<CQueueTable>> tables;
    for (size_t t = 0; t < m_definition->GetTableCount(); ++t) {
        tables.push_back(std::make_unique<CQueueTable>(m_definition->GetTablePath(t), Platform::ACCESS_READ,
                                                       Platform::SHARE_READ_WRITE));
        if (!tables.back()->Open())
            return FALSE;
        scan.counts.push_back(tables.back()->GetRecordCount());
    }
    scan.Begin();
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

BOOL CRecordSet::ExtractTable(size_t tableIndex, CQueueTable& table, CExtractFile& extract,
                              CScanProgress& scan) const
{
    CRecordFilter filter(table, m_groups);
    BOOL found = table.First();
    const uint64_t count = table.GetRecordCount();
    scan.BeginTable(tableIndex, count);
    for (; found; found = table.Next()) {
        if (!scan.Step(table))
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

BOOL CRecordSet::ExtractRecords(const char* extractPath, const std::vector<CQueueTable*>& tables)
{
    if (!m_definition || !m_definition->IsValid() || m_definition->GetTableCount() == 0)
        return FailWith(ERROR_INVALID_DATA);
    for (const CQueueTable* table : tables) {
        if (!table)
            return FailWith(ERROR_INVALID_HANDLE);
    }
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

void CRecordSet::GetCriteriaText(CStringBuffer& text) const
{
    // The answers are the user's texts: quoted as a whole, so a quote in one stays text.
    std::string criteria;
    for (const auto& group : m_groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            const CCriterion* criterion = group->GetAt(i);
            const char* name = criterion->GetName();
            const int op = criterion->GetOperator();
            if ((!*criterion->GetAnswer() && op != CCriterion::OPERATOR_NONE) ||
                strcmp(name, "VIEWED") == 0 || strcmp(name, "COMP_DATE") == 0)
                break;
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
