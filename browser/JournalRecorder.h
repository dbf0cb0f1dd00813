// Records in the program's journal (CRequestJournal) every send request that a pending-queue
// writer has written: CSendRecord's Submit and the resubmit form's SubmitFromForm call
// RecordRequest once the new record is in the queue. The program names its journal when it
// starts (the window and orvane-query: CProgramFolders' journal file); a process that names
// none (the tests, the tools) records nothing.
//
// The request is in the queue already, so a journal that cannot be written never fails or
// undoes it: the failure is shown through the user-interface service, once, and again only
// after a write has succeeded in between (a resubmit of fifty faxes to a full disk shows one
// message, not fifty). What the journal noted besides (a cut-off last line it removed) is
// shown too.
#pragma once

#include <string>

#include "browser/JournalEntry.h"
#include "platform/Types.h"

class CQueueRecord;
class CSendRecord;

class CJournalRecorder {
public:
    // The journal file of this process; "" records nothing (the default).
    static void SetJournalFile(const std::string& path);
    static std::string GetJournalFile();

    // request: the new-record object whose table stands on the request just written; source:
    // the fax it was made from. Never fails the caller.
    static void RecordRequest(CSendRecord& request, CQueueRecord& source);
    // The journal's entry for the two record objects, written now by this user.
    static CJournalEntry MakeEntry(CSendRecord& request, CQueueRecord& source);
};
