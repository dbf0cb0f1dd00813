#include "cli/ConsolePrompt.h"

#include "storage/Utf8Text.h"

void CConsolePrompt::Tell(const COutcome& outcome)
{
    if (!outcome.HasText())
        return;
    std::string text = outcome.GetText();
    if (!outcome.GetDetail().empty())
        text += " (" + outcome.GetDetail() + ")";
    Print(text);
}

bool CConsolePrompt::Ask(const std::string& question)
{
    Print(question);
    return true;
}

// The operations' texts are table text or our own; file names are this system's.
void CConsolePrompt::Print(const std::string& text) const
{
    std::string line = std::string(m_program) + ": ";
    CUtf8Text::AppendNative(line, text.c_str());
    fprintf(m_output, "%s\n", line.c_str());
}
