/*
 * Groups the journal entries by the pending queue they name and indexes each group by a key made
 * from the request's fields. A scan of the queue and then of the other dBase tables in its folder
 * builds the same key from each record and looks it up, so matches land straight in the vector of
 * states. The index holds positions in that vector, which has one state per entry. The queue goes
 * first and the logs after it, because a log result overwrites whatever state stands, while a
 * table that cannot be read only changes entries nothing has been found for.
 */
#include "browser/RequestStates.h"

#include <map>
#include <unordered_map>

#include "browser/TableFields.h"
#include "platform/LastError.h"
#include "query/RecordSet.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/FileFinder.h"
#include "storage/Path.h"
#include "storage/TextFunctions.h"

namespace {

constexpr DWORD kShare = Platform::SHARE_READ_WRITE;
// Positions in the fields arrays. FindInQueue and FindInLog fill theirs in this order, so a change
// here has to be made in both.
enum KeyField { kSendFile, kKeyFile, kSubmitted, kNumber };

std::string MakeKey(const std::string& sendFile, const std::string& keyFile, const std::string& submitted,
                    const std::string& number)
{
    std::string key = sendFile + '\n' + keyFile + '\n' + submitted;
    // The line ends keep neighbouring parts apart, so "a" with "bc" never equals "ab" with "c".
    // With no file names the number joins in: two empty names, "2024-05-19 12:11:12" and "555"
    // give "\n\n2024-05-19 12:11:12\n555".
    if (sendFile.empty() && keyFile.empty())
        key += '\n' + number;
    return key;
}

}  // namespace

// The entries of one pending queue by key.
struct CRequestStates::CIndex {
    // The values are positions in the entries given to Find. Entries with equal keys share one
    // list, and a matching record then sets the state of each of them.
    std::unordered_map<std::string, std::vector<size_t>> entries;
};

const char* CRequestStates::GetStateText(State state)
{
    switch (state) {
    case State::Waiting:
        return "Waiting";
    case State::Taken:
        return "Taken";
    case State::Sent:
        return "Sent";
    case State::Failed:
        return "Failed";
    case State::NotFound:
        return "Not found";
    case State::Unknown:
        break;
    }
    return "Unknown";
}

// Has to give the same text as RecordKey for the same request, so the entry's submission time must
// be written the way CTableFields::GetTime writes it.
std::string CRequestStates::EntryKey(const CJournalEntry& entry)
{
    return MakeKey(entry.sendFile, entry.keyFile, entry.submitted, entry.number);
}

std::string CRequestStates::RecordKey(const CQueueTable& table, const int fields[4])
{
    return MakeKey(CTableFields::GetText(table, fields[kSendFile]), CTableFields::GetText(table, fields[kKeyFile]),
                   CTableFields::GetTime(table, fields[kSubmitted]), CTableFields::GetText(table, fields[kNumber]));
}

// Reads the record the table stands on, so it has to be called inside the scan loop, before the
// next move.
void CRequestStates::SetStatus(CQueueTable& table, CRecordSetDocument& document, CState& state)
{
    char status[CRecordSetDocument::STATUS_TEXT_SIZE] = "";
    document.GetStatusText(table, status, sizeof status, table.GetInteger(table.FindField("STATUS")));
    state.status = status;
    state.table = table.GetFileName();
    state.record = table.GetCurrentRecord();
}

std::vector<CRequestStates::CState> CRequestStates::Find(const std::vector<CJournalEntry>& entries,
                                                         CRecordSetDocument& document)
{
    // Each state starts as NotFound with no results, so an entry that no table matches needs no
    // further step.
    std::vector<CState> states(entries.size());
    // The queues in name order, each with its entries.
    std::map<std::string, CIndex> queues;
    // Queue paths are compared as written: two spellings of one path make two groups, each with
    // its own scan.
    for (size_t i = 0; i < entries.size(); ++i)
        queues[entries[i].pendingTable].entries[EntryKey(entries[i])].push_back(i);
    for (auto& [pendingTable, index] : queues) {
        FindInQueue(pendingTable, index, document, states);
        CPath folder(pendingTable.c_str());
        folder.RemoveFileName();
        CFileFinder finder;
        // When no table of the folder can be listed, the states from the queue scan stand.
        if (!finder.FindFirst(folder.GetText(), "*.dbf"))
            continue;
        for (; finder.IsValid(); finder.FindNext()) {
            CPath log(folder);
            log.Append(finder.GetName());
            // The queue was read above and is not taken for a log. For a queue "pending.dbf" the
            // finder may return "PENDING.DBF", hence the comparison without case.
            if (CompareNoCase(finder.GetName(), CPath(pendingTable.c_str()).GetFileName()) != 0)
                FindInLog(log.GetText(), index, document, states);
        }
    }
    return states;
}

