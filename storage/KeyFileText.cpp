/*
 * Turns a file's bytes into edit text and back through one codec. Read fills the bytes, the edit
 * text and the line-end flag together, and only after the whole file has converted; SetEditText
 * later relies on all three to decide whether and how to encode again. GetRefusal only words a
 * Result and reads no file.
 */
#include "storage/KeyFileText.h"

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "storage/KeepError.h"
#include "storage/MessageEscape.h"

namespace {

constexpr DWORD kReadChunk = 64 * 1024;

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string result;
    size_t start = 0;
    // Searching resumes after each match in the source, so inserted text is never matched again;
    // an empty from would loop forever.
    for (size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size())
        result.append(text, start, found - start).append(to);
    return result.append(text, start, std::string::npos);
}

}  // namespace

void CKeyFileText::Clear()
{
    m_bytes.clear();
    m_editText.clear();
    m_lineFeedsOnly = FALSE;
}

// The regular-file test comes before the open, so a FIFO or a device is never opened; a file
// swapped for one in between fails in the positioned reads (a pipe has no positions) instead of
// blocking. The file is read to its end, whatever its size said, but never past the limit.
CKeyFileText::Result CKeyFileText::Read(const char* path)
{
    Clear();
    if (!path || !*path || !Platform::IsRegularFile(path))
        return Result::Unreadable;
    Platform::CFileHandle file;
    if (!file.Open(path, Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE,
                   Platform::Disposition::OpenExisting))
        return Result::Unreadable;
    uint64_t size = 0;
    if (!file.GetSize(&size))
        return Result::Unreadable;
    if (size > kMaxBytes)
        return Result::TooLarge;
    std::string bytes;
    for (;;) {
        // The count of bytes held so far is also the next file offset; the buffer grows by a
        // chunk, then shrinks to what was read.
        const size_t start = bytes.size();
        bytes.resize(start + kReadChunk);
        DWORD done = 0;
        if (!file.ReadAt(start, bytes.data() + start, kReadChunk, &done))
            return Result::Unreadable;
        bytes.resize(start + done);
        // Checked again because the file may have grown since GetSize.
        if (bytes.size() > kMaxBytes)
            return Result::TooLarge;
        if (done == 0)
            break;
    }
    std::string text;
    if (!m_codec.ToUtf8(bytes, text))
        return Result::NotText;
    m_bytes.swap(bytes);
    m_editText = ReplaceAll(text, "\r\n", "\n");
    // A file with mixed line ends, or none, counts as CR LF.
    m_lineFeedsOnly = text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos;
    return Result::Read;
}

std::string CKeyFileText::GetRefusal(Result result, const char* path) const
{
    const std::string name = EscapeForMessage(path ? path : "");
    switch (result) {
    case Result::TooLarge:
        return "The message file " + name + " is larger than 1 MiB and is not shown.";
    case Result::NotText:
        return "The message file " + name + " is not text of code page " +
               std::to_string(m_codec.GetCodePage()) + " and is not shown.";
    default:
        return std::string();
    }
}

BOOL CKeyFileText::SetEditText(const std::string& utf8)
{
    // Without this, a file holding "a\r\nb\nc" would come back as "a\r\nb\r\nc" though nobody
    // edited it.
    if (utf8 == m_editText)
        return TRUE;
    std::string bytes;
    if (!m_codec.FromUtf8(m_lineFeedsOnly ? utf8 : ReplaceAll(utf8, "\n", "\r\n"), bytes))
        return FALSE;
    m_bytes.swap(bytes);
    m_editText = utf8;
    return TRUE;
}
