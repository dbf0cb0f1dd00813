// Records in the program's journal (CRequestJournal) every send request that a pending-queue
// writer has written: CSendRecord's Submit and the resubmit form's SubmitFromForm take the
// request's entry once the new record is in the queue and record it once they let the queue go. The program names its journal when it
// starts (the window and orvane-query: CProgramFolders' journal file); a process that names
// none (the tests, the tools) records nothing.
//
// The request is in the queue already, so a journal that cannot be written never fails or
// undoes it: the failure is told through the prompt that the writer's caller handed it, once,
// and again only after a write has succeeded in between (a resubmit of fifty faxes to a full
// disk tells one notice, not fifty). What the journal noted besides (a cut-off last line it
// removed) is told too.
#pragma once

#include <string>

#include "browser/JournalEntry.h"
#include "platform/Types.h"

class CQueueRecord;
class CSendRecord;
class CUserPrompt;

class CJournalRecorder {
public:
    // The journal file of this process; "" records nothing (the default).
    static void SetJournalFile(const std::string& path);
    static std::string GetJournalFile();

    // The journal's entry of the request just written: request is the new-record object whose
    // table stands on it, source the fax it was made from; written now by this user. Taken
    // while the new-record object lives, recorded once it is gone, so that the queue is not
    // held locked while the journal is written. Never fails the caller: an entry that cannot
    // be made (no memory) names no pending queue, and Record reports it.
    static CJournalEntry MakeEntry(CSendRecord& request, CQueueRecord& source);
    // Appends the entry to the journal, if the process names one; what went wrong is told
    // through prompt.
    static void Record(const CJournalEntry& entry, CUserPrompt& prompt);
};
