// The criteria of a run made ready for one table: each criterion's field looked up and its
// comparison value read from its answer once, so that a scan of the table only reads and
// compares. A filter keeps what it learns of the table's values (the verdicts of short fields,
// the days on either side of a date), so each scan has a filter of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class CCriteriaGroup;
class CQueueTable;

class CRecordFilter {
public:
    // The tests of every group, in order. A group's tests end at its first criterion with an
    // empty answer (other than operator 6); criteria on fields the table lacks, or of a type
    // that has no comparison, are left out.
    CRecordFilter(const CQueueTable& table, const std::vector<std::unique_ptr<CCriteriaGroup>>& groups);
    ~CRecordFilter();
    CRecordFilter(CRecordFilter&&) noexcept;

    // TRUE when no criterion rejects the table's current record. The criteria are taken in
    // order, and the first rejection ends the check; the test numbered decided (see
    // FindBlockSearch) is taken as passed.
    BOOL Passes(const CQueueTable& table, int decided = -1);

    // The first test that a search across a read-ahead block can decide (a contains-criterion
    // on a text field whose folded answer begins and ends with a byte above 0x20): its number,
    // field and folded answer. FALSE when there is none.
    BOOL FindBlockSearch(int& test, int& field, std::string& folded) const;

    // The number in text[start .. start + count), stopping at the first non-digit or at the end
    // of the text: how an answer's date digits are read.
    static WORD ReadDigits(const char* text, size_t start, size_t count);

    // One criterion made ready; laid out where the filter is made.
    struct CTest;

private:
    std::vector<CTest> m_tests;
};
