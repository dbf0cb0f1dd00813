/*
 * Keeps column descriptors in an available and a chosen list and carries them to and from the
 * query file. Load fills both lists; adding, removing and moving then change only memory, until
 * Apply reads the definition afresh and stores the chosen columns in it. The available list is
 * kept sorted by caption through InsertAvailable, while the order of the chosen list is itself the
 * column order.
 */
#include "editor/ColumnChoice.h"

#include <algorithm>
#include <strings.h>

#include "browser/ContactBook.h"
#include "browser/ContactColumns.h"
#include "browser/PxQueueDoc.h"
#include "editor/QueryEditorFile.h"
#include "query/QueryDefinition.h"
#include "storage/DbfTable.h"
#include "storage/StringBuffer.h"

namespace {

BYTE TypeCodeOf(char fieldType)
{
    switch (fieldType) {
    case 'N':
        return CQueryColumn::TYPE_NUMBER;
    case 'L':
        return CQueryColumn::TYPE_LOGICAL;
    case 'D':
    case 'T':
        return CQueryColumn::TYPE_DATE;
    default:
        // Any other letter is shown as the field's text.
        return CQueryColumn::TYPE_TEXT;
    }
}

}  // namespace

CColumnChoice::CColumnChoice(Platform::CFileHandle& file, CPxQueueDoc& document)
    : m_file(file), m_document(document)
{
}

std::unique_ptr<CQueryColumn> CColumnChoice::MakeDescriptor(char fieldType, int displayWidth,
                                                            const char* name,
                                                            const CPxQueueDoc& document)
{
    CStringBuffer caption;
    document.GetFieldCaption(name, caption);
    // A negative width has to become 0 before the cast, or it would turn into a huge DWORD and win
    // the comparison. Widths of 0 and 12 both give 30, while 80 stays 80.
    const DWORD length = std::max<DWORD>(displayWidth > 0 ? DWORD(displayWidth) : 0,
                                         MIN_TEXT_LENGTH);
    return std::make_unique<CQueryColumn>(TypeCodeOf(fieldType), TRUE, DEFAULT_WIDTH, length, name,
                                          caption.GetText());
}

// Apply appends these in the order given here.
std::vector<const char*> CColumnChoice::GetRequiredColumns(DWORD fileType)
{
    if (fileType == 1)
        return {"VIEWED", "RECV_DATE/TIME"};
    return {"PRIORITY", "DEFERRED", "COMP_DATE/TIME", "SUB_DATE/TIME"};
}

BOOL CColumnChoice::Load()
{
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(m_file);
    if (!definition)
        return FALSE;
    // Cleared only once the definition is read, so a failed Load leaves both lists as they were.
    m_available.clear();
    m_chosen.clear();
    const char* path = definition->GetTablePath(0);
    m_tableFields = path && LoadTableFields(path);
    if (!m_tableFields) {
        LoadStoredColumns(*definition);
        return TRUE;
    }
    for (size_t i = 0; i < definition->GetColumnCount(); ++i) {
        if (!definition->IsColumnShown(i))
            continue;
        // A shown column whose field the table no longer has finds no match and drops out of the
        // choice. The descriptor moved is the one built from the table, not the stored one.
        std::unique_ptr<CQueryColumn> column = TakeOut(m_available, definition->GetColumnName(i));
        if (column)
            m_chosen.push_back(std::move(column));
    }
    return TRUE;
}

BOOL CColumnChoice::LoadTableFields(const char* path)
{
    // Sharing for writing lets others keep the table open for writing while its fields are read.
    CDbfTable table(path, Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open())
        return FALSE;
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        InsertAvailable(MakeDescriptor(table.GetFieldType(i), table.GetFieldDisplayWidth(i),
                                       table.GetFieldName(i), m_document));
        // Beside a fax number, the name the address book gives it.
        if (CContactBook::IsNumberField(table.GetFieldName(i))) {
            InsertAvailable(std::make_unique<CQueryColumn>(
                CQueryColumn::TYPE_TEXT, TRUE, DEFAULT_WIDTH, MIN_TEXT_LENGTH,
                CContactColumns::GetName(table.GetFieldName(i)).c_str(), CContactColumns::CAPTION));
        }
    }
    return TRUE;
}

void CColumnChoice::LoadStoredColumns(const CQueryDefinition& definition)
{
    // Shown columns keep their stored order, while hidden ones are sorted in by caption.
    for (size_t i = 0; i < definition.GetColumnCount(); ++i) {
        auto column = std::make_unique<CQueryColumn>(definition.GetColumnRecord(i));
        if (column->IsShown())
            m_chosen.push_back(std::move(column));
        else
            InsertAvailable(std::move(column));
    }
}

