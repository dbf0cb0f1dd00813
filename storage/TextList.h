// A list of texts kept as one block: each text and its zero byte, the list closed by one more
// zero byte; an empty list has no block.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CTextList {
public:
    CTextList() = default;
    CTextList(const CTextList& other);
    CTextList& operator=(const CTextList& other);
    ~CTextList();

    void Clear();
    // A null or empty text is not added.
    BOOL Append(const char* text);
    // Fills the list from a stored block (the table list of a query file); stops at the
    // closing zero or at the end of the bytes.
    BOOL AssignBlock(const char* block, size_t length);
    size_t GetCount() const { return m_count; }
    // The sum of (text length + 1) plus 1, or 0 for an empty list.
    size_t GetByteLength() const;
    const char* GetBlock() const { return m_block; }
    // Text i, or null past the end.
    const char* GetAt(size_t index) const;
    // Each line of the file becomes one text; an empty line becomes one blank.
    BOOL LoadTextFile(const char* fileName);

private:
    char* m_block = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;  // bytes in use including the closing zero
    size_t m_count = 0;
};
