#include "storage/TextList.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileHandle.h"
#include "storage/KeepError.h"

namespace {

// Text files beyond this size are not read into memory.
constexpr uint64_t kMaxTextFile = 10000000;
// Extra room a growing block gets beyond the text it must take.
constexpr size_t kGrowthSlack = 52;

}  // namespace

CTextList::CTextList(const CTextList& other)
{
    *this = other;
}

CTextList& CTextList::operator=(const CTextList& other)
{
    if (&other == this)
        return *this;
    char* block = nullptr;
    if (other.m_used > 0) {
        block = static_cast<char*>(malloc(other.m_used));
        if (!block) {
            FailWith(ERROR_OUTOFMEMORY);
            return *this;
        }
        memcpy(block, other.m_block, other.m_used);
    }
    free(m_block);
    m_block = block;
    m_capacity = other.m_used;
    m_used = other.m_used;
    m_count = other.m_count;
    return *this;
}

CTextList::~CTextList()
{
    free(m_block);
}

void CTextList::Clear()
{
    free(m_block);
    m_block = nullptr;
    m_capacity = 0;
    m_used = 0;
    m_count = 0;
}

BOOL CTextList::Append(const char* text)
{
    if (!text || !*text)
        return TRUE;
    const size_t length = strlen(text);
    // The text goes where the closing zero stands.
    const size_t position = m_used > 0 ? m_used - 1 : 0;
    const size_t needed = position + length + 2;
    if (needed > m_capacity) {
        const size_t capacity = m_used + length + kGrowthSlack;
        char* block = static_cast<char*>(malloc(capacity));
        if (!block)
            return FailWith(ERROR_OUTOFMEMORY);
        if (m_used > 0)
            memcpy(block, m_block, m_used);
        free(m_block);
        m_block = block;
        m_capacity = capacity;
    }
    memcpy(m_block + position, text, length);
    m_block[position + length] = '\0';
    m_block[position + length + 1] = '\0';
    m_used = needed;
    ++m_count;
    return TRUE;
}

BOOL CTextList::AssignBlock(const char* block, size_t length)
{
    Clear();
    if (!block)
        return length == 0 ? TRUE : FailWith(ERROR_INVALID_PARAMETER);
    size_t position = 0;
    while (position < length && block[position] != '\0') {
        const char* start = block + position;
        const char* end = static_cast<const char*>(memchr(start, '\0', length - position));
        if (end) {
            if (!Append(start))
                return FALSE;
            position = static_cast<size_t>(end - block) + 1;
        } else {
            // The last text runs to the end of the bytes without its zero.
            if (!Append(std::string(start, length - position).c_str()))
                return FALSE;
            position = length;
        }
    }
    return TRUE;
}

size_t CTextList::GetByteLength() const
{
    return m_used;
}

const char* CTextList::GetAt(size_t index) const
{
    if (index >= m_count)
        return nullptr;
    const char* text = m_block;
    for (; index > 0; --index)
        text += strlen(text) + 1;
    return text;
}

BOOL CTextList::LoadTextFile(const char* fileName)
{
    Platform::CFileHandle file;
    if (!file.Open(fileName, Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                   Platform::Disposition::OpenExisting))
        return FALSE;
    uint64_t size = 0;
    if (!file.GetSize(&size))
        return CloseKeepError(file);
    if (size >= kMaxTextFile) {
        FailWith(ERROR_OUTOFMEMORY);
        return CloseKeepError(file);
    }

    std::vector<char> bytes(static_cast<size_t>(size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD done = 0;
        if (!file.ReadAt(filled, bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled),
                         &done))
            return CloseKeepError(file);
        if (done == 0)
            break;  // the file was cut while we read it
        filled += done;
    }
    file.Close();

    // The whole list is built aside, so a failure leaves this list as it was. Every line takes
    // at most twice its bytes (an empty line "\n" becomes " " and its zero), so one block
    // of that size is enough and the texts never move.
    CTextList list;
    if (filled > 0) {
        list.m_block = static_cast<char*>(malloc(2 * filled + 2));
        if (!list.m_block)
            return FailWith(ERROR_OUTOFMEMORY);
        list.m_capacity = 2 * filled + 2;
    }
    size_t start = 0;
    while (start < filled) {
        size_t end = start;
        while (end < filled && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        // A zero byte would end the text early; the line is taken up to it.
        std::string line(bytes.data() + start, end - start);
        line.resize(strlen(line.c_str()));
        if (!list.Append(line.empty() ? " " : line.c_str()))
            return FALSE;
        if (end < filled && bytes[end] == '\r' && end + 1 < filled && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    std::swap(m_block, list.m_block);
    std::swap(m_capacity, list.m_capacity);
    std::swap(m_used, list.m_used);
    std::swap(m_count, list.m_count);
    return TRUE;
}
