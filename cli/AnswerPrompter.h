// The prompt of orvane-report: answers come from the command line (--answer FIELD=VALUE), taken
// in order for the prompted criteria of that field, the last one repeating (so one date answers
// both ends of a date range: that day). Prompted criteria without an answer keep an empty one
// (they accept every record), and a note on standard error names their fields.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "query/QueryPrompter.h"

class CAnswerPrompter : public CQueryPrompter {
public:
    CAnswerPrompter(const char* program, FILE* notes) : m_program(program), m_notes(notes) {}

    // value is table text (cp1252).
    void AddAnswer(const std::string& field, const std::string& value);

    BOOL Prompt(CRecordSet& recordSet, int fileType,
                const std::vector<CCriterion*>& prompted) override;

private:
    const char* m_program;
    FILE* m_notes;
    std::map<std::string, std::vector<std::string>> m_answers;
};
