// The record object of an incoming folder (file type 1): a received fax, whose fax file RECV_FILE
// names relative to the directory of the receive table.
#pragma once

#include <string>

#include "browser/QueueRecord.h"

class CReceiveRecord : public CQueueRecord {
public:
    using CQueueRecord::CQueueRecord;

    // Text fields as stored (STATUS as its status text), dates with date and time, numbers in
    // decimal; a logical field reads empty. TRUE also for a field the table lacks (empty text).
    BOOL GetFieldText(const char* name, std::string& text) override;
    // Sets a text or logical field and writes the record at once; dates and numbers are refused.
    BOOL SetFieldText(const char* name, const char* value) override;
    // Removes the fax file (a directory with everything below it) and deletes the record; the
    // result is the record's deletion. A RECV_FILE that is absolute, climbs out with "..", or
    // leads outside the table's directory is left alone.
    BOOL Delete() override;
    // Deletes only the record, while it is still the listed fax; the fax file stays (a new send
    // request names it).
    BOOL DeleteRecord();
    // A received fax is not copied to the pending queue: done, nothing written.
    COutcome Submit(CUserPrompt&) override { return COutcome(); }
    // RECV_FILE joined to the table's directory; refused when the name is absolute, climbs out
    // with "..", or leads outside the directory through a link.
    BOOL GetDisplayFile(std::string& path) override;

private:
    void RemoveFaxFile(const std::string& name) const;
};
