// The status texts of the records a scan keeps: made by the document for one scan, and asked
// for by that scan's thread alone (each part of a parallel load has its own).
#pragma once

#include "platform/Types.h"

class CQueueTable;

class CStatusTexts {
public:
    virtual ~CStatusTexts() = default;
    // The status text of the table's current record with the given STATUS code, cut to fit
    // size bytes (terminator included).
    virtual void GetText(const CQueueTable& table, char* buffer, int size, DWORD code) = 0;
};
