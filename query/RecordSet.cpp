#include "query/RecordSet.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/Clock.h"
#include "platform/UserInterface.h"
#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "storage/DateTimeFormat.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/FormulaText.h"
#include "storage/FileTime.h"
#include "storage/KeepError.h"
#include "storage/StringBuffer.h"
#include "storage/TextFunctions.h"

namespace {

constexpr DWORD SHARE_READ_WRITE = Platform::SHARE_READ | Platform::SHARE_WRITE;
// The image area starts at this size and doubles from there.
constexpr size_t INITIAL_AREA = 64 * 1024;
// Extract records are written in pieces of at most this many bytes.
constexpr DWORD WRITE_PIECE = 1u << 30;
// String table texts of the status words of the criteria text.
constexpr DWORD STRING_PENDING = 102;
constexpr DWORD STRING_SENT = 109;
constexpr DWORD STRING_READ = 110;
constexpr DWORD STRING_UNREAD = 111;
constexpr DWORD STRING_FAILED = 112;
constexpr DWORD STRING_ALL = 194;
constexpr DWORD OWN_STRING_TABLE = 0x10000;

// Seconds since 1970 of a date record taken as it stands; 0 for a date that is no calendar date.
DWORD SecondsOf(const SYSTEMTIME& time)
{
    CFileTime fileTime;
    if (!fileTime.SetFromSystemTime(&time))
        return 0;
    return fileTime.ToSeconds1970();
}

// The number in text[start .. start + count), stopping at the first non-digit or at the end of
// the text.
WORD ReadDigits(const char* text, size_t start, size_t count)
{
    if (strlen(text) <= start)
        return 0;
    WORD value = 0;
    for (const char* digit = text + start; count > 0 && *digit >= '0' && *digit <= '9';
         ++digit, --count)
        value = static_cast<WORD>(value * 10 + (*digit - '0'));
    return value;
}

// An answer of a date criterion: year in characters 1-4, month in 5-6, day in 7-8.
SYSTEMTIME AnswerDate(const char* answer)
{
    SYSTEMTIME date = {};
    date.wYear = std::min<WORD>(ReadDigits(answer, 0, 4), 2099);
    date.wMonth = std::min<WORD>(ReadDigits(answer, 4, 2), 12);
    date.wDay = std::min<WORD>(ReadDigits(answer, 6, 2), 31);
    return date;
}

// The comparison value of a date answer: its day at 00:00:00, or at 23:59:59 for "<=".
DWORD AnswerSeconds(const char* answer, int op)
{
    SYSTEMTIME date = AnswerDate(answer);
    if (op == CCriterion::OPERATOR_LESS_OR_EQUAL) {
        date.wHour = 23;
        date.wMinute = 59;
        date.wSecond = 59;
    }
    return SecondsOf(date);
}

BOOL Contains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// The order relation of an operator applied to a three-way comparison result.
BOOL Ordered(int op, int order)
{
    switch (op) {
    case CCriterion::OPERATOR_EQUAL:
        return order == 0;
    case CCriterion::OPERATOR_LESS:
        return order < 0;
    case CCriterion::OPERATOR_LESS_OR_EQUAL:
        return order <= 0;
    case CCriterion::OPERATOR_GREATER:
        return order > 0;
    case CCriterion::OPERATOR_GREATER_OR_EQUAL:
        return order >= 0;
    default:
        return TRUE;
    }
}

int CompareValues(DWORD record, DWORD criterion)
{
    return record < criterion ? -1 : record > criterion ? 1 : 0;
}

// One criterion made ready for one table: its field looked up and its comparison value read
// from the answer once, so the scan of a table only reads and compares.
struct CCriterionTest {
    enum Kind { TEXT, DATE, NUMBER, LOGICAL };

