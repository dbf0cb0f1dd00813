// Fuzzes query files and the tables they name: the input is a query file and a table file (a
// two-byte length of the query part, the query file, then the table, or the sample table when
// the rest is too short). The definition's accessors are checked against a small reference
// reader of the query file's bytes kept here; its table paths, kept where they name the fuzzing
// share through a mapped drive or a network name and replaced otherwise, go through path
// translation to the table; the query runs on it, and the extract of the same query must hold
// exactly the raw records of the rows the run kept. Each rewrite must leave the bytes that the
// reference builds from the old file and the new section.
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/SampleQueueTable.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/FileHandle.h"
#include "platform/Locale.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "query/ResultCell.h"
#include "query/ResultColumn.h"
#include "query/ResultRow.h"
#include "storage/StringBuffer.h"
#include "storage/TextList.h"

namespace {

constexpr DWORD kShareAll = Platform::SHARE_READ | Platform::SHARE_WRITE | Platform::SHARE_DELETE;
// Record images of a damaged column list can be gigabytes each; a run stops at this size as it
// stops when memory runs out.
constexpr size_t kBlockLimit = 16 * 1024 * 1024;
// The table of the fuzzing share, where drive X: and \\FUZZ\SHARE lead.
constexpr const char* kSharedTable = "X:\\Queue\\send.dbf";

// Status texts fill the whole buffer they are given, so that a buffer smaller than its size
// is caught.
class CFuzzDocument : public CRecordSetDocument {
public:
    void GetStatusText(CQueueTable&, char* buffer, int size, DWORD) override
    {
        FUZZ_CHECK(size > 0);
        memset(buffer, 'S', size_t(size) - 1);
        buffer[size - 1] = 0;
    }
    void GetFieldCaption(const char* name, CStringBuffer& caption) const override
    {
        caption.Assign(name);
    }
};

// Answers a prompted criterion with its value without the '%' characters, so that a marker
// such as %19980213% meets the records with a real date. A marker that leaves nothing is
// replaced by a new criterion of the same name, as the prompt dialog replaces a status choice.
class CFuzzPrompter : public CQueryPrompter {
public:
    BOOL Prompt(CRecordSet& recordSet, int, const std::vector<CCriterion*>& prompted) override
    {
        for (CCriterion* criterion : prompted) {
            std::string answer = criterion->GetValue();
            answer.erase(std::remove(answer.begin(), answer.end(), '%'), answer.end());
            if (!answer.empty()) {
                criterion->SetAnswer(answer.c_str());
                continue;
            }
            const std::string name = criterion->GetName();
            FUZZ_CHECK(recordSet.FindCriterion(name.c_str()) != nullptr);
            FUZZ_CHECK(recordSet.RemoveCriterion(criterion));
            // A damaged name may hold operator characters of its own, so the new criterion's
            // operator is what name + "=" parses as.
            CCriterion* added = recordSet.AddCriterion(name.c_str());
            FUZZ_CHECK(added != nullptr && recordSet.FindCriterion(added->GetName()) != nullptr);
            added->SetAnswer("0");
        }
        return TRUE;
    }
};

std::vector<uint8_t> g_sampleTable;

void CheckCriterion(const CCriterion& criterion, const std::string& text)
{
    // The parser only splits: name, operator text and value give the string back.
    FUZZ_CHECK(criterion.GetText() == text);
    FUZZ_CHECK(criterion.GetOperator() >= 0 && criterion.GetOperator() <= 7);
    if (criterion.IsPrompted())
        FUZZ_CHECK(*criterion.GetAnswer() == 0);
    else
        FUZZ_CHECK(strcmp(criterion.GetAnswer(), criterion.GetValue()) == 0);
}

void CheckGroups(const CQueryDefinition& definition)
{
    const std::vector<std::string> strings = definition.GetCriteriaStrings();
    const size_t groups = definition.GetGroupCount();
    size_t criteria = 0;
    for (size_t g = 0; g <= groups; ++g) {
        const CCriteriaGroup group(definition, g);
        if (g == groups) {
            // Past the last group only criteria after a leading "+" can stand.
            FUZZ_CHECK(group.GetCount() == 0 || (!strings.empty() && strings.front() == "+"));
            break;
        }
        criteria += group.GetCount();
        for (size_t i = 0; i < group.GetCount(); ++i) {
            const CCriterion* criterion = group.GetAt(i);
            FUZZ_CHECK(criterion != nullptr && criterion->GetText() != "+");
            CheckCriterion(*criterion, criterion->GetText());
            const CCriterion* found = group.FindByName(criterion->GetName());
            FUZZ_CHECK(found && strcmp(found->GetName(), criterion->GetName()) == 0);
        }
        FUZZ_CHECK(group.GetAt(group.GetCount()) == nullptr);
    }
    // Without a leading "+" the groups share out every criterion string.
    if (!strings.empty() && strings.front() != "+")
        FUZZ_CHECK(criteria == size_t(std::count_if(strings.begin(), strings.end(),
                                                    [](const std::string& s) { return s != "+"; })));
}

void CheckAccessors(const CQueryDefinition& definition)
{
    definition.GetFileType();
    const size_t tables = definition.GetTableCount();
    for (size_t t = 0; t < tables; ++t) {
        const char* path = definition.GetTablePath(t);
        FUZZ_CHECK(path && *path);
    }
    FUZZ_CHECK(definition.GetTablePath(tables) == nullptr);
    const size_t columns = definition.GetColumnCount();
    for (size_t c = 0; c < columns; ++c) {
        const BYTE* record = definition.GetColumnRecord(c);
        FUZZ_CHECK(record != nullptr);
        const CQueryColumn column(record);
        FUZZ_CHECK(definition.GetColumnName(c) == column.GetName());
        FUZZ_CHECK(strlen(column.GetName()) <= CQueryColumn::NAME_SLOT);
        FUZZ_CHECK(strlen(column.GetCaption()) <= CQueryColumn::CAPTION_SLOT);
        FUZZ_CHECK(definition.IsColumnShown(c) == column.IsShown());
    }
    FUZZ_CHECK(definition.GetColumnRecord(columns) == nullptr);
    FUZZ_CHECK(definition.GetColumnName(columns).empty() && !definition.IsColumnShown(columns));
    CheckGroups(definition);
}

uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Zero-terminated strings of bytes[from, to) up to the first empty one; an unterminated last
// string ends at to.
std::vector<std::string> SplitStrings(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    std::vector<std::string> strings;
    while (from < to && bytes[from] != 0) {
        size_t end = from;
        while (end < to && bytes[end] != 0)
            ++end;
        strings.emplace_back(reinterpret_cast<const char*>(bytes.data()) + from, end - from);
        from = end + 1;
    }
    return strings;
}

// A query file as this target reads it from its bytes: the header and the three sections.
struct CQueryBytes {
    bool valid = false;
    uint32_t fileType = 0;
    std::vector<uint8_t> tables, columns, criteria;