void CRequestStates::FindInQueue(const std::string& pendingTable, CIndex& index, CRecordSetDocument& document,
                                 std::vector<CState>& states)
{
    CQueueTable table(pendingTable.c_str(), Platform::ACCESS_READ, kShare);
    if (!table.Open()) {
        // A queue that is gone leaves its requests to the logs; one that cannot be reached
        // leaves them unknown unless a log beside it is read after all.
        const DWORD error = Platform::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return;
        // An entry belongs to one queue and no log has been read yet, so there is no earlier
        // finding to protect here.
        for (const auto& [key, found] : index.entries) {
            for (const size_t entry : found) {
                states[entry].state = State::Unknown;
                states[entry].reason = CErrorText(error).GetText();
            }
        }
        return;
    }
    const int fields[4] = {table.FindField("SEND_FILE"), table.FindField("KEY_FILE"), table.FindField("SUB_DATE/TIME"),
                           table.FindField("PRI_DEST")};
    const int accepted = table.FindField("ACC_DATE/TIME");
    for (BOOL more = table.First(); more; more = table.Next()) {
        const auto found = index.entries.find(RecordKey(table, fields));
        if (found == index.entries.end())
            continue;
        SYSTEMTIME time;
        for (const size_t entry : found->second) {
            CState& state = states[entry];
            // Only whether the field holds a date matters; the time itself is not used. If several
            // records match, the one read last decides.
            state.state = table.GetDate(accepted, time) ? State::Taken : State::Waiting;
            SetStatus(table, document, state);
        }
    }
    // The loop ends in the same way at the table's end and on an error. The last error tells them
    // apart, so no call that could change it may come between the loop and this one.
    NoteCutScan(table, index, states);
}

// Entries that already have a state keep it, so a result found earlier survives, and of several
// unreadable tables the first one gives the reason.
void CRequestStates::NoteUnread(const std::string& tableName, DWORD error, const char* what, const CIndex& index,
                                std::vector<CState>& states)
{
    for (const auto& [key, found] : index.entries) {
        for (const size_t entry : found) {
            if (states[entry].state == State::NotFound) {
                states[entry].state = State::Unknown;
                states[entry].reason = tableName + " " + what + ": " + CErrorText(error).GetText();
            }
        }
    }
}

void CRequestStates::NoteCutScan(const CQueueTable& table, const CIndex& index, std::vector<CState>& states)
{
    // A scan that stopped before the table's end (another process held it locked past the
    // retries) leaves the requests it did not find unknown rather than not found.
    const DWORD error = Platform::GetLastError();
    if (!CRecordSet::IsEndOfTable(error))
        NoteUnread(table.GetFileName(), error, "could not be read to its end", index, states);
}

void CRequestStates::FindInLog(const std::string& logTable, CIndex& index, CRecordSetDocument& document,
                               std::vector<CState>& states)
{
    CQueueTable table(logTable.c_str(), Platform::ACCESS_READ, kShare);
    if (!table.Open()) {
        // A file of the folder that is no table is no send log; one that cannot be read now
        // might be.
        const DWORD error = Platform::GetLastError();
        if (error != ERROR_INVALID_DATA)
            NoteUnread(logTable, error, "cannot be read", index, states);
        return;
    }
    const int fields[4] = {table.FindField("SEND_FILE"), table.FindField("KEY_FILE"), table.FindField("SUB_DATE/TIME"),
                           table.FindField("PRI_DEST")};
    const int completed = table.FindField("COMP_DATE/TIME");
    // Without these three columns the table is no send log and is passed over without a note.
    // KEY_FILE and PRI_DEST are not asked for.
    if (fields[kSendFile] < 0 || fields[kSubmitted] < 0 || completed < 0)
        return;
    const int status = table.FindField("STATUS");
    for (BOOL more = table.First(); more; more = table.Next()) {
        const auto found = index.entries.find(RecordKey(table, fields));
        if (found == index.entries.end())
            continue;
        // A code other than 0 counts as a result even without a completion time, and becomes
        // Failed. Code 0 needs the time to become Sent.
        const DWORD code = table.GetInteger(status);
        const std::string done = CTableFields::GetTime(table, completed);
        // A record without a result is a request still (a copy of the queue), not a result.
        if (done.empty() && code == 0)
            continue;
        for (const size_t entry : found->second) {
            CState& state = states[entry];
            ++state.results;
            // The times are text with the year first, so comparing the text compares the times.
            // After "2024-05-19 12:15:00", a record of "2024-05-19 12:13:00" raises results to 2
            // but changes nothing else. The count and the time carry over from one log to the
            // next, so the latest result of all the logs wins; of equal times, the one read last.
            if (state.results > 1 && done < state.completed)
                continue;
            state.completed = done;
            state.state = code == 0 ? State::Sent : State::Failed;
            // An unreadable queue or an earlier log may have left a reason for Unknown, which no
            // longer applies.
            state.reason.clear();
            SetStatus(table, document, state);
        }
    }
    NoteCutScan(table, index, states);
}
