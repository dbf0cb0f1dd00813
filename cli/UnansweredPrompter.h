// The prompt of orvane-query: nobody is there to answer, so prompted criteria keep empty answers
// (a criterion without an answer accepts every record) and the run goes on. Says so on standard
// error, naming the fields, so that a script's user knows the rows are not filtered by them.
#pragma once

#include <cstdio>
#include <vector>

#include "query/QueryPrompter.h"

class CUnansweredPrompter : public CQueryPrompter {
public:
    explicit CUnansweredPrompter(FILE* notes) : m_notes(notes) {}

    BOOL Prompt(CRecordSet& recordSet, int fileType,
                const std::vector<CCriterion*>& prompted) override;

private:
    FILE* m_notes;
};
