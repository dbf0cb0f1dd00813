// One send request that this program wrote into a pending queue, as its journal keeps it. Texts
// that come from the queue tables (paths, numbers, subjects) are held as the tables hold them,
// in cp1252; the journal file stores them in UTF-8. Times of the tables are local times as they
// stand in the records ("YYYY-MM-DD HH:MM:SS", "" for none); the time of writing is UTC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CJournalEntry {
    int64_t written = 0;       // when the request was written: seconds since 1970, UTC
    std::string user;          // who wrote it (the account name, UTF-8)
    // The fax it was made from: its table, record number, submission or receive time and
    // number (PRI_DEST, or the CSID of a received fax).
    std::string sourceTable;
    long sourceRecord = -1;
    std::string sourceTime;
    std::string sourceNumber;
    // The request: the pending queue, its record number there and the fields that tell it
    // from every other request, its own document copies above all.
    std::string pendingTable;
    long record = -1;
    std::string submitted;     // SUB_DATE/TIME as the request holds it
    std::string number;        // PRI_DEST
    std::string subject;
    std::string sendFile;      // SEND_FILE: one document or a send list
    std::string keyFile;       // KEY_FILE
    std::vector<std::string> documents;  // what SEND_FILE names: itself, or the list's lines
};
