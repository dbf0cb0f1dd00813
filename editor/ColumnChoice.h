// The Columns page as plain data: the fields of the query's first table that are available and
// the columns chosen for the record list, in column order. Every descriptor is owned by exactly
// one of the two lists at a time; Add and Remove move it across. Apply stores the chosen
// columns followed by the hidden columns the record list needs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "query/QueryColumn.h"

class CPxQueueDoc;
class CQueryDefinition;

class CColumnChoice {
public:
    // Control ids of dialog 146.
    enum : int {
        ID_AVAILABLE = 1011,
        ID_ADD = 1012,
        ID_REMOVE = 1013,
        ID_SHOWN = 1014,
        ID_UP = 1015,
        ID_DOWN = 1016,
    };
    static constexpr size_t MAX_ADDED = 200;
    static constexpr DWORD DEFAULT_WIDTH = 120;
    static constexpr DWORD MIN_TEXT_LENGTH = 30;
    // Why a new query's empty choice is refused: with the first table's fields offered, and
    // without them (the table cannot be read).
    static constexpr const char* NO_COLUMN_TEXT =
        "Choose the columns the query shows: a new query needs at least one.";
    static constexpr const char* NO_FIELDS_TEXT =
        "The query's first table cannot be read, so it offers no columns to show.";

    // document: the field dictionary for captions, and the record list's widths when it
    // shows this query file.
    CColumnChoice(Platform::CFileHandle& file, CPxQueueDoc& document);

    // Offers the fields of the first table and moves the stored shown columns to the chosen
    // list. When the table cannot be opened the stored columns are offered instead (shown ones
    // chosen, hidden ones available), so an OK keeps them. FALSE for an invalid query file.
    BOOL Load();
    // Whether the fields came from the first table (FALSE: from the stored columns).
    BOOL HasTableFields() const { return m_tableFields; }

    // The available descriptors in the list box's order (captions sorted without regard to
    // case) and the chosen ones in column order.
    const std::vector<std::unique_ptr<CQueryColumn>>& GetAvailable() const { return m_available; }
    const std::vector<std::unique_ptr<CQueryColumn>>& GetChosen() const { return m_chosen; }

    // Moves the available entries at the given indices (ascending; only the first MAX_ADDED)
    // to the head of the chosen list, each in front of the one before, so a selection lands at
    // the top in reverse order. Returns how many moved.
    size_t Add(const std::vector<int>& selected);
    // Moves chosen entry index back to its sorted place among the available ones.
    void Remove(int index);
    // Moves chosen entry index one place left or right; returns its new index (index itself
    // when it cannot move).
    int MoveUp(int index);
    int MoveDown(int index);
    // The enabling of Up and Down for a selection in the chosen list (-1: none).
    BOOL CanMoveUp(int selection) const;
    BOOL CanMoveDown(int selection) const;

    // The required hidden columns of the kind: incoming VIEWED and RECV_DATE/TIME, any other
    // kind PRIORITY, DEFERRED, COMP_DATE/TIME and SUB_DATE/TIME.
    static std::vector<const char*> GetRequiredColumns(DWORD fileType);
    // The descriptor of a field, with the defaults: width 120, the display width raised to 30,
    // shown, captioned by the field dictionary.
    static std::unique_ptr<CQueryColumn> MakeDescriptor(char fieldType, int displayWidth,
                                                        const char* name,
                                                        const CPxQueueDoc& document);

    // Appends the required columns still available, hidden, takes the record list's widths
    // when it shows this query file, and stores the chosen list. FALSE when the file is not a
    // valid query any more or cannot be written (the message is shown).
    BOOL Apply();

private:
    BOOL LoadTableFields(const char* path);
    void LoadStoredColumns(const CQueryDefinition& definition);
    // Takes the first descriptor of list that matches a stored name out of it: the name as
    // stored, or with "/TIME" appended when it holds DATE but not TIME.
    static std::unique_ptr<CQueryColumn> TakeOut(std::vector<std::unique_ptr<CQueryColumn>>& list,
                                                 const std::string& name);
    void InsertAvailable(std::unique_ptr<CQueryColumn> column);

    Platform::CFileHandle& m_file;
    CPxQueueDoc& m_document;
    std::vector<std::unique_ptr<CQueryColumn>> m_available;
    std::vector<std::unique_ptr<CQueryColumn>> m_chosen;
    BOOL m_tableFields = FALSE;
};