    explicit CQueryBytes(const std::vector<uint8_t>& file)
    {
        if (file.size() < 24 || Read32(file, 4) != file.size())
            return;
        const uint32_t tableOffset = Read32(file, 12), columnOffset = Read32(file, 16),
                       criteriaOffset = Read32(file, 20);
        if (tableOffset < 24 || tableOffset > columnOffset || columnOffset > criteriaOffset ||
            criteriaOffset > file.size())
            return;
        fileType = Read32(file, 8);
        tables.assign(file.begin() + tableOffset, file.begin() + columnOffset);
        columns.assign(file.begin() + columnOffset, file.begin() + criteriaOffset);
        criteria.assign(file.begin() + criteriaOffset, file.end());
        // A text length beyond what any field holds marks a damaged file.
        for (size_t at = 0; at + 84 <= columns.size(); at += 84) {
            if (Read32(columns, at + 8) > CQueryColumn::MAX_TEXT_LENGTH)
                return;
        }
        valid = true;
    }

    // The file a rewrite leaves: the header, then the sections without gaps.
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> file(24, 0);
        Put32(file, 0, CQueryDefinition::MAGIC);
        Put32(file, 4, uint32_t(24 + tables.size() + columns.size() + criteria.size()));
        Put32(file, 8, fileType);
        Put32(file, 12, 24);
        Put32(file, 16, uint32_t(24 + tables.size()));
        Put32(file, 20, uint32_t(24 + tables.size() + columns.size()));
        file.insert(file.end(), tables.begin(), tables.end());
        file.insert(file.end(), columns.begin(), columns.end());
        file.insert(file.end(), criteria.begin(), criteria.end());
        return file;
    }
};

std::vector<uint8_t> ReadWhole(Platform::CFileHandle& file)
{
    uint64_t length = 0;
    FUZZ_CHECK(file.GetSize(&length) && file.Seek(0));
    std::vector<uint8_t> bytes(length);
    DWORD done = 0;
    FUZZ_CHECK(length == 0 || (file.Read(bytes.data(), DWORD(length), &done) && done == length));
    return bytes;
}