    const CCriterion* criterion;
    Kind kind;
    int field;   // TEXT: the field of the name as stored; others: the field found
    int op;
    DWORD value; // DATE, NUMBER, LOGICAL: the criterion value
    BOOL isStatus;
};

// The tests of every group, in order. A group's tests end at its first criterion with an empty
// answer (other than operator 6); criteria on fields the table lacks, or of a type that has no
// comparison, are left out.
std::vector<CCriterionTest> PrepareTests(const CQueueTable& table,
                                         const std::vector<std::unique_ptr<CCriteriaGroup>>& groups)
{
    std::vector<CCriterionTest> tests;
    for (const auto& group : groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            const CCriterion* criterion = group->GetAt(i);
            const int op = criterion->GetOperator();
            if (!*criterion->GetAnswer() && op != CCriterion::OPERATOR_NONE)
                break;
            std::string lookup = criterion->GetName();
            if (Contains(lookup.c_str(), "DATE") && !Contains(lookup.c_str(), "TIME"))
                lookup += "/TIME";
            const int field = table.FindField(lookup.c_str());
            if (field < 0)
                continue;
            CCriterionTest test = {criterion, CCriterionTest::TEXT, field, op, 0, FALSE};
            switch (table.GetFieldType(field)) {
            case 'C':
                test.field = table.FindField(criterion->GetName());
                test.isStatus = strcmp(criterion->GetName(), "STATUS") == 0;
                break;
            case 'D':
            case 'T':
                test.kind = CCriterionTest::DATE;
                test.value = AnswerSeconds(criterion->GetAnswer(), op);
                break;
            case 'N':
                test.kind = CCriterionTest::NUMBER;
                test.value = ParseUnsigned(criterion->GetAnswer());
                break;
            case 'L':
                test.kind = CCriterionTest::LOGICAL;
                test.value = strcmp(criterion->GetAnswer(), "TRUE") == 0 ? 1 : 0;
                break;
            default:
                continue;
            }
            tests.push_back(test);
        }
    }
    return tests;
}

BOOL PassesText(const CQueueTable& table, const CCriterionTest& test)
{
    // The table hands out the text without blanks before or after it.
    char text[256];
    if (!table.GetText(test.field, text, 255))
        return FALSE;
    if (test.isStatus && !*text)
        strcpy(text, "0");
    const char* answer = test.criterion->GetAnswer();
    switch (test.op) {
    case CCriterion::OPERATOR_CONTAINS:
        return FindNoCase(text, answer) != nullptr;
    case CCriterion::OPERATOR_NOT_CONTAINS:
        return FindNoCase(text, answer) == nullptr;
    case CCriterion::OPERATOR_NONE:
        return TRUE;
    default:
        return Ordered(test.op, CompareNoCase(text, answer));
    }
}

BOOL PassesDate(const CQueueTable& table, const CCriterionTest& test)
{
    SYSTEMTIME date;
    const BOOL present = table.GetDate(test.field, date);
    if (test.op == CCriterion::OPERATOR_NONE)
        return !present;
    if (!present)
        return FALSE;
    const DWORD seconds = SecondsOf(date);
    if (test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS)
        return seconds == test.value;
    return Ordered(test.op, CompareValues(seconds, test.value));
}

BOOL PassesNumber(const CQueueTable& table, const CCriterionTest& test)
{
    const DWORD number = table.GetInteger(test.field);
    if (test.op == CCriterion::OPERATOR_CONTAINS || test.op == CCriterion::OPERATOR_NOT_CONTAINS)
        return number == test.value;
    return Ordered(test.op, CompareValues(number, test.value));
}

BOOL PassesLogical(const CQueueTable& table, const CCriterionTest& test)
{
    const DWORD logical = table.GetLogical(test.field) ? 1 : 0;
    switch (test.op) {
    case CCriterion::OPERATOR_EQUAL:
    case CCriterion::OPERATOR_CONTAINS:
    case CCriterion::OPERATOR_NOT_CONTAINS:
        return logical == test.value;
    default:
        return TRUE;
    }
}

