/*
 * Answers a query's prompts from values given beforehand. Prompt hands all answers to one form,
 * then has the form store them; a failure at either stage puts its text in m_refusal and returns
 * FALSE. Fields left unanswered do not fail the prompt but are listed in a note.
 */
#include "cli/AnswerPrompter.h"

#include <algorithm>

#include "editor/PromptForm.h"
#include "query/Criterion.h"
#include "storage/Utf8Text.h"

BOOL CAnswerPrompter::ParseAnswer(const std::string& text, CAnswer& answer)
{
    const size_t equals = text.find('=');
    // An empty value is accepted, and further equals signs belong to the value: SUBJECT=a=b gives
    // SUBJECT and a=b.
    if (equals == std::string::npos || equals == 0)
        return FALSE;
    answer.field = text.substr(0, equals);
    answer.value = text.substr(equals + 1);
    return TRUE;
}

std::string CAnswerPrompter::Name(const CAnswer& answer) const
{
    return "--answer " + answer.field + "=" + answer.value;
}

BOOL CAnswerPrompter::Prompt(CRecordSet& recordSet, int fileType,
                             const std::vector<CCriterion*>& prompted)
{
    m_asked = TRUE;
    m_refusal.clear();
    CPromptForm form(recordSet, fileType, prompted, CPromptForm::Defaults::kNone);
    // Maps each form field to the answer that filled it, -1 for none, because Store reports a
    // failure by field while the refusal must quote the answer.
    std::vector<int> answerOfField(form.GetFields().size(), -1);
    for (size_t i = 0; i < m_answers.size(); ++i) {
        int field = -1;
        std::string message;
        // The form chooses the field, so a repeated name can fill the next prompt of that name.
        if (!form.Answer(m_answers[i].field, m_answers[i].value, field, message)) {
            m_refusal = Name(m_answers[i]) + ": " + message;
            return FALSE;
        }
        answerOfField[size_t(field)] = int(i);
    }
    int failed = -1;
    std::string message;
    if (!form.Store(failed, message)) {
        m_refusal = Name(m_answers[size_t(answerOfField[size_t(failed)])]) + ": " + message;
        return FALSE;
    }
    std::vector<std::string> unanswered;
    for (const CPromptField& field : form.GetFields()) {
        if (field.answered)
            continue;
        std::string name;
        CUtf8Text::AppendAnsi(name, field.criterion->GetName());
        // A date range asks twice for one field; the field is named once.
        if (std::find(unanswered.begin(), unanswered.end(), name) == unanswered.end())
            unanswered.push_back(name);
    }
    if (!unanswered.empty()) {
        std::string note;
        for (const std::string& name : unanswered)
            note += (note.empty() ? "" : ", ") + name;
        fprintf(m_notes, "%s: prompted criteria are not answered; they accept every record: %s\n",
                m_program, note.c_str());
    }
    return TRUE;
}
