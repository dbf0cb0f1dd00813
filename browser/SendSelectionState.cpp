/*
 * Sorts the selected records into pending, completed and failed in one pass that runs wholly in
 * the constructor, so the getters just return stored flags. Rows are grouped by table index
 * through a map local to the pass, which owns the opened tables and closes them when the
 * constructor ends. The flags are a snapshot: later changes to a record do not reach them.
 */
#include "browser/SendSelectionState.h"

#include <map>
#include <memory>

#include "browser/PxQueueDoc.h"
#include "platform/FileHandle.h"
#include "query/QueryDefinition.h"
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
    std::map<DWORD, std::unique_ptr<CQueueTable>> tables;
    // Assumed true until a record contradicts it; an empty selection starts and stays false.
    m_allFailed = !rows.empty();
    for (const CResultRow* row : rows) {
        const DWORD tableIndex = row->GetTableIndex();
        auto found = tables.find(tableIndex);
        if (found == tables.end()) {
            const char* path = definition ? definition->GetTablePath(tableIndex) : nullptr;
            auto table = std::make_unique<CQueueTable>(path ? path : "", Platform::ACCESS_READ,
                                                       Platform::SHARE_READ | Platform::SHARE_WRITE);
            // A failed table is kept as a null entry, so its other rows do not try to open it
            // again.
            if (!path || !table->Open())
                table.reset();
            found = tables.emplace(tableIndex, std::move(table)).first;
        }
        CQueueTable* table = found->second.get();
        SYSTEMTIME completed;
        const BOOL read = table && table->GoTo(static_cast<long>(row->GetRecordNumber()));
        if (!read || !table->GetDate(table->FindField("COMP_DATE/TIME"), completed)) {
            m_pending = TRUE;
            m_allFailed = FALSE;
            continue;
        }
        m_completed = TRUE;
        char status[kStatusText] = "";
        table->GetText(table->FindField("STATUS"), status, kStatusText - 1);
        // "12" leaves the flag alone; "0", "-3" or a text without leading digits clears it.
        if (ReadNumber(status) <= 0)
            m_allFailed = FALSE;
    }
}