// The accessors say what the bytes say.
void CheckAgainstBytes(const CQueryDefinition& definition, const CQueryBytes& bytes)
{
    FUZZ_CHECK(definition.GetFileType() == bytes.fileType);
    const std::vector<std::string> tables = SplitStrings(bytes.tables, 0, bytes.tables.size());
    FUZZ_CHECK(definition.GetTableCount() == tables.size());
    for (size_t t = 0; t < tables.size(); ++t)
        FUZZ_CHECK(definition.GetTablePath(t) == tables[t]);
    FUZZ_CHECK(definition.GetColumnCount() == bytes.columns.size() / 84);
    for (size_t c = 0; c < bytes.columns.size() / 84; ++c)
        FUZZ_CHECK(memcmp(definition.GetColumnRecord(c), bytes.columns.data() + 84 * c, 84) == 0);
    const std::vector<std::string> criteria = SplitStrings(bytes.criteria, 0, bytes.criteria.size());
    FUZZ_CHECK(definition.GetCriteriaStrings() == criteria);
    const size_t groups =
        criteria.empty() ? 0 : 1 + size_t(std::count(criteria.begin() + 1, criteria.end(), "+"));
    FUZZ_CHECK(definition.GetGroupCount() == groups);
}

void CheckFileIs(Platform::CFileHandle& file, const CQueryBytes& expected)
{
    FUZZ_CHECK(ReadWhole(file) == expected.Build());
}

const char* OperatorText(int op)
{
    static const char* const texts[] = {"=", "<", "<=", ">", ">=", "?", "", "-?"};
    return op >= 0 && op <= 7 ? texts[op] : "";
}

// The criteria section of the groups: the last group first, each criterion's string followed
// by "+", in a section of name + value + 6 bytes a criterion, zero-filled.
std::vector<uint8_t> CriteriaSection(const std::vector<CCriteriaGroup*>& groups)
{
    size_t size = 0;
    std::string strings;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        for (size_t i = 0; i < (*group)->GetCount(); ++i) {
            const CCriterion& criterion = *(*group)->GetAt(i);
            size += strlen(criterion.GetName()) + strlen(criterion.GetValue()) + 6;
            const std::string text =
                std::string(criterion.GetName()) + OperatorText(criterion.GetOperator()) + criterion.GetValue();
            if (!text.empty())
                strings += text + '\0' + "+" + '\0';
        }
    }
    FUZZ_CHECK(strings.size() <= size);
    std::vector<uint8_t> section(size, 0);
    std::copy(strings.begin(), strings.end(), section.begin());
    return section;
}

std::vector<uint8_t> ColumnSection(const std::vector<CQueryColumn*>& columns)
{
    std::vector<uint8_t> section;
    for (const CQueryColumn* column : columns) {
        std::vector<uint8_t> record(84, 0);
        record[0] = column->GetTypeCode();
        record[1] = column->IsShown() ? 1 : 0;
        Put32(record, 4, column->GetWidth());
        Put32(record, 8, column->GetTextLength());
        const std::string name = std::string(column->GetName()).substr(0, 28);
        const std::string caption = std::string(column->GetCaption()).substr(0, 38);
        std::copy(name.begin(), name.end(), record.begin() + 12);
        std::copy(caption.begin(), caption.end(), record.begin() + 42);
        section.insert(section.end(), record.begin(), record.end());
    }
    return section;
}

// The share's table, read from its bytes: header and record lengths, its count and the raw
// record at a number.
struct CTableBytes {
    std::vector<uint8_t> file;
    uint32_t headerLength = 0, recordLength = 0, count = 0;

    explicit CTableBytes(std::vector<uint8_t> bytes) : file(std::move(bytes))
    {
        if (file.size() < 32)
            return;
        headerLength = file[8] | uint32_t(file[9]) << 8;
        recordLength = file[10] | uint32_t(file[11]) << 8;
        if (recordLength == 0 || file.size() <= headerLength)
            return;
        count = uint32_t(std::min<uint64_t>(Read32(file, 4), (file.size() - headerLength) / recordLength));
    }
    const uint8_t* Record(uint32_t number) const { return file.data() + headerLength + uint64_t(number) * recordLength; }
};

