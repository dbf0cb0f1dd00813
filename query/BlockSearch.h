// The records of a read-ahead block whose text holds what a contains-criterion looks for, found
// by one search for its folded answer across the whole block rather than a search in each
// record: each place found is mapped to its record, and kept when it lies wholly inside the
// criterion's field with no NUL (which ends the text) before its end there; the search then goes
// on at the next record's field. Records without such a place are rejected without a look at
// their fields. Only for an answer that begins and ends with a byte above 0x20, which can occur
// only inside the text the field hands out (blanks and control bytes surround it there).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Types.h"

class CQueueTable;

class CBlockSearch {
public:
    // field: the text field of table that the criterion reads; folded: its answer, folded as
    // FoldNoCase folds it.
    CBlockSearch(const CQueueTable& table, int field, const std::string& folded);

    // The places in the table's block (ascending) of its records whose field holds the answer.
    void Search(const CQueueTable& table, std::vector<DWORD>& hits) const;

private:
    // The first place from `from` on where the answer begins and ends before end; end when
    // there is none. The block may be read up to CDbfTable::BLOCK_PADDING bytes past end.
    size_t Find(const char* block, size_t from, size_t end) const;
    // Whether the answer's bytes, folded, stand at place.
    bool Matches(const char* place) const;

    std::string m_folded;
    size_t m_offset = 0;  // of the field in a record
    size_t m_length = 0;
    // The bytes that fold to the answer's first and last byte (one or two each).
    unsigned char m_first[2] = {0, 0};
    unsigned char m_last[2] = {0, 0};
};
