// Statistics over the rows of a query result, counted in one pass from the cells the load made
// (no table is read again). A fax counts once it has a result: outgoing, a completion date
// (COMP_DATE/TIME), sent with status 0 and failed with any other status (a cancelled fax too,
// as its red cross in the list says); incoming, every received fax (RECV_DATE/TIME), failed
// with a status other than 0. Pending requests are not counted.
//
//   day     faxes per day of completion (receipt): Day, Sent (Received), Failed
//   line    the failure rate by line (TX_LINE, RX_LINE): Line, Faxes, Failed, Failed %
//   user    by user (USER_ID): User, Faxes, Failed, Failed %, Pages (PAGES_SENT, else N_PAGES;
//           PAGES incoming), Call cost (CALL_COST, hundredths; outgoing only)
//   number  the ten numbers (PRI_DEST, RECV_CSID) that failed most, numbers compared
//           normalised as the address book compares them: Number (as its latest failure wrote
//           it), Failures, Last status (the status text of its latest failure), Last failure
//
// The columns the statistics read may not be among the query's; GetColumns names them for
// CQueryDefinition::AddRunColumns, and a column the result lacks counts as empty.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "browser/TextTable.h"
#include "platform/Types.h"
#include "query/QueryColumn.h"

class CQueryResult;
class CResultColumn;
class CResultRow;

class CQueryStatistics {
public:
    enum class Table { Day, Line, User, Number };
    static constexpr size_t TOP_NUMBERS = 10;

    // "day", "line", "user" or "number"; FALSE for anything else.
    static BOOL ParseTable(const char* text, Table& table);
    static const char* GetTableName(Table table);
    // The columns of a folder kind (0 outgoing, 1 incoming) that the statistics read.
    static std::vector<CQueryColumn> GetColumns(DWORD fileType);

    // Counts rows (of result) of a folder of the file type, replacing earlier counts. The
    // result must outlive the tables made from the counts.
    void Count(const CQueryResult& result, const std::vector<const CResultRow*>& rows, DWORD fileType);
    // The table of the counts; texts in UTF-8.
    CTextTable MakeTable(Table table) const;

private:
    struct CDay {
        int64_t done = 0;
        int64_t failed = 0;
    };
    struct CGroup {
        int64_t faxes = 0;
        int64_t failed = 0;
        int64_t pages = 0;
        int64_t cost = 0;
    };
    struct CFailures {
        int64_t failures = 0;
        DWORD last = 0;             // the latest failure's date (seconds, local)
        std::string_view number;    // as that failure wrote it
        std::string_view status;    // and its status text
    };
    // The result's columns read, each null without it.
    struct CSlots {
        const CResultColumn* date = nullptr;
        const CResultColumn* status = nullptr;
        const CResultColumn* line = nullptr;
        const CResultColumn* user = nullptr;
        const CResultColumn* number = nullptr;
        const CResultColumn* pages = nullptr;
        const CResultColumn* cost = nullptr;
    };
    static CSlots FindSlots(const CQueryResult& result, DWORD fileType);
    void AddFailure(std::string_view number, std::string_view status, DWORD date);
    CTextTable MakeDayTable() const;
    CTextTable MakeGroupTable(Table table) const;
    CTextTable MakeNumberTable() const;

    DWORD m_fileType = 0;
    std::map<DWORD, CDay> m_days;
    std::unordered_map<std::string_view, CGroup> m_lines;
    std::unordered_map<std::string_view, CGroup> m_users;
    std::unordered_map<std::string_view, CFailures> m_failures;  // by the number's text
};