// Every row names a live record of the table, in table order; the extract of the same query
// holds the table's header with the row count, its descriptors, and exactly those records.
void CheckRowsAndExtract(CRecordSet& recordSet, const CQueryResult& result, const CTableBytes& table)
{
    FUZZ_CHECK(size_t(result.GetColumnCount()) == recordSet.GetDefinition()->GetColumnCount());
    std::vector<uint8_t> records;
    long previous = -1;
    DWORD previousTable = 0;
    for (int r = 0; r < result.GetRowCount(); ++r) {
        const CResultRow& row = *result.GetRow(r);
        FUZZ_CHECK(row.GetTableIndex() < recordSet.GetDefinition()->GetTableCount());
        FUZZ_CHECK(row.GetTableIndex() >= previousTable);
        if (row.GetTableIndex() != previousTable)
            previous = -1;
        FUZZ_CHECK(long(row.GetRecordNumber()) > previous);
        previous = long(row.GetRecordNumber());
        previousTable = row.GetTableIndex();
        const uint32_t number = row.GetRecordNumber();
        FUZZ_CHECK(number < table.count && table.Record(number)[0] == ' ');
        records.insert(records.end(), table.Record(number), table.Record(number) + table.recordLength);
        for (int c = 0; c < row.GetCellCount(); ++c) {
            const CResultCell cell = row.GetCell(c);
            const CResultColumn& column = *result.GetColumn(c);
            FUZZ_CHECK(cell.IsPresent());
            FUZZ_CHECK(cell.GetTextLength() <= column.GetKeptLength());
            FUZZ_CHECK(strlen(cell.GetText()) == cell.GetTextLength());
            char display[24];
            cell.GetDisplayText(display, sizeof display);
        }
        FUZZ_CHECK(!row.GetCell(row.GetCellCount()).IsPresent());
    }
    const std::string extractPath = CFuzzScratch::Get().Write("extract.dbf", nullptr, 0);
    FUZZ_CHECK(recordSet.ExtractQuery(extractPath.c_str()));
    Platform::CFileHandle extract;
    FUZZ_CHECK(extract.Open(extractPath.c_str(), Platform::ACCESS_READ, kShareAll,
                            Platform::Disposition::OpenExisting));
    std::vector<uint8_t> expected(table.file.begin(), table.file.begin() + table.headerLength);
    Put32(expected, 4, uint32_t(result.GetRowCount()));
    std::fill(expected.begin() + 12, expected.begin() + 32, 0);
    expected.insert(expected.end(), records.begin(), records.end());
    FUZZ_CHECK(ReadWhole(extract) == expected);
}

// Table paths that name a .dbf file of the fuzzing share (through drive X: or \\FUZZ\SHARE)
// are kept, so that their remainders go through path translation; any other becomes the
// share's table.
CTextList SharePaths(const CQueryDefinition& definition)
{
    CTextList paths;
    for (size_t t = 0; t < definition.GetTableCount(); ++t) {
        const std::string path = definition.GetTablePath(t);
        const bool share = strncasecmp(path.c_str(), "X:\\", 3) == 0 ||
                           strncasecmp(path.c_str(), "\\\\FUZZ\\SHARE\\", 13) == 0;
        const bool table = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dbf") == 0;
        FUZZ_CHECK(paths.Append(share && table ? path.c_str() : kSharedTable));
    }
    if (paths.GetCount() == 0)
        FUZZ_CHECK(paths.Append(kSharedTable));
    return paths;
}

