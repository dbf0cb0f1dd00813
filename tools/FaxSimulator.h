// A fax server simulator: works a share's pending queue as the server does, through the table
// engine and its locks, and fills the send and receive logs.
//
// Each round it looks through pending.dbf for the live request to work next (without a result
// yet and not deferred to a later time; cancelled requests - PRIORITY "0" - first, then the
// most urgent and then the oldest), takes it under the queue's lock (marking it accepted). A
// cancelled request goes into the send log as cancelled by the operator, undialled. Any other
// is "dialled" - a result drawn from the server's status codes, most of them success, busy
// lines and no answers dialled again up to three times -, appends the result to the send log
// with its times (the first try never before the submission), status, tries, pages,
// measurements, cost, line and server and a fax image (named by its full path, the network
// name where the share has one), and deletes the request from the queue, again under its lock.
// Now and then a fax arrives instead: a TIFF file in Received beside the receive log and a
// record for it. A request whose deletion failed is deleted before anything else is done, so
// no request is sent twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "tools/CountedTable.h"
#include "tools/DemoRandom.h"
#include "tools/QueueLayout.h"

class CFaxSimulator {
public:
    struct CSettings {
        uint64_t seed = 1;
        long operations = 100;   // faxes sent, failed, cancelled or received before it stops
        long seconds = 60;       // or this much time, whichever comes first
        DWORD pace = 200;        // milliseconds one dialling takes (and between idle looks)
        int receiveChance = 10;  // percent of the rounds in which a fax arrives
    };

    struct CCounts {
        long sent = 0;
        long failed = 0;
        long received = 0;
        long cancelled = 0;  // cancelled requests taken off the queue
        long retries = 0;    // dialled again after a busy line, no answer or a bad line
        long conflicts = 0;  // requests that changed while they were being sent
        DWORD waits = 0;     // retry waits of the table engine
        DWORD failures = 0;  // table operations that failed after the whole retry schedule
        DWORD elapsed = 0;   // milliseconds
    };

    CFaxSimulator(const std::string& share, const CSettings& settings);

    // Opens pending.dbf, the send log and the receive log of the share (the logs are made when
    // missing). FALSE with error saying why.
    BOOL Open(std::string& error);
    // Works the queue until the operations or the seconds are used up.
    void Run();
    const CCounts& GetCounts();

private:
    struct CTaken {
        long record;
        std::vector<BYTE> bytes;  // the request as it stands after it was taken
    };

    // Opens one table of the share; a missing one is made in layout unless layout is null.
    BOOL OpenTable(CCountedTable& table, const char* name, const CQueueLayout* layout,
                   std::string& error);
    // The record number and bytes of the next request to send; FALSE when there is none.
    BOOL FindNextRequest(long& record, std::vector<BYTE>& bytes);
    BOOL IsDue(const SYSTEMTIME& now) const;
    BOOL IsCancelled() const;
    int Urgency() const;
    BOOL TakeRequest(long record, const std::vector<BYTE>& seen, CTaken& taken);
    void SendRequest(const CTaken& taken);
    void DiscardRequest(const CTaken& taken);
    void StartLogRecord(int status, int tries, const SYSTEMTIME& completed);
    BOOL LogRequest(int& status, int tries);
    BOOL RemoveRequest(const CTaken& taken);
    BOOL RemoveOutstanding();
    BOOL ReceiveFax();
    // The pages of the request: its N_PAGES, or the documents it names; at most what the send
    // log's N_PAGES field can hold.
    int CountPages() const;
    int GetMostPages() const;
    BOOL WriteImage(int status, int pages, std::string& path);
    BOOL WriteUniqueTiff(const char* folder, const char* prefix, const std::string& bytes,
                         std::string& path);
    BOOL IsPending(long record) const;
    void Pause(DWORD milliseconds);

    std::string m_share;
    CSettings m_settings;
    CDemoRandom m_random;
    CCountedTable m_pending;
    CCountedTable m_sendLog;
    CCountedTable m_receiveLog;
    std::vector<CTaken> m_outstanding;  // sent and logged, not yet deleted from the queue
    CCounts m_counts;
    DWORD m_start = 0;  // tick count when Run began
    DWORD m_limit = 0;  // milliseconds Run may take
};
