#include "cli/ReportConsole.h"

#include <cstdio>
#include <string>

#include "storage/Utf8Text.h"

int CReportConsole::MessageBox(const char* text, const char*, UINT type)
{
    ++m_messages;
    // The report commands' texts are table text or our own; file names are this system's.
    std::string line = std::string(m_program) + ": ";
    CUtf8Text::AppendNative(line, text ? text : "");
    fprintf(stderr, "%s\n", line.c_str());
    const UINT buttons = type & 0xF;
    return buttons == Platform::MB_YESNO || buttons == Platform::MB_YESNOCANCEL ? Platform::IDYES
                                                                               : Platform::IDOK;
}