// The query run on the share's table, then its criteria and columns written back; each rewrite
// checked against the bytes the reference builds.
void RunOnShare(CQueryDefinition& definition, CQueryBytes& bytes, const CTableBytes& table)
{
    const CTextList paths = SharePaths(definition);
    definition.SetFileTypeAndTables(definition.GetFileType(), paths);
    bytes.tables.assign(paths.GetBlock(), paths.GetBlock() + paths.GetByteLength());
    CheckFileIs(*definition.GetFile(), bytes);

    CFuzzDocument document;
    CFuzzPrompter prompter;
    CRecordSet recordSet(&document);
    recordSet.SetPrompter(&prompter);
    recordSet.SetBlockLimit(kBlockLimit);
    const CQueryResult* result = recordSet.Run(&definition, TRUE, TRUE, TRUE);
    // Records the area could not hold are left out of a run and may be kept by the next.
    if (result && recordSet.GetLoadNotices().empty()) {
        CheckRowsAndExtract(recordSet, *result, table);
        CStringBuffer criteriaText;
        recordSet.GetCriteriaText(criteriaText);
        // A refresh runs the same criteria with the same answers again.
        const int rows = result->GetRowCount();
        result = recordSet.Run(&definition, FALSE, FALSE, FALSE);
        FUZZ_CHECK(result != nullptr && (result->GetRowCount() == rows || !recordSet.GetLoadNotices().empty()));
    }

    std::vector<CCriteriaGroup*> groups;
    for (int g = 0; g < recordSet.GetGroupCount(); ++g)
        groups.push_back(recordSet.GetGroup(g));
    definition.SetCriteria(groups);
    bytes.criteria = CriteriaSection(groups);
    CheckFileIs(*definition.GetFile(), bytes);
    std::vector<std::unique_ptr<CQueryColumn>> copies;
    std::vector<CQueryColumn*> columns;
    for (int c = 0; c < recordSet.GetColumnCount(); ++c) {
        copies.push_back(std::make_unique<CQueryColumn>(*recordSet.GetColumn(c)));
        columns.push_back(copies.back().get());
    }
    definition.SetColumns(columns);
    bytes.columns = ColumnSection(columns);
    CheckFileIs(*definition.GetFile(), bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform::CLocale locale;
    locale.shortDatePattern = "M/d/yyyy";
    locale.timePattern = "HH:mm:ss";
    Platform::CLocale::SetCurrent(locale);
    // The share: drive X: mapped onto it by the settings file, and a mount table in which
    // \\FUZZ\SHARE is mounted there.
    CFuzzScratch& scratch = CFuzzScratch::Get();
    const std::string share = scratch.Path("share");
    FUZZ_CHECK(Platform::CreateDirectory((share).c_str()) && Platform::CreateDirectory((share + "/Queue").c_str()));
    const std::string settings = "[Drives]\nX=" + share + "\n";
    Platform::SetSettingsFilePath(
        scratch.Write("Orvane.ini", reinterpret_cast<const uint8_t*>(settings.data()), settings.size()).c_str());
    const std::string mounts = "36 25 0:45 / " + share + " rw,relatime shared:1 - cifs //FUZZ/SHARE rw\n";
    Platform::SetMountTableFile(
        scratch.Write("mountinfo", reinterpret_cast<const uint8_t*>(mounts.data()), mounts.size()).c_str());
    const std::string sample = scratch.Path("sample.dbf");
    FUZZ_CHECK(WriteSampleQueueTable(sample.c_str()));
    FILE* file = fopen(sample.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    for (int c; (c = fgetc(file)) != EOF;)
        g_sampleTable.push_back(uint8_t(c));
    fclose(file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The raw bytes as one criterion string, up to their first zero.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    CheckCriterion(CCriterion(text.c_str()), text);
    const CCriteriaGroup single(text.c_str());
    FUZZ_CHECK(single.GetCount() == 1);
    if (size < 2)
        return 0;

    // A two-byte length, the query file, then the table (the sample table when the rest is
    // shorter than a table header).
    const size_t queryLength = std::min<size_t>(data[0] | size_t(data[1]) << 8, size - 2);
    const std::vector<uint8_t> query(data + 2, data + 2 + queryLength);
    std::vector<uint8_t> tableBytes(data + 2 + queryLength, data + size);
    if (tableBytes.size() < 32)
        tableBytes = g_sampleTable;
    CFuzzScratch::Get().Write("share/Queue/send.dbf", tableBytes.data(), tableBytes.size());

    const std::string path = CFuzzScratch::Get().Write("query.qry", query.data(), query.size());
    Platform::CFileHandle file;
    FUZZ_CHECK(file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, kShareAll,
                         Platform::Disposition::OpenExisting));
    CQueryDefinition definition(&file);
    CQueryBytes bytes(query);
    FUZZ_CHECK(definition.IsValid() == bytes.valid);
    CheckAccessors(definition);
    if (!definition.IsValid()) {
        FUZZ_CHECK(definition.GetTableCount() == 0 && definition.GetColumnCount() == 0 &&
                   definition.GetGroupCount() == 0);
        // An invalid definition rewrites nothing: the damaged file stays as it was.
        CTextList tables;
        FUZZ_CHECK(tables.Append(kSharedTable));
        definition.SetFileTypeAndTables(0, tables);
        FUZZ_CHECK(ReadWhole(file) == query && definition.GetTableCount() == 0);
        return 0;
    }
    CheckAgainstBytes(definition, bytes);
    RunOnShare(definition, bytes, CTableBytes(tableBytes));
    return 0;
}
