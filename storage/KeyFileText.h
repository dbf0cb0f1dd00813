// The message text of a fax, kept in its key file as OEM text, read for an edit control and
// turned back into the key file's bytes. The key file lies on the share beside the queue
// tables and is named by a field that every user can write, so it is read only when it is a
// regular file, with read and write sharing (the fax server must still reach it), and at most
// kMaxBytes of it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"
#include "storage/OemText.h"

class CKeyFileText {
public:
    static constexpr uint64_t kMaxBytes = 1024 * 1024;

    enum class Result {
        Read,        // the whole file is in the text
        Unreadable,  // missing, not a regular file, or a read failed: nothing to show
        TooLarge,    // over kMaxBytes: refused
        NotText,     // holds a byte the code page does not define
    };

    CKeyFileText() = default;
    explicit CKeyFileText(const COemText& codec) : m_codec(codec) {}

    // Reads the whole file; on anything but Read the text is empty.
    Result Read(const char* path);
    // The message that tells the user why a file was refused, or "" for the results that show
    // none (Read, Unreadable).
    std::string GetRefusal(Result result, const char* path) const;

    // The key file's bytes as read, or as set by SetEditText.
    const std::string& GetBytes() const { return m_bytes; }
    // UTF-8 with LF line ends, as an edit control holds it.
    const std::string& GetEditText() const { return m_editText; }
    // The edit control's text as key file bytes. An unchanged text gives back the bytes read;
    // a changed one ends its lines with CR LF (LF alone when the file read used LF alone).
    // FALSE (ERROR_NO_UNICODE_TRANSLATION) for a character the code page cannot hold; the bytes
    // are then kept as they were.
    BOOL SetEditText(const std::string& utf8);

private:
    void Clear();

    COemText m_codec;
    std::string m_bytes;
    std::string m_editText;
    BOOL m_lineFeedsOnly = FALSE;
};
