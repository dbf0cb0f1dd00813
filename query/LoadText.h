// The words in which orvane-query, orvane-report and the window tell why a query's load gave no
// result or was cut short, so that all three say the same. The texts are UTF-8: a table path,
// which a query file holds in cp1252, is converted and its control bytes are escaped.
#pragma once

#include <string>

#include "platform/Types.h"
#include "storage/Outcome.h"

class CRecordSet;

class CLoadText {
public:
    // "the queue table PATH cannot be opened: REASON"
    static std::string TableNotOpened(const char* tablePath, DWORD error);
    // "reading the queue table PATH was cut short: REASON"
    static std::string TableCutShort(const char* tablePath, DWORD error);
    // Why the record set's last run gave no result: the table that could not be opened, or
    // "the query gave no result: REASON" when no table was to blame.
    static std::string Failure(const CRecordSet& recordSet);
    // Where and why the record set's last load was cut short (TableCutShort).
    static std::string Cut(const CRecordSet& recordSet);
    // The memory for the records of a load ran out reading the queue table at tablePath (null:
    // finishing the result's block): what the user can do about it, with the allocation that
    // failed in the detail.
    static COutcome NoRoomForRecords(const char* tablePath);
    // The system's text for an error, or "error N" where it has none.
    static std::string Reason(DWORD error);
    // A table path as the texts show it: UTF-8, control bytes escaped.
    static std::string ShownPath(const char* tablePath);
};
