// An owned text and its length; no text when empty.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CStringBuffer {
public:
    CStringBuffer() = default;
    explicit CStringBuffer(const char* text);
    CStringBuffer(const CStringBuffer& other);
    // The text made from a format string with one text argument ("%s\\ProductName"); keeps the
    // last-error value.
    CStringBuffer(const char* format, const char* argument);
    CStringBuffer& operator=(const CStringBuffer& other);
    virtual ~CStringBuffer();

    // A text of length 0 (or none) releases the text.
    void Assign(const char* text);
    void Assign(const char* text, size_t length);
    void Assign(const CStringBuffer& other);

    // Never null: an empty buffer gives "".
    const char* GetText() const { return m_text ? m_text : ""; }
    size_t GetLength() const { return m_length; }
    BOOL IsEmpty() const { return m_length == 0; }

protected:
    char* m_text = nullptr;
    size_t m_length = 0;
};
