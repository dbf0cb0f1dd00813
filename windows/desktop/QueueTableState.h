// What tells that a queue table changed without reading its records: the record count in its
// header, its size and its modification time. Live refresh and the watch of received faxes look
// at these every few seconds; an append, an update, a delete or a new file in its place changes
// at least one of them.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class CQueueTable;

struct CQueueTableState {
    DWORD records = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds of the file clock
    bool operator==(const CQueueTableState&) const = default;

    // Opens table (made with its path, read access and read and write sharing, as a query opens
    // it) and reads its state; the table stays open. FALSE, with the last error, when the table
    // cannot be opened or its file cannot be looked at now.
    static BOOL Read(CQueueTable& table, CQueueTableState& state);
};
