/*
 * Hands out the installed user interface, or a console fallback that prints to standard error when
 * none is set, and implements the recorder's scripted answers.
 */
#include "platform/UserInterface.h"

#include <cstdio>

namespace Platform {

namespace {

class CConsoleUserInterface : public CUserInterface {
public:
    int MessageBox(const char* text, const char*, UINT type) override
    {
        fprintf(stderr, "%s\n", text ? text : "");
        // The low four bits hold the buttons: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 4, so
        // IDYES.
        UINT buttons = type & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    void Beep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void SetStatusText(const char*) override {}
    int AskPrintCopies() override { return 1; }
};

CConsoleUserInterface g_console;
CUserInterface* g_installed = nullptr;

}  // namespace

CUserInterface& GetUserInterface()
{
    return g_installed ? *g_installed : g_console;
}

void SetUserInterface(CUserInterface* ui)
{
    // Only the pointer is kept, so the object must outlive its installation; null brings the
    // console back.
    g_installed = ui;
}

int CRecordingUserInterface::MessageBox(const char* text, const char*, UINT)
{
    messages.push_back(text ? text : "");
    if (answers.empty())
        return IDOK;
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

int CRecordingUserInterface::MessageBoxWithDetail(const char* text, const char* detail, const char* caption, UINT type)
{
    details.push_back(detail ? detail : "");
    return MessageBox(text, caption, type);
}

}  // namespace Platform
