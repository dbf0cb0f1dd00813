// The prompt of the tests: keeps every text that an operation tells and every question it asks,
// in order, and answers the questions from a script (No once it runs out). Show does with an
// operation's outcome what the window does: a failure's text joins the messages.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"
#include "storage/UserPrompt.h"

class CScriptedPrompt : public CUserPrompt {
public:
    void Tell(const COutcome& outcome) override
    {
        if (!outcome.HasText())
            return;
        messages.push_back(outcome.GetText());
        details.push_back(outcome.GetDetail());
    }
    bool Ask(const std::string& question) override
    {
        messages.push_back(question);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Tells the outcome's failure; TRUE when it succeeded.
    BOOL Show(const COutcome& outcome)
    {
        Tell(outcome);
        return outcome.Succeeded();
    }

    std::vector<std::string> messages;
    std::vector<std::string> details;  // of the texts told, "" where none
    std::vector<bool> answers;         // Yes (true) or No, taken in order
};
