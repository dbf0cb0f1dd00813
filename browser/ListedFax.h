// What the record list showed of one fax, to tell it from another fax in the same slot: its
// submission or receive date and time and its fax number or receive file, as far as the row
// carries them. The table engine reuses a deleted slot at the next Append, so a record number
// may name another fax by the time a command acts; fields the fax server rewrites while it works
// on a fax (status, tries, try times) are not compared.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class CQueueTable;
class CResultRow;

class CListedFax {
public:
    CListedFax() = default;
    explicit CListedFax(const CResultRow& row);

    // Whether the table's current record is still the listed fax: a live record with the
    // listed values. FALSE (ERROR_FILE_NOT_FOUND) when it is not.
    BOOL IsCurrentRecord(const CQueueTable& table) const;
    // Whether an error of reaching the listed record means that the fax is gone from its slot
    // (a record that is not the listed fax, or no record there any more), not that the table
    // could not be read.
    static BOOL IsGone(DWORD error);

private:
    struct CValue {
        std::string field;
        int typeCode = 0;
        DWORD value = 0;
        std::string text;
        int textLength = 0;  // characters the record set kept of the field's text
    };

    void Keep(const CResultRow& row, int column);

    std::vector<CValue> m_values;
};
