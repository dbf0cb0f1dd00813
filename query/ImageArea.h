// A growing area of record images: one piece of a result, filled by one part of a load. The
// area doubles when it is full, its pages moved rather than copied where the system can, and
// nothing is cleared: an image is written whole at the end, so only the pages written are ever
// touched. Trim gives back the room beyond the last image.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CImageArea {
public:
    CImageArea() = default;
    ~CImageArea();
    CImageArea(CImageArea&& other) noexcept;
    CImageArea& operator=(CImageArea&& other) noexcept;
    CImageArea(const CImageArea&) = delete;
    CImageArea& operator=(const CImageArea&) = delete;

    // Room for an image of at most size bytes at the end, not cleared; null (ERROR_OUTOFMEMORY)
    // when the memory cannot be had or the area would pass limit bytes.
    BYTE* Reserve(size_t size, size_t limit);
    // The image written at the place Reserve gave took size bytes.
    void Commit(size_t size)
    {
        m_used += size;
        ++m_count;
    }
    // Keeps the first count images, which end at byte used.
    void CutAt(size_t used, size_t count);
    void Trim();

    const BYTE* GetData() const { return m_data; }
    size_t GetSize() const { return m_used; }
    size_t GetImageCount() const { return m_count; }

private:
    void Free();

    BYTE* m_data = nullptr;
    size_t m_used = 0;
    size_t m_capacity = 0;
    size_t m_count = 0;
};