std::unique_ptr<CQueryColumn> CColumnChoice::TakeOut(
    std::vector<std::unique_ptr<CQueryColumn>>& list, const std::string& name)
{
    // A stored SUB_DATE finds the merged SUB_DATE/TIME field; a date field without a time
    // field beside it keeps its own name, so the name as stored is tried first.
    std::vector<std::string> names = {name};
    if (name.find("DATE") != std::string::npos && name.find("TIME") == std::string::npos)
        names.push_back(name + "/TIME");
    // Names are the outer loop, so an exact match wins wherever it stands in the list. "COMP_DATE"
    // is tried first and then "COMP_DATE/TIME"; "SUB_DATE/TIME" already holds TIME and is tried
    // alone.
    for (const std::string& wanted : names) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (wanted == (*it)->GetName()) {
                // Moved out before the erase, which destroys the emptied entry and invalidates the
                // iterator; hence the return straight after it.
                std::unique_ptr<CQueryColumn> column = std::move(*it);
                list.erase(it);
                return column;
            }
        }
    }
    return nullptr;
}

void CColumnChoice::InsertAvailable(std::unique_ptr<CQueryColumn> column)
{
    // The search relies on the list being sorted by this same comparison. An equal caption goes
    // behind those already there, so the contact columns, which share one caption, stay in the
    // order they were inserted.
    const auto place = std::upper_bound(
        m_available.begin(), m_available.end(), column,
        [](const std::unique_ptr<CQueryColumn>& a, const std::unique_ptr<CQueryColumn>& b) {
            return strcasecmp(a->GetCaption(), b->GetCaption()) < 0;
        });
    m_available.insert(place, std::move(column));
}

size_t CColumnChoice::Add(const std::vector<int>& selected)
{
    std::vector<int> indices = selected;
    // Sorted first because unique drops only neighbouring repeats; a repeated index would move an
    // entry that is already empty.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(),
                                 [this](int i) { return i < 0 || size_t(i) >= m_available.size(); }),
                  indices.end());
    // Cut last, so that invalid and repeated indices do not use up the limit.
    if (indices.size() > MAX_ADDED)
        indices.resize(MAX_ADDED);
    // With A, B, C, D available and 3 and 1 selected, B goes to the head and then D in front of
    // it, so the chosen list starts D, B. Erasing 3 before 1 then leaves A, C.
    for (int index : indices)
        m_chosen.insert(m_chosen.begin(), std::move(m_available[size_t(index)]));
    // The moved entries leave empty places behind; highest first keeps the indices right.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        m_available.erase(m_available.begin() + *it);
    return indices.size();
}

void CColumnChoice::Remove(int index)
{
    if (index < 0 || size_t(index) >= m_chosen.size())
        return;
    std::unique_ptr<CQueryColumn> column = std::move(m_chosen[size_t(index)]);
    m_chosen.erase(m_chosen.begin() + index);
    InsertAvailable(std::move(column));
}

int CColumnChoice::MoveUp(int index)
{
    if (!CanMoveUp(index))
        return index;
    std::swap(m_chosen[size_t(index)], m_chosen[size_t(index) - 1]);
    return index - 1;
}

int CColumnChoice::MoveDown(int index)
{
    if (!CanMoveDown(index))
        return index;
    std::swap(m_chosen[size_t(index)], m_chosen[size_t(index) + 1]);
    return index + 1;
}

BOOL CColumnChoice::CanMoveUp(int selection) const
{
    return selection > 0 && size_t(selection) < m_chosen.size();
}

BOOL CColumnChoice::CanMoveDown(int selection) const
{
    // One is added to the selection rather than taken from the size, which would wrap round for an
    // empty list.
    return selection >= 0 && size_t(selection) + 1 < m_chosen.size();
}

BOOL CColumnChoice::Apply()
{
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(m_file);
    if (!definition)
        return FALSE;
    // Entries from this position on are the ones appended below, and a failed write takes exactly
    // those back out.
    const size_t chosenCount = m_chosen.size();
    // A contact column shows the name of its number, which the query then carries along.
    std::vector<std::string> carried;
    for (size_t i = 0; i < chosenCount; ++i) {
        const std::string number = CContactColumns::GetNumberField(m_chosen[i]->GetName());
        if (!number.empty())
            carried.push_back(number);
    }
    for (const char* name : GetRequiredColumns(definition->GetFileType()))
        carried.push_back(name);
    for (const std::string& name : carried) {
        // Null when the column is already chosen, was carried by an earlier name, or is not
        // offered at all. A required column the user chose therefore stays shown, in its place.
        std::unique_ptr<CQueryColumn> column = TakeOut(m_available, name);
        if (column) {
            column->SetShown(FALSE);
            m_chosen.push_back(std::move(column));
        }
    }
    // Borrowed pointers: m_chosen still owns the descriptors, so it must keep them until
    // SetColumns has returned.
    std::vector<CQueryColumn*> columns;
    for (const std::unique_ptr<CQueryColumn>& column : m_chosen)
        columns.push_back(column.get());
    // The list's widths belong to the query it shows; another query keeps its stored widths.
    const CQueryDefinition* shown = m_document.GetDefinition();
    if (shown && shown->GetFile() == &m_file)
        m_document.TakeColumnWidths(columns);
    if (!definition->SetColumns(columns)) {
        CQueryEditorFile::ShowWriteFailure(m_file);
        // The page goes on as the user left it: the columns carried along are offered again.
        while (m_chosen.size() > chosenCount) {
            m_chosen.back()->SetShown(TRUE);
            InsertAvailable(std::move(m_chosen.back()));
            m_chosen.pop_back();
        }
        return FALSE;
    }
    return TRUE;
}
