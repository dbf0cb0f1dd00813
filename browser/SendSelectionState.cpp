#include "browser/SendSelectionState.h"

#include <map>
#include <memory>

#include "browser/ListedFax.h"
#include "browser/PxQueueDoc.h"
#include "browser/SendRecord.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/ResultRow.h"
#include "storage/DbfTable.h"
#include "storage/TextFunctions.h"

namespace {

constexpr int kStatusText = 32;

// Leading blanks, an optional sign and digits, as a STATUS text reads as a number.
long ReadNumber(const char* text)
{
    text = SkipBlanks(text);
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    long value = 0;
    // The bound is tested before each step, so the value ends at 999999999 at most and fits a
    // 32-bit long.
    for (; *text >= '0' && *text <= '9' && value < 100000000; ++text)
        value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

}  // namespace

CSendSelectionState::CSendSelectionState(const CPxQueueDoc& document,
                                         const std::vector<const CResultRow*>& rows)
{
    const CQueryDefinition* definition = document.GetDefinition();
    // Null: the table could not be opened, or failed a read.
    std::map<DWORD, std::unique_ptr<CQueueTable>> tables;
    m_allFailed = !rows.empty();
    for (const CResultRow* row : rows) {
        const DWORD tableIndex = row->GetTableIndex();
        auto found = tables.find(tableIndex);
        if (found == tables.end()) {
            const char* path = definition ? definition->GetTablePath(tableIndex) : nullptr;
            auto table = std::make_unique<CQueueTable>(path ? path : "", Platform::ACCESS_READ,
                                                       Platform::SHARE_READ | Platform::SHARE_WRITE);
            if (!path || !table->Open())
                table.reset();
            found = tables.emplace(tableIndex, std::move(table)).first;
        }
        std::unique_ptr<CQueueTable>& table = found->second;
        BOOL completed = FALSE;
        long status = 0;
        if (table && table->GoTo(static_cast<long>(row->GetRecordNumber())) &&
            CListedFax(*row).IsCurrentRecord(*table)) {
            completed = CSendRecord::IsCompleted(*table);
            char text[kStatusText] = "";
            table->GetText(table->FindField("STATUS"), text, kStatusText - 1);
            status = ReadNumber(text);
        } else {
            // A read that failed for another reason than a fax gone from its slot (a lock held
            // past the retries) would fail again for every record of the table.
            if (table && !CListedFax::IsGone(Platform::GetLastError()))
                table.reset();
            ReadRow(*row, completed, status);
        }
        if (!completed) {
            m_pending = TRUE;
            m_allFailed = FALSE;
            continue;
        }
        m_completed = TRUE;
        if (status <= 0)
            m_allFailed = FALSE;
    }
}

void CSendSelectionState::ReadRow(const CResultRow& row, BOOL& completed, long& status)
{
    const CQueryResult* result = row.GetResult();
    const int completion = result ? result->FindColumn("COMP_DATE/TIME") : -1;
    const int code = result ? result->FindColumn("STATUS") : -1;
    completed = completion >= 0 && row.GetCell(completion).GetValue() != 0;
    status = code >= 0 ? static_cast<long>(static_cast<int32_t>(row.GetCell(code).GetValue())) : 0;
}
