// orvane-query --journal: prints the journal of the send requests that Resubmit and Copy & Send
// wrote, each with its state as read from the share now (CRequestStates), as a table in the
// format asked for:
//
//   Written  User  Source  Source record  Pending queue  Record  Number  Subject  Documents
//   State  Status  Completed  Results  Found in
//
// Written is the local time of writing ("YYYY-MM-DD HH:MM:SS"); Source and Pending queue are
// tables, Record the request's record number in its queue; State is Waiting, Taken, Sent,
// Failed, Not found or Unknown, Status the found record's status text, Completed its completion
// time, Results how many send log records the request has (more than one: it went out twice),
// Found in the table and record it was found at (or why the queue could not be read).
#pragma once

#include <string>

#include "browser/ResultPrinter.h"
#include "platform/Types.h"

class CJournalCommand {
public:
    // journalPath: the journal to read; keepDays: the days it keeps.
    CJournalCommand(std::string journalPath, int keepDays) : m_path(std::move(journalPath)), m_keepDays(keepDays) {}

    // Prints the journal; the exit status of orvane-query (notes and failures on stderr).
    int Run(CResultPrinter& printer, const char* program);

private:
    std::string m_path;
    int m_keepDays;
};
