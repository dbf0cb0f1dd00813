// User-interface services for code without widgets: message boxes, beep, wait cursor, the
// status bar's message pane and the print dialog's copies. The window installs its Qt
// implementation; command-line programs and tests install their own. Every message box of the
// program goes through here.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform {

// Buttons and answers, with the Win32 values.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class CUserInterface {
public:
    virtual ~CUserInterface() = default;
    // Shows text with the given buttons and icon; returns the answer (IDOK, IDYES, ...).
    virtual int MessageBox(const char* text, const char* caption, UINT type) = 0;
    // The same with a detail for a closer look (the system call that failed), which the window
    // keeps in the box's details for the user to open; by default only the text is shown.
    virtual int MessageBoxWithDetail(const char* text, const char* /*detail*/, const char* caption, UINT type)
    {
        return MessageBox(text, caption, type);
    }
    virtual void Beep() = 0;
    // Nested: the cursor is a wait cursor while the count is above 0.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void SetStatusText(const char* text) = 0;
    // The number of copies chosen, or 0 when the user cancelled.
    virtual int AskPrintCopies() = 0;
};

// The installed implementation; never null (a console one writes to standard error and answers
// OK, Yes and one copy).
CUserInterface& GetUserInterface();
void SetUserInterface(CUserInterface* ui);

// Keeps every message and status text and answers from a script; for tests and batch runs.
class CRecordingUserInterface : public CUserInterface {
public:
    int MessageBox(const char* text, const char* caption, UINT type) override;
    // The text joins messages, the detail details.
    int MessageBoxWithDetail(const char* text, const char* detail, const char* caption, UINT type) override;
    void Beep() override { ++beeps; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void SetStatusText(const char* text) override { statusTexts.push_back(text ? text : ""); }
    int AskPrintCopies() override { return printCopies; }

    std::vector<std::string> messages;
    std::vector<std::string> details;  // of the messages that had one, in order
    std::vector<std::string> statusTexts;
    std::vector<int> answers;  // taken in order; IDOK once they run out
    int beeps = 0;
    int waitDepth = 0;
    int printCopies = 1;
};

// RAII wait cursor.
class CWaitCursor {
public:
    CWaitCursor() { GetUserInterface().BeginWaitCursor(); }
    ~CWaitCursor() { GetUserInterface().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace Platform
