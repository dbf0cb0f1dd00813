#include "cli/AnswerPrompter.h"

#include <algorithm>

#include "query/Criterion.h"
#include "storage/Utf8Text.h"

void CAnswerPrompter::AddAnswer(const std::string& field, const std::string& value)
{
    m_answers[field].push_back(value);
}

BOOL CAnswerPrompter::Prompt(CRecordSet& recordSet, int fileType,
                             const std::vector<CCriterion*>& prompted)
{
    std::map<std::string, size_t> taken;
    std::vector<std::string> unanswered;
    for (CCriterion* criterion : prompted) {
        const std::string name = criterion->GetName();
        const auto answers = m_answers.find(name);
        if (answers == m_answers.end() || answers->second.empty()) {
            criterion->SetAnswer("");
            if (std::find(unanswered.begin(), unanswered.end(), name) == unanswered.end())
                unanswered.push_back(name);
            continue;
        }
        size_t& next = taken[name];
        criterion->SetAnswer(answers->second[std::min(next, answers->second.size() - 1)].c_str());
        ++next;
    }
    if (!unanswered.empty()) {
        std::string note = std::string(m_program) +
                           ": prompted criteria without an --answer accept every record: ";
        for (size_t i = 0; i < unanswered.size(); ++i) {
            if (i > 0)
                note += ", ";
            CUtf8Text::AppendAnsi(note, unanswered[i].c_str());
        }
        fprintf(m_notes, "%s\n", note.c_str());
    }
    return TRUE;
}
