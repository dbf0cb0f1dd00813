/*
 * Describes a send request and the fax it came from in a journal entry, then appends that entry to
 * the journal file. MakeEntry fills the entry while both records are at hand, and Record writes
 * it; an empty pendingTable tells Record that the entry could not be made. Neither lets a standard
 * exception from the journal's work reach the caller, and both put the thread's last error back.
 * The journal path and the failure flag are shared between threads under one mutex.
 */
#include "browser/JournalRecorder.h"

#include <exception>
#include <mutex>

#include "browser/RequestJournal.h"
#include "browser/SendRecord.h"
#include "browser/TableFields.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "storage/DbfTable.h"
#include "storage/FileTime.h"
#include "storage/SettingsFile.h"
#include "storage/TextList.h"
#include "storage/UserPrompt.h"

namespace {

// Guards the path and the failure flag. It is held just to read or set them, not while the journal
// is written or the user is told.
std::mutex g_mutex;
// Empty means that no journal is kept: MakeEntry and Record then return at once.
std::string g_journalFile;
// A failure was told and no write has succeeded since.
bool g_failureShown = false;

// The first of the fields that the table has.
std::string FirstFieldText(const CQueueTable& table, const char* name, const char* otherName)
{
    return CTableFields::GetText(table, table.FindField(name) >= 0 ? name : otherName);
}

}  // namespace

void CJournalRecorder::SetJournalFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // With another path the failure flag starts afresh, so the first failure there is told again.
    g_journalFile = path;
    g_failureShown = false;
}

std::string CJournalRecorder::GetJournalFile()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_journalFile;
}

CJournalEntry CJournalRecorder::MakeEntry(CSendRecord& request, CQueueRecord& source)
{
    CJournalEntry entry;
    if (GetJournalFile().empty())
        return entry;
    const DWORD saved = Platform::GetLastError();
    try {
        CFileTime now;
        now.SetFromSystemTime(nullptr);
        entry.written = now.GetSecondsSince1970();
        entry.user = Platform::GetUserName();
        entry.sourceTable = source.GetTablePath().GetText();
        if (const CQueueTable* table = source.GetTable()) {
            entry.sourceRecord = table->GetCurrentRecord();
            // The presence of the submission time field decides whether the source counts as a
            // sent or a received fax, and so which time is taken.
            const BOOL outgoing = table->FindField("SUB_DATE/TIME") >= 0;
            entry.sourceTime = CTableFields::GetTime(*table, outgoing ? "SUB_DATE/TIME" : "RECV_DATE/TIME");
            entry.sourceNumber = FirstFieldText(*table, "PRI_DEST", "RECV_CSID");
        }
        if (const CQueueTable* table = request.GetTable()) {
            entry.record = table->GetCurrentRecord();
            entry.submitted = CTableFields::GetTime(*table, "SUB_DATE/TIME");
            entry.number = CTableFields::GetText(*table, "PRI_DEST");
            entry.subject = CTableFields::GetText(*table, "SUBJECT");
            entry.sendFile = CTableFields::GetText(*table, "SEND_FILE");
            entry.keyFile = CTableFields::GetText(*table, "KEY_FILE");
        }
        if (!entry.sendFile.empty() && CSendRecord::IsSendList(entry.sendFile.c_str())) {
            // The list was written a moment ago; one that cannot be read names only itself.
            CTextList list;
            if (list.LoadTextFile(entry.sendFile.c_str())) {
                for (size_t i = 0; i < list.GetCount(); ++i)
                    entry.documents.push_back(list.GetAt(i));
            }
        } else if (!entry.sendFile.empty()) {
            entry.documents.push_back(entry.sendFile);
        }
        // Set last: an entry without its queue is one that could not be made.
        entry.pendingTable = request.GetTablePath().GetText();
    } catch (const std::exception&) {
        // Drops the fields filled so far, so that Record sees an empty pendingTable and not half
        // an entry.
        entry = CJournalEntry();
    }
    // The writer's own last error outlives the journal's work.
    Platform::SetLastError(saved);
    return entry;
}

void CJournalRecorder::Record(const CJournalEntry& entry, CUserPrompt& prompt)
{
    const std::string path = GetJournalFile();
    if (path.empty())
        return;
    const DWORD saved = Platform::GetLastError();
    // These starting values stand when MakeEntry gave up, since Append is then not called to
    // replace them.
    std::string problem = "there is not enough memory";
    std::string note;
    BOOL written = FALSE;
    DWORD error = ERROR_OUTOFMEMORY;
    // Not even memory that cannot be had may fail the request.
    try {
        if (!entry.pendingTable.empty()) {
            CRequestJournal journal(path, CRequestJournal::ReadKeepDays(CSettingsFile()));
            written = journal.Append(entry, entry.written, problem, note);
            // Taken while journal still exists, as its destructor could change the last error.
            error = Platform::GetLastError();
        }
    } catch (const std::exception&) {
        // Append may have put its own text here before it threw.
        problem = "there is not enough memory";
        error = ERROR_OUTOFMEMORY;
        written = FALSE;
    }
    bool show;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        // Of several failures in a row just the first is told; a success clears the flag, so the
        // next failure is told again. Testing and setting under one lock keeps two threads that
        // fail together from both telling it.
        show = !written && !g_failureShown;
        g_failureShown = !written;
    }
    if (show)
        prompt.Tell(COutcome::Failed(error, "The request was written into the pending queue, but it could not be "
                                            "recorded in the journal of requests: " + problem + "."));
    // What the journal repaired or could not tidy on the way.
    if (!note.empty())
        prompt.Tell(COutcome::Failed(ERROR_INVALID_DATA, note));
    Platform::SetLastError(saved);
}