BOOL Passes(const CQueueTable& table, const CCriterionTest& test)
{
    switch (test.kind) {
    case CCriterionTest::TEXT:
        return PassesText(table, test);
    case CCriterionTest::DATE:
        return PassesDate(table, test);
    case CCriterionTest::NUMBER:
        return PassesNumber(table, test);
    case CCriterionTest::LOGICAL:
        return PassesLogical(table, test);
    }
    return TRUE;
}

BOOL PassesAll(const CQueueTable& table, const std::vector<CCriterionTest>& tests)
{
    for (const CCriterionTest& test : tests) {
        if (!Passes(table, test))
            return FALSE;
    }
    return TRUE;
}

void ShowMessage(const char* text)
{
    Platform::GetUserInterface().MessageBox(text, nullptr, Platform::MB_OK);
}

// Appends to a byte vector; FALSE (ERROR_OUTOFMEMORY) when the memory cannot be had.
BOOL AppendBytes(std::vector<BYTE>& bytes, const BYTE* data, size_t count)
{
    try {
        bytes.insert(bytes.end(), data, data + count);
    } catch (const std::bad_alloc&) {
        return FailWith(ERROR_OUTOFMEMORY);
    }
    return TRUE;
}

}  // namespace

// The growing result block of a load: header room and column records first, then the images.
// The area doubles when it is full, so n images cost O(n) copying at most.
struct CRecordSet::CImageArea {
    BYTE* data = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    size_t limit = 0;

    ~CImageArea() { free(data); }

    BOOL Reserve(size_t needed)
    {
        if (needed <= capacity)
            return TRUE;
        if (needed > limit)
            return FailWith(ERROR_OUTOFMEMORY);
        size_t wanted = std::max({needed, capacity * 2, INITIAL_AREA});
        wanted = std::min(wanted, limit);
        BYTE* grown = static_cast<BYTE*>(realloc(data, wanted));
        if (!grown && wanted > needed) {
            wanted = needed;
            grown = static_cast<BYTE*>(realloc(data, wanted));
        }
        if (!grown)
            return FailWith(ERROR_OUTOFMEMORY);
        data = grown;
        capacity = wanted;
        return TRUE;
    }

