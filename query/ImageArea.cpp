/*
 * Holds images back to back in one block of pages that grows on demand. Reserve makes room behind
 * the used bytes and returns that place, but leaves the used size and the count as they are.
 * Growing or trimming may move the block, so pointers into it do not outlast either. The capacity
 * must stay the block's exact size, because resizing and freeing pass it on.
 */
#include "query/ImageArea.h"

#include <algorithm>
#include <utility>

#include "platform/Memory.h"
#include "storage/KeepError.h"

namespace {

// An area starts at this size and doubles from there.
constexpr size_t INITIAL_AREA = 64 * 1024;
// From this size on an area asks for large pages: the sorts and the list walk its images in
// any order.
constexpr size_t LARGE_PAGE_AREA = 4 * 1024 * 1024;

}  // namespace

CImageArea::~CImageArea()
{
    Free();
}

// The source is left null and zero, so that two areas never free the same pages.
CImageArea::CImageArea(CImageArea&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_used(std::exchange(other.m_used, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_count(std::exchange(other.m_count, 0))
{
}

CImageArea& CImageArea::operator=(CImageArea&& other) noexcept
{
    // Without this test a self-move would free the pages it is meant to keep.
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_used = std::exchange(other.m_used, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

void CImageArea::Free()
{
    Platform::FreePages(m_data, m_capacity);
    m_data = nullptr;
    m_used = 0;
    m_capacity = 0;
    m_count = 0;
}

BYTE* CImageArea::Reserve(size_t size, size_t limit)
{
    // Comparing with limit - size, after size is known to fit, keeps the sum from overflowing.
    if (size > limit || m_used > limit - size) {
        FailWith(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    const size_t needed = m_used + size;
    if (needed > m_capacity) {
        // With 64 KB full and 10 KB asked for, 74 KB are needed and 128 KB wanted; a limit of 100
        // KB cuts that to 100 KB.
        size_t wanted = std::min(std::max({needed, m_capacity * 2, INITIAL_AREA}), limit);
        // Pages of their own: growing moves them and never copies the images.
        BYTE* grown = static_cast<BYTE*>(Platform::ResizePages(m_data, m_capacity, wanted));
        // When doubling fails, just the needed size is tried; the members change only after a
        // success.
        if (!grown && wanted > needed) {
            wanted = needed;
            grown = static_cast<BYTE*>(Platform::ResizePages(m_data, m_capacity, wanted));
        }
        if (!grown) {
            FailWith(ERROR_OUTOFMEMORY);
            return nullptr;
        }
        m_data = grown;
        m_capacity = wanted;
        if (m_capacity >= LARGE_PAGE_AREA)
            Platform::AdviseLargePages(m_data, m_capacity);
    }
    return m_data + m_used;
}

// Only ever lowers the two values; the capacity stays for reuse until Trim.
void CImageArea::CutAt(size_t used, size_t count)
{
    m_used = std::min(used, m_used);
    m_count = std::min(count, m_count);
}

void CImageArea::Trim()
{
    if (!m_data || m_used == m_capacity)
        return;
    if (m_used == 0) {
        Free();
        return;
    }
    // A failed shrink is no error: the area keeps its larger block.
    if (BYTE* exact = static_cast<BYTE*>(Platform::ResizePages(m_data, m_capacity, m_used))) {
        m_data = exact;
        m_capacity = m_used;
    }
}
