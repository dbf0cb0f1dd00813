#include "query/ScanProgress.h"

#include <algorithm>

#include "query/LoadProgress.h"

void CScanProgress::Begin(const std::vector<DWORD>& counts)
{
    m_counts = counts;
    for (const DWORD count : counts)
        m_total += count;
    if (m_progress) {
        m_begun = TRUE;
        m_progress->OnLoadBegin(m_total);
    }
}

void CScanProgress::BeginTable(size_t index, uint64_t count)
{
    m_total = m_total - m_counts[index] + count;
    m_counts[index] = static_cast<DWORD>(count);
    m_tableCount = count;
    m_untilStep = STEP;
}

BOOL CScanProgress::Tell(uint64_t position)
{
    m_untilStep = STEP;
    position = std::min(position, m_tableCount);
    if (m_progress->OnLoadProgress(m_read + position, m_total))
        return TRUE;
    m_stopped = TRUE;
    m_read += position;
    return FALSE;
}

void CScanProgress::EndTable(uint64_t records)
{
    m_read += std::min(records, m_tableCount);
}

void CScanProgress::End()
{
    if (m_begun)
        m_progress->OnLoadEnd(m_read, m_total);
}