    // A zero-filled image of size bytes at the end of the area, or null.
    BYTE* Append(uint64_t size)
    {
        if (size > limit - used || !Reserve(used + size))
            return nullptr;
        BYTE* image = data + used;
        memset(image, 0, size);
        used += size;
        return image;
    }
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
    m_definition = definition;
    if (!definition || !definition->IsValid()) {
        FreeResult();
        FailWith(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (reloadCriteria)
        ReloadCriteria();
    if (prompt && !PromptAnswers())
        return nullptr;
    FreeResult();
    // The images are laid out by the column list and described by the definition's column
    // records: a list made from another definition is rebuilt, or the two would disagree.
    if (rebuildColumns || !ColumnsMatchDefinition())
        RebuildColumns();
    if (!Load())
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

void CRecordSet::FreeResult()
{
    m_result.reset();
    free(m_block);
    m_block = nullptr;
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

BOOL CRecordSet::Load()
{
    uint64_t imageSize = CQueryResult::IMAGE_HEADER_SIZE;
    for (const auto& column : m_columns)
        imageSize += CResultColumn::SlotSizeFor(column->GetTextLength());

    const size_t columnRecords = m_definition->GetColumnCount();
    CImageArea area;
    area.limit = m_blockLimit;
    area.used = CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * columnRecords;

    const size_t tableCount = m_definition->GetTableCount();
    for (size_t t = 0; t < tableCount; ++t) {
        if (!LoadTable(t, imageSize, area))
            return FALSE;
    }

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
    for (size_t i = 0; i < columnRecords; ++i)
        memcpy(block + CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * i,
               m_definition->GetColumnRecord(i), CQueryResult::COLUMN_RECORD_SIZE);

    // Give back the unused end of the last doubling.
    if (BYTE* exact = static_cast<BYTE*>(realloc(block, area.used)))
        block = exact;
    m_block = block;
    m_blockSize = area.used;
    area.data = nullptr;
    m_result = std::make_unique<CQueryResult>(m_block, m_blockSize);
    return TRUE;
}

BOOL CRecordSet::LoadTable(size_t tableIndex, uint64_t imageSize, CImageArea& area)
{
    CQueueTable table(m_definition->GetTablePath(tableIndex), Platform::ACCESS_READ,
                      SHARE_READ_WRITE);
    if (!table.Open())
        return FALSE;
    std::vector<int> fields;
    fields.reserve(m_columns.size());
    for (const auto& column : m_columns)
        fields.push_back(table.FindField(column->GetName()));
    const std::vector<CCriterionTest> tests = PrepareTests(table, m_groups);

    for (BOOL found = table.First(); found; found = table.Next()) {
        if (!PassesAll(table, tests))
            continue;
        BYTE* image = area.Append(imageSize);
        if (!image) {
            ShowMessage("LocalReAlloc");
            break;
        }
        FillImage(table, static_cast<DWORD>(tableIndex), fields, image);
    }
    table.Close();
    return TRUE;
}

void CRecordSet::FillImage(CQueueTable& table, DWORD tableIndex, const std::vector<int>& fields,
                           BYTE* image)
{
    WriteLittleEndian32(image, static_cast<DWORD>(table.GetCurrentRecord()));
    WriteLittleEndian32(image + 4, tableIndex);
    BYTE* slot = image + CQueryResult::IMAGE_HEADER_SIZE;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const CQueryColumn& column = *m_columns[i];
        const DWORD slotSize =
            static_cast<DWORD>(CResultColumn::SlotSizeFor(column.GetTextLength()));
        FillSlot(table, column, fields[i], slot, slotSize);
        slot += slotSize;
    }
}

void CRecordSet::FillSlot(CQueueTable& table, const CQueryColumn& column, int field, BYTE* slot,
                          DWORD slotSize)
{
    if (field < 0)
        return;
    char* text = reinterpret_cast<char*>(slot + 4);
    // The text keeps text length - 1 characters; the slot always has room for them.
    const int n = static_cast<int>(std::min<DWORD>(column.GetTextLength(), slotSize - 4)) - 1;
    if (strcasecmp(column.GetName(), "STATUS") == 0) {
        const DWORD code = table.GetInteger(field);
        WriteLittleEndian32(slot, code);
        if (n > 0 && m_document)
            m_document->GetStatusText(table, text, n, code);
        return;
    }
    switch (column.GetTypeCode()) {
    case CQueryColumn::TYPE_TEXT:
        if (n > 0)
            table.GetText(field, text, n);
        break;
    case CQueryColumn::TYPE_NUMBER:
        WriteLittleEndian32(slot, table.GetInteger(field));
        break;
    case CQueryColumn::TYPE_LOGICAL: {
        const BOOL logical = table.GetLogical(field);
        WriteLittleEndian32(slot, logical ? 1 : 0);
        strcpy(text, logical ? "T" : "F");
        break;
    }
    case CQueryColumn::TYPE_DATE: {
        SYSTEMTIME date;
        if (!table.GetDate(field, date))
            break;
        WriteLittleEndian32(slot, SecondsOf(date));
        if (n > 0)
            FormatDateTime(date, text, n, FALSE);
        break;
    }
    default:
        break;
    }
}

BOOL CRecordSet::Accept(CQueueTable& table) const
{
    return PassesAll(table, PrepareTests(table, m_groups));
}

BOOL CRecordSet::ExtractQuery(const char* extractPath)
{
    if (!m_definition || !m_definition->IsValid())
        return FailWith(ERROR_INVALID_DATA);
    std::vector<BYTE> records;
    DWORD count = 0;
    DWORD recordLength = 0;
    const size_t tableCount = m_definition->GetTableCount();
    for (size_t t = 0; t < tableCount; ++t) {
        CQueueTable table(m_definition->GetTablePath(t), Platform::ACCESS_READ, SHARE_READ_WRITE);
        if (!table.Open())
            return FALSE;
        if (t == 0)
            recordLength = table.GetRecordLength();
        const std::vector<CCriterionTest> tests = PrepareTests(table, m_groups);
        BOOL collected = TRUE;
        for (BOOL found = table.First(); found && collected; found = table.Next()) {
            if (!PassesAll(table, tests))
                continue;
            collected = CollectRecord(table, recordLength, records);
            ++count;
        }
        table.Close();
        if (!collected)
            return FALSE;
    }
    return WriteExtract(extractPath, records, count);
}

BOOL CRecordSet::ExtractRecords(const char* extractPath, const std::vector<CQueueTable*>& tables)
{
    if (!m_definition || !m_definition->IsValid())
        return FailWith(ERROR_INVALID_DATA);
    std::vector<BYTE> records;
    DWORD recordLength = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i])
            return FailWith(ERROR_INVALID_HANDLE);
        if (i == 0)
            recordLength = tables[i]->GetRecordLength();
        if (!CollectRecord(*tables[i], recordLength, records))
            return FALSE;
    }
    return WriteExtract(extractPath, records, static_cast<DWORD>(tables.size()));
}

