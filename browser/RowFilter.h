// The quick search of the record list: which rows show a text in one of their shown cells,
// without regard to case as the list's sort folds it (ASCII and Latin-1 letters). Cells are
// matched on the texts the list shows (a number as "%u" of its value, a date as the locale
// formats it), read from the result block; the tables are never read again.
//
// A keystroke filters every row the list holds, so the common case is made fast: the images are
// read in the block's order, and the text and date slots of a row, which lie in one span of its
// image, are scanned 16 bytes at a time for places where the first and last byte of the text
// match; only those places are compared.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class CQueryResult;
class CResultRow;

class CRowFilter {
public:
    // text: what the user typed, in UTF-8. A text that has no form in the tables' code page
    // can still be found in date cells, which are in the locale's own encoding.
    explicit CRowFilter(const char* text);

    // An empty text filters nothing.
    BOOL IsEmpty() const { return m_native.empty(); }
    // The rows (all of result) whose cells of the columns shown contain the text, in their order.
    void Select(const CQueryResult& result, const std::vector<const CResultRow*>& rows,
                const std::vector<int>& shownColumns, std::vector<const CResultRow*>& matches) const;

private:
    struct CSlot {
        DWORD offset;  // of the slot in the image; its text starts 4 bytes on
        DWORD size;
    };
    struct CPlan {
        std::vector<CSlot> textSlots;    // shown text and date cells (the scanned span)
        std::vector<DWORD> numberSlots;  // shown number cells, matched on "%u" of their value
        DWORD spanStart = 0;
        DWORD spanEnd = 0;
    };

    CPlan MakePlan(const CQueryResult& result, const std::vector<int>& shownColumns) const;
    BOOL Matches(const BYTE* image, const CPlan& plan) const;
    BOOL MatchesFast(const BYTE* image, const CPlan& plan) const;
    BOOL MatchesByCell(const CResultRow& row, const std::vector<int>& shownColumns) const;
    // The folded text occurs at image + at, inside one of the plan's text slots.
    BOOL IsMatchAt(const BYTE* image, DWORD at, const CPlan& plan) const;

    std::string m_ansi;
    std::string m_native;
    // Folded (lower-case) forms of m_ansi, for the fast scan.
    std::string m_folded;
    BOOL m_hasAnsi = FALSE;
    // Text and date cells take the same bytes (a text of ASCII only), so one scan serves both.
    BOOL m_fast = FALSE;
    BOOL m_digitsOnly = FALSE;
};
