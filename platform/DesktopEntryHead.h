// Whether a file is a desktop entry, from its bytes in pieces as they are read. The desktop
// reads a key file's lines without their leading white space, skips blank lines and lines that
// begin with "#", and takes the first other line as the first group: a desktop entry's is
// "[Desktop Entry]" (white space may follow it). Comments may come in any number and length
// before it, so the bytes are looked at as they come and nothing of a comment is kept.
#pragma once

#include <cstddef>

namespace Platform {

class CDesktopEntryHead {
public:
    enum class Verdict { Undecided, Entry, NotEntry };

    // The verdict after these bytes; once decided it no longer changes.
    Verdict Feed(const char* bytes, size_t count);
    // The verdict at the end of the file.
    Verdict Finish();

private:
    enum class State { FileStart, LineStart, Comment, Group, GroupEnd };

    Verdict Step(char c);

    State m_state = State::FileStart;
    size_t m_matched = 0;  // bytes of the group line matched (or of the byte order mark)
    Verdict m_verdict = Verdict::Undecided;
};

}  // namespace Platform
