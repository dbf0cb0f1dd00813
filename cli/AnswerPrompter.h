// The prompt of orvane-query when it is given answers (--answer FIELD=VALUE): the answers fill
// the prompted criteria through the prompt form the window's dialog stores with, in prompting
// order per field (a date range takes its start, then its end). Every answer is checked before
// any is stored; a refused one stops the run and is kept for the command to report. Prompts
// left without an answer get an empty answer, so they accept every record, and a note names
// them.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "query/QueryPrompter.h"

class CAnswerPrompter : public CQueryPrompter {
public:
    struct CAnswer {
        std::string field;
        std::string value;
    };

    // program names the command in the note on unanswered prompts.
    CAnswerPrompter(const char* program, std::vector<CAnswer> answers, FILE* notes)
        : m_program(program), m_answers(std::move(answers)), m_notes(notes)
    {
    }

    BOOL Prompt(CRecordSet& recordSet, int fileType,
                const std::vector<CCriterion*>& prompted) override;

    // Whether the run prompted at all; answers given to a query without prompts are refused.
    BOOL WasAsked() const { return m_asked; }
    // The refusal of the last prompt, naming the answer ("" when all were taken).
    const std::string& GetRefusal() const { return m_refusal; }

    // "FIELD=VALUE" split at the first "="; FALSE without one or with an empty field.
    static BOOL ParseAnswer(const std::string& text, CAnswer& answer);

private:
    std::string Name(const CAnswer& answer) const;

    const char* m_program;
    std::vector<CAnswer> m_answers;
    FILE* m_notes;
    BOOL m_asked = FALSE;
    std::string m_refusal;
};
