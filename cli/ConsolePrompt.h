// The prompt of the command-line programs: what the operations tell goes to standard error in
// UTF-8, naming the program, a detail in parentheses after its text; a question (none of the
// programs' operations asks one) is answered Yes, as the console answers message boxes.
#pragma once

#include <cstdio>
#include <string>

#include "storage/UserPrompt.h"

class CConsolePrompt : public CUserPrompt {
public:
    CConsolePrompt(const char* program, FILE* output) : m_program(program), m_output(output) {}

    void Tell(const COutcome& outcome) override;
    bool Ask(const std::string& question) override;

private:
    void Print(const std::string& text) const;

    const char* m_program;
    FILE* m_output;
};
