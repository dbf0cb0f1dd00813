// What became of the requests of the journal, read from the share now. A request is looked for
// in the pending queue it was written into and in every send log beside it (each dBase table of
// that folder with the send layout: SEND_FILE, SUB_DATE/TIME and COMP_DATE/TIME), each table
// read once for all the requests of that queue:
//
//   Waiting    a live record of the pending queue, not yet accepted by the fax server
//   Taken      a live record of the pending queue that the server has accepted (ACC_DATE/TIME)
//   Sent       a record of a send log, completed with status 0
//   Failed     a record of a send log with a result other than 0
//   Not found  in none of them (deleted, or moved away by the administrator)
//   Unknown    the pending queue cannot be read (the share is not reachable from here), or a
//              table of the folder could not be read whole (locked by another process past the
//              retries), which might have held it
//
// A record is the request when its SEND_FILE, KEY_FILE and SUB_DATE/TIME are the request's, and
// its PRI_DEST too when the request names no document: the writers' own copies in Attach carry
// unique names, and the submission time tells a resubmission that kept its source's document
// from that source. The fax server copies these fields into its send log. A send log result
// wins over the queue (the server logs a fax before it deletes the request); several results
// of one request (a fax sent twice) are counted and the latest is taken.
#pragma once

#include <string>
#include <vector>

#include "browser/JournalEntry.h"
#include "platform/Types.h"

class CQueueTable;
class CRecordSetDocument;

class CRequestStates {
public:
    enum class State { Waiting, Taken, Sent, Failed, NotFound, Unknown };
    struct CState {
        State state = State::NotFound;
        std::string status;  // the record's status text as the list shows it (cp1252)
        std::string table;   // the table it was found in
        long record = -1;    // and its record number there
        std::string completed;  // the result's COMP_DATE/TIME ("YYYY-MM-DD HH:MM:SS", "" none)
        int results = 0;     // send log records of it
        std::string reason;  // Unknown: why the queue could not be read
    };

    // "Waiting", "Taken", "Sent", "Failed", "Not found", "Unknown".
    static const char* GetStateText(State state);

    // One state per entry, in order; document gives the status texts (an outgoing folder's).
    static std::vector<CState> Find(const std::vector<CJournalEntry>& entries, CRecordSetDocument& document);

private:
    struct CIndex;
    static void FindInQueue(const std::string& pendingTable, CIndex& index, CRecordSetDocument& document,
                            std::vector<CState>& states);
    static void FindInLog(const std::string& logTable, CIndex& index, CRecordSetDocument& document,
                          std::vector<CState>& states);
    // The key of the table's current record (see above).
    static std::string RecordKey(const CQueueTable& table, const int fields[4]);
    static std::string EntryKey(const CJournalEntry& entry);
    static void SetStatus(CQueueTable& table, CRecordSetDocument& document, CState& state);
    // After a scan of table: when it ended before the table's end, the entries not found yet
    // are unknown.
    static void NoteCutScan(const CQueueTable& table, const CIndex& index, std::vector<CState>& states);
    // The entries not found yet are unknown: tableName what (its error).
    static void NoteUnread(const std::string& tableName, DWORD error, const char* what, const CIndex& index,
                           std::vector<CState>& states);
};
