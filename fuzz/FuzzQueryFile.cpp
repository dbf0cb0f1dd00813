// Fuzzes query files: the definition made from the file and every accessor of it, the criteria
// groups and criteria parsed from it, the criterion parser on the raw bytes, and a run of the
// query whose table list is replaced by one small valid table, so that the criteria of every
// kind and the columns meet real records. The rewrites must leave a file that reads back as
// the definition holds it.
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
#include "platform/FileHandle.h"
#include "platform/Locale.h"
#include "platform/UserInterface.h"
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
// The records of the sample table and the one of them that is deleted.
constexpr DWORD kSampleRecords = 8;
constexpr DWORD kDeletedSample = 6;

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

std::string g_samplePath;
Platform::CRecordingUserInterface g_ui;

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

// The definition and a new one read from its file agree.
void CheckFileAgrees(CQueryDefinition& definition)
{
    FUZZ_CHECK(definition.IsValid());
    CQueryDefinition reread(definition.GetFile());
    FUZZ_CHECK(reread.IsValid());
    FUZZ_CHECK(reread.GetFileType() == definition.GetFileType());
    FUZZ_CHECK(reread.GetTableCount() == definition.GetTableCount());
    for (size_t t = 0; t < definition.GetTableCount(); ++t)
        FUZZ_CHECK(strcmp(reread.GetTablePath(t), definition.GetTablePath(t)) == 0);
    FUZZ_CHECK(reread.GetColumnCount() == definition.GetColumnCount());
    for (size_t c = 0; c < definition.GetColumnCount(); ++c)
        FUZZ_CHECK(memcmp(reread.GetColumnRecord(c), definition.GetColumnRecord(c),
                          CQueryColumn::RECORD_SIZE) == 0);
    FUZZ_CHECK(reread.GetCriteriaStrings() == definition.GetCriteriaStrings());
}

void CheckResult(const CQueryResult& result, const CQueryDefinition& definition)
{
    FUZZ_CHECK(size_t(result.GetColumnCount()) == definition.GetColumnCount());
    for (int r = 0; r < result.GetRowCount(); ++r) {
        const CResultRow& row = *result.GetRow(r);
        FUZZ_CHECK(row.GetTableIndex() == 0);
        FUZZ_CHECK(row.GetRecordNumber() < kSampleRecords && row.GetRecordNumber() != kDeletedSample);
        for (int c = 0; c < row.GetCellCount(); ++c) {
            const CResultCell cell = row.GetCell(c);
            const CResultColumn& column = *result.GetColumn(c);
            FUZZ_CHECK(cell.IsPresent());
            // The text ends inside its slot.
            FUZZ_CHECK(strnlen(cell.GetText(), column.GetSlotSize() - 4) < column.GetSlotSize() - 4);
            char number[12];
            cell.GetDisplayText(number, sizeof number);
        }
        FUZZ_CHECK(!row.GetCell(row.GetCellCount()).IsPresent());
        row.GetSubmitDateCell().GetText();
        row.GetReceiveDateCell().GetText();
    }
}

// The query run against the sample table, then the record set's criteria and columns written
// back through the rewrites.
void RunOnSampleTable(CQueryDefinition& definition)
{
    CTextList tables;
    FUZZ_CHECK(tables.Append(g_samplePath.c_str()));
    definition.SetFileTypeAndTables(definition.GetFileType(), tables);
    FUZZ_CHECK(definition.GetTableCount() == 1);
    FUZZ_CHECK(strcmp(definition.GetTablePath(0), g_samplePath.c_str()) == 0);
    CheckFileAgrees(definition);

    CFuzzDocument document;
    CFuzzPrompter prompter;
    CRecordSet recordSet(&document);
    recordSet.SetPrompter(&prompter);
    recordSet.SetBlockLimit(kBlockLimit);
    const CQueryResult* result = recordSet.Run(&definition, TRUE, TRUE, TRUE);
    FUZZ_CHECK(result != nullptr);
    CheckResult(*result, definition);
    CStringBuffer criteriaText;
    recordSet.GetCriteriaText(criteriaText);
    // A refresh runs the same criteria with the same answers again.
    const int rows = result->GetRowCount();
    result = recordSet.Run(&definition, FALSE, FALSE, FALSE);
    FUZZ_CHECK(result != nullptr && (result->GetRowCount() == rows || !g_ui.messages.empty()));

    std::vector<CCriteriaGroup*> groups;
    for (int g = 0; g < recordSet.GetGroupCount(); ++g)
        groups.push_back(recordSet.GetGroup(g));
    definition.SetCriteria(groups);
    CheckFileAgrees(definition);
    std::vector<std::unique_ptr<CQueryColumn>> copies;
    std::vector<CQueryColumn*> columns;
    for (int c = 0; c < recordSet.GetColumnCount(); ++c) {
        copies.push_back(std::make_unique<CQueryColumn>(*recordSet.GetColumn(c)));
        columns.push_back(copies.back().get());
    }
    definition.SetColumns(columns);
    CheckFileAgrees(definition);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform::CLocale locale;
    locale.shortDatePattern = "M/d/yyyy";
    locale.timePattern = "HH:mm:ss";
    Platform::CLocale::SetCurrent(locale);
    Platform::SetUserInterface(&g_ui);
    g_samplePath = CFuzzScratch::Get().Path("sample.dbf");
    FUZZ_CHECK(WriteSampleQueueTable(g_samplePath.c_str()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_ui.messages.clear();
    // The raw bytes as one criterion string, up to their first zero.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    CheckCriterion(CCriterion(text.c_str()), text);
    const CCriteriaGroup single(text.c_str());
    FUZZ_CHECK(single.GetCount() == 1);

    const std::string path = CFuzzScratch::Get().Write("query.qry", data, size);
    Platform::CFileHandle file;
    FUZZ_CHECK(file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, kShareAll,
                         Platform::Disposition::OpenExisting));
    CQueryDefinition definition(&file);
    CheckAccessors(definition);
    if (!definition.IsValid()) {
        FUZZ_CHECK(definition.GetTableCount() == 0 && definition.GetColumnCount() == 0 &&
                   definition.GetGroupCount() == 0);
        // An invalid definition rewrites nothing: the damaged file stays as it was.
        CTextList tables;
        FUZZ_CHECK(tables.Append(g_samplePath.c_str()));
        definition.SetFileTypeAndTables(0, tables);
        uint64_t length = 0;
        FUZZ_CHECK(file.GetSize(&length) && length == size && definition.GetTableCount() == 0);
        return 0;
    }
    RunOnSampleTable(definition);
    return 0;
}
