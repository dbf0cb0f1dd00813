// How an operation went, for its caller to show: done, or failed with an error code (the
// last-error numbering, ERROR_CANCELLED for a user who stopped it), the text the user reads and,
// where one helps a closer look, a detail (the system call that failed). The layers below the
// window return it and never show it themselves: the window puts it in a message box (the
// detail in the box's details) or the status bar, the command-line programs on standard error.
//
// A failure without a text is one that needs no telling: the user stopped it, or was asked
// already, or the caller words it itself.
#pragma once

#include <string>
#include <utility>

#include "platform/Types.h"

class [[nodiscard]] COutcome {
public:
    // Done.
    COutcome() = default;
    static COutcome Failed(DWORD code, std::string text = std::string(), std::string detail = std::string())
    {
        COutcome outcome;
        outcome.m_failed = true;
        outcome.m_code = code;
        outcome.m_text = std::move(text);
        outcome.m_detail = std::move(detail);
        return outcome;
    }

    bool Succeeded() const { return !m_failed; }
    bool IsFailed() const { return m_failed; }
    bool IsCancelled() const { return m_failed && m_code == ERROR_CANCELLED; }
    // ERROR_SUCCESS when done.
    DWORD GetCode() const { return m_code; }
    // UTF-8; a byte that is not part of a UTF-8 sequence reads as cp1252 (a table's text quoted
    // as it stands), as the user-interface service takes its texts.
    const std::string& GetText() const { return m_text; }
    const std::string& GetDetail() const { return m_detail; }
    bool HasText() const { return !m_text.empty(); }

private:
    bool m_failed = false;
    DWORD m_code = ERROR_SUCCESS;
    std::string m_text;
    std::string m_detail;
};
