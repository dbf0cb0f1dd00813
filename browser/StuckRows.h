// The stuck requests among the rows of a query result: each row's record is read from its table
// again (as it stands now, not as the load saw it), its facts handed to CStuckRule, and its
// documents looked for on the share. Rows that the result already shows as finished (a
// completion date, a status code, the priority "0") are passed over without a read; a row whose
// record has gone or now holds another request (a different submission time) is no request any
// more and is passed over too. Only an outgoing query's rows can be stuck.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/StuckRule.h"
#include "platform/Types.h"

class CQueryDefinition;
class CQueueTable;
class CResultRow;

class CStuckRows {
public:
    struct CStuckRow {
        const CResultRow* row;
        std::string reason;  // CStuckRule's sentence (table texts in it are cp1252)
    };

    // A row that is still a request the server has not finished, with its facts as read now.
    struct COutstandingRow {
        const CResultRow* row;
        CStuckRule::CRequest request;
    };

    // The stuck rows among rows (of a result of definition, in their order) at now (seconds
    // since 1970, UTC). FALSE with problem when a table of the query cannot be opened or a
    // record of it cannot be read.
    static BOOL Find(const CQueryDefinition& definition, const std::vector<const CResultRow*>& rows,
                     const CStuckRule& rule, int64_t now, std::vector<CStuckRow>& stuck, std::string& problem);
    // The reading half of Find, for a caller that judges the same facts again as time passes
    // (a request becomes stuck by waiting): the rows that can still be stuck, read from the
    // tables of an outgoing query (tablePaths, by the rows' table index). stop, when given and
    // set, ends the reading early (FALSE, problem empty).
    static BOOL Read(const std::vector<std::string>& tablePaths, const std::vector<const CResultRow*>& rows,
                     std::vector<COutstandingRow>& outstanding, std::string& problem,
                     const std::atomic<bool>* stop = nullptr);
    // The table paths of definition as Read takes them.
    static std::vector<std::string> GetTablePaths(const CQueryDefinition& definition);

    // The facts of the table's current record, its documents looked for.
    static CStuckRule::CRequest ReadRequest(const CQueueTable& table);

    // A local date and time as the tables hold them, as seconds since 1970 UTC (the zone's
    // rule for that moment); CStuckRule::NO_TIME for an empty one.
    static int64_t ToUtcSeconds(const SYSTEMTIME& local);

    // The root of the share, drive or file system that holds path: \\server\share\, X:\, / or,
    // for a relative path, ".".
    static std::string GetRoot(const std::string& path);

private:
    // Whether the result row can be passed over from what it shows.
    static BOOL ShowsFinished(const CResultRow& row);
    static void LookFor(const std::string& path, const char* what, std::vector<std::string>& missing);
};
