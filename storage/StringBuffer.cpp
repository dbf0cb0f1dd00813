#include "storage/StringBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/LastError.h"

CStringBuffer::CStringBuffer(const char* text)
{
    Assign(text);
}

CStringBuffer::CStringBuffer(const CStringBuffer& other)
{
    Assign(other);
}

CStringBuffer::CStringBuffer(const char* format, const char* argument)
{
    const DWORD error = Platform::GetLastError();
    if (!argument)
        argument = "";
    // The format holds one "%s", so its own length plus the argument's covers the result.
    const size_t reserve = strlen(format) + strlen(argument) + 1;
    char* text = static_cast<char*>(malloc(reserve));
    if (text) {
        const int length = snprintf(text, reserve, format, argument);
        if (length > 0) {
            m_text = text;
            m_length = strnlen(text, reserve - 1);
        } else {
            free(text);
        }
    }
    Platform::SetLastError(error);
}

CStringBuffer& CStringBuffer::operator=(const CStringBuffer& other)
{
    Assign(other);
    return *this;
}

CStringBuffer::~CStringBuffer()
{
    free(m_text);
}

void CStringBuffer::Assign(const char* text)
{
    Assign(text, text ? strlen(text) : 0);
}

void CStringBuffer::Assign(const char* text, size_t length)
{
    // The new text is copied before the old one goes, so a buffer may be given part of itself.
    length = text ? strnlen(text, length) : 0;
    char* copy = nullptr;
    if (length > 0) {
        copy = static_cast<char*>(malloc(length + 1));
        if (copy) {
            memcpy(copy, text, length);
            copy[length] = '\0';
        } else {
            length = 0;
        }
    }
    free(m_text);
    m_text = copy;
    m_length = length;
}

void CStringBuffer::Assign(const CStringBuffer& other)
{
    if (&other != this)
        Assign(other.m_text, other.m_length);
}
