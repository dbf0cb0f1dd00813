/*
 * Empties the answer of each prompted criterion, gathers the field names into one note and returns
 * TRUE.
 */
#include "cli/UnansweredPrompter.h"

#include <cstring>
#include <string>

#include "storage/Utf8Text.h"
#include "query/Criterion.h"

BOOL CUnansweredPrompter::Prompt(CRecordSet&, int, const std::vector<CCriterion*>& prompted)
{
    std::string note = "orvane-query: prompted criteria are not answered; they accept every record: ";
    for (size_t i = 0; i < prompted.size(); ++i) {
        prompted[i]->SetAnswer("");
        // A date range asks twice for one field; the field is named once.
        bool named = false;
        for (size_t j = 0; j < i && !named; ++j)
            named = strcmp(prompted[j]->GetName(), prompted[i]->GetName()) == 0;
        // Only the naming is skipped: the answer was set above, so both criteria of a date range
        // are emptied.
        if (named)
            continue;
        if (i > 0)
            note += ", ";
        CUtf8Text::AppendAnsi(note, prompted[i]->GetName());
    }
    fprintf(m_notes, "%s\n", note.c_str());
    return TRUE;
}
