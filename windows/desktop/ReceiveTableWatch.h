// The faxes that came into receive tables since the last look. Each look reads a table's state
// (record count, size, modification time: CQueueTableState) and reads its records only when that
// changed, or once more at the look after a change (a file time may count whole seconds); a fax
// is new when its receive time is later than the newest one of the last look (or the same
// second, for a fax that was not there then). Times rather than record numbers, since the fax
// server writes a new fax into the first deleted record and a packed table numbers its records
// anew; a fax that a server whose clock went back logs with an earlier time goes unnoticed. The
// first look at a table only notes it: faxes that were there before are no news.
//
// A table that cannot be opened or read to its end now is skipped and keeps its last look, so
// that the faxes it got meanwhile are counted once it can be read. Tables are only read, opened
// as a query opens them. A plain class, with no Qt: the window runs its looks on a thread of their
// own.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "windows/desktop/QueueTableState.h"

class CQueueTable;

class CReceiveTableWatch {
public:
    struct CNewFaxes {
        int count = 0;
        std::string newestCsid;  // UTF-8: the CSID of the fax received last ("" when it gave none)
    };

    // Looks at the tables (paths as query files hold them; a table named twice, or in two
    // spellings of one file, is looked at once). Tables not named any more are forgotten.
    CNewFaxes Look(const std::vector<std::string>& tables);
    // Forgets every table: the next look only notes them.
    void Forget() { m_marks.clear(); }

private:
    struct CMark {
        CQueueTableState state;
        std::string newest;             // the latest receive time, sortable ("" for none)
        std::set<std::string> atNewest;  // the faxes received in that second
        BOOL recheck = FALSE;           // read again even if the state stays
    };

    // The key under which a table path is known: the file it names.
    static std::string KeyOf(const std::string& path);
    // One table; FALSE when it could not be looked at (its mark is left as it was).
    static BOOL LookAt(const std::string& path, CMark& mark, BOOL known, CNewFaxes& found, std::string& foundTime);
    // What tells two faxes of one second apart: the fax's image file, else its record number.
    static std::string FaxOf(const CQueueTable& table, int fileField);

    std::map<std::string, CMark> m_marks;
};
