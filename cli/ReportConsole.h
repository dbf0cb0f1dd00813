// The user-interface service of orvane-report: the report commands' messages go to standard
// error in UTF-8, naming the program; the print dialog's copies are the --copies value.
#pragma once

#include "platform/UserInterface.h"

class CReportConsole : public Platform::CUserInterface {
public:
    CReportConsole(const char* program, int copies) : m_program(program), m_copies(copies) {}

    int MessageBox(const char* text, const char* caption, UINT type) override;
    void Beep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void SetStatusText(const char*) override {}
    int AskPrintCopies() override { return m_copies; }

    int GetMessageCount() const { return m_messages; }

private:
    const char* m_program;
    int m_copies;
    int m_messages = 0;
};
