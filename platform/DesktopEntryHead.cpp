/*
 * Runs a small state machine over a file's bytes to find whether its first significant line is the
 * wanted group. Feed hands bytes to Step until one settles the verdict; Finish settles it when the
 * bytes run out. Progress lives in the object, so a piece may end anywhere, even inside the group
 * name.
 */
#include "platform/DesktopEntryHead.h"

namespace Platform {

namespace {

constexpr char kGroup[] = "[Desktop Entry]";
constexpr size_t kGroupLength = sizeof kGroup - 1;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

CDesktopEntryHead::Verdict CDesktopEntryHead::Feed(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count && m_verdict == Verdict::Undecided; ++i)
        m_verdict = Step(bytes[i]);
    return m_verdict;
}

CDesktopEntryHead::Verdict CDesktopEntryHead::Finish()
{
    // The group line may end the file without a newline; an empty file is no entry.
    if (m_verdict == Verdict::Undecided)
        m_verdict = m_state == State::GroupEnd ? Verdict::Entry : Verdict::NotEntry;
    return m_verdict;
}

CDesktopEntryHead::Verdict CDesktopEntryHead::Step(char c)
{
    switch (m_state) {
    case State::FileStart:
        // A byte order mark may open the file.
        if (c == kByteOrderMark[m_matched]) {
            if (++m_matched == 3) {
                // The Group state counts with this same field and must start at zero.
                m_matched = 0;
                m_state = State::LineStart;
            }
            return Verdict::Undecided;
        }
        // After a partial mark, such as EF alone, the line cannot begin with "[" or "#".
        if (m_matched > 0)
            return Verdict::NotEntry;
        m_state = State::LineStart;
        return Step(c);
    case State::LineStart:
        if (c == '\n' || IsLeadingSpace(c))
            return Verdict::Undecided;
        if (c == '#') {
            m_state = State::Comment;
            return Verdict::Undecided;
        }
        m_state = State::Group;
        return Step(c);
    case State::Comment:
        if (c == '\n')
            m_state = State::LineStart;
        return Verdict::Undecided;
    case State::Group:
        if (c != kGroup[m_matched])
            return Verdict::NotEntry;
        if (++m_matched == kGroupLength)
            m_state = State::GroupEnd;
        return Verdict::Undecided;
    case State::GroupEnd:
        if (c == '\n')
            return Verdict::Entry;
        // Vertical tab and form feed, skipped before a line, are refused here.
        return c == ' ' || c == '\t' || c == '\r' ? Verdict::Undecided : Verdict::NotEntry;
    }
    return Verdict::NotEntry;
}

}  // namespace Platform
