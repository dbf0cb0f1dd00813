/*
 * Prints load progress, using the tick count of the last line to space the lines out.
 */
#include "cli/ConsoleProgress.h"

#include <cinttypes>

#include "platform/Clock.h"

void CConsoleProgress::OnLoadBegin(uint64_t)
{
    m_lastLine = Platform::GetTickCount();
}

BOOL CConsoleProgress::OnLoadProgress(uint64_t read, uint64_t total)
{
    const DWORD now = Platform::GetTickCount();
    // Unsigned subtraction survives the counter's wrap: from 4294967000 to 704 is 1000, so a line
    // is due.
    if (now - m_lastLine >= kLineInterval) {
        m_lastLine = now;
        PrintLine(read, total);
    }
    return TRUE;
}

void CConsoleProgress::OnLoadEnd(uint64_t read, uint64_t total)
{
    PrintLine(read, total);
}

void CConsoleProgress::PrintLine(uint64_t read, uint64_t total)
{
    fprintf(m_output, "%s: %" PRIu64 " of %" PRIu64 " records read\n", m_program, read, total);
    fflush(m_output);
}