BOOL CRecordSet::CollectRecord(const CQueueTable& table, DWORD recordLength,
                               std::vector<BYTE>& records)
{
    // Records of another layout than the first table's would not match the extract's header.
    const BYTE* record = table.GetRecordBuffer();
    if (!record || table.GetRecordLength() != recordLength)
        return FailWith(ERROR_INVALID_DATA);
    return AppendBytes(records, record, recordLength);
}

BOOL CRecordSet::WriteExtract(const char* extractPath, const std::vector<BYTE>& records,
                              DWORD count)
{
    if (m_definition->GetTableCount() == 0)
        return FailWith(ERROR_INVALID_DATA);
    CQueueTable table(m_definition->GetTablePath(0), Platform::ACCESS_READ, SHARE_READ_WRITE);
    if (!table.Open())
        return FALSE;
    if (records.size() != uint64_t(count) * table.GetRecordLength())
        return FailWith(ERROR_INVALID_DATA);
    Platform::CFileHandle extract;
    if (!extract.Open(extractPath, Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                      Platform::Disposition::OpenExisting))
        return FALSE;
    BOOL written = table.WriteHeaderCopy(extract, count);
    for (size_t offset = 0; written && offset < records.size();) {
        const DWORD piece =
            static_cast<DWORD>(std::min<size_t>(records.size() - offset, WRITE_PIECE));
        DWORD done = 0;
        written = extract.Write(records.data() + offset, piece, &done);
        if (written && done != piece)
            written = FailWith(ERROR_CAN_NOT_COMPLETE);
        offset += piece;
    }
    if (!written) {
        CloseKeepError(extract);
        return FALSE;
    }
    return extract.Close();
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
            criteria += caption.GetText();
            if (strcmp(name, "STATUS") == 0) {
                criteria += " is ";
                criteria += CErrorText(OWN_STRING_TABLE + StatusWord(*criterion)).GetText();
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
    if (!Contains(criterion.GetName(), "DATE"))
        return answer;
    SYSTEMTIME date = {};
    if (*answer) {
        date.wYear = ReadDigits(answer, 0, 4);
        date.wMonth = ReadDigits(answer, 4, 2);
        date.wDay = ReadDigits(answer, 6, 2);
    } else {
        Platform::GetLocalTime(date);
    }
    char text[100];
    return FormatDateTime(date, text, sizeof text, TRUE);
}
