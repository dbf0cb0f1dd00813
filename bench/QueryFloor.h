// The floor of the query benchmark: what one thread of plain C costs for a query over the send
// log when it does nothing but the work itself. It reads the table in 1 MiB blocks, tests each
// live record's fields where they lie and prints the kept records' eight shown columns as TSV
// (texts trimmed, the page count as a number, the accepted date and time as digits with
// separators), with no locks, no sharing, no status texts and no sort.
#pragma once

#include <string>

enum class FloorQuery { Selective, KeepAll, DateRange, MonthRange };

struct CFloorRange {
    const char* first;  // YYYYMMDD
    const char* last;
};

// Runs the query over the table and writes its rows to output (a file descriptor); the number of
// kept records, or -1 when the table cannot be read.
long RunFloorQuery(const std::string& table, FloorQuery kind, const char* subjectPart, CFloorRange range, int output);
