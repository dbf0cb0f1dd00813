/*
 * Adds up the records read over the tables and passes sum and total to the listener, whose refusal
 * sets m_stopped. Begin comes first, then BeginTable and EndTable around each table, then End. A
 * one-part scan reports through Step and Tell, a scan in parts through PublishStep and Report.
 * Without a listener nothing is told and no stop arises.
 */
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

void CScanProgress::BeginTable(size_t index, uint64_t count, size_t parts)
{
    // Planned counts of 100 and 50 give 150; a first table that starts with 120 makes it 170.
    m_total = m_total - m_counts[index] + count;
    m_counts[index] = static_cast<DWORD>(count);
    m_tableCount = count;
    m_untilStep = STEP;
    m_parts = parts;
    m_partRead = std::make_unique<std::atomic<uint64_t>[]>(parts);
    for (size_t i = 0; i < parts; ++i)
        m_partRead[i].store(0, std::memory_order_relaxed);
    m_told = 0;
}

BOOL CScanProgress::Tell(uint64_t position)
{
    m_untilStep = STEP;
    position = std::min(position, m_tableCount);
    if (m_progress->OnLoadProgress(m_read + position, m_total))
        return TRUE;
    m_stopped.store(TRUE, std::memory_order_relaxed);
    // The stopped table's records are added here, so EndTable must not follow a stop.
    m_read += position;
    return FALSE;
}

uint64_t CScanProgress::PartsRead() const
{
    uint64_t read = 0;
    for (size_t i = 0; i < m_parts; ++i)
        read += m_partRead[i].load(std::memory_order_relaxed);
    return std::min(read, m_tableCount);
}

BOOL CScanProgress::PublishStep(size_t part, uint64_t read)
{
    m_partRead[part].store(read, std::memory_order_relaxed);
    // After a stop the listener is not called again: another refusal would make TellParts add the
    // table's records to m_read twice.
    if (part == 0 && m_progress && !IsStopped())
        TellParts(PartsRead());
    return !IsStopped();
}

void CScanProgress::Report()
{
    if (!m_progress || IsStopped())
        return;
    const uint64_t read = PartsRead();
    if (read >= m_told + STEP)
        TellParts(read);
}

void CScanProgress::TellParts(uint64_t read)
{
    m_told = read;
    if (m_progress->OnLoadProgress(m_read + read, m_total))
        return;
    m_stopped.store(TRUE, std::memory_order_relaxed);
    m_read += read;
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
