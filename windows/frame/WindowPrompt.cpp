/*
 * Passes outcomes and questions on to the user-interface service. Show sends a cancelled outcome
 * to the status bar and any other to Tell, which stays silent when there is no text.
 */
#include "windows/frame/WindowPrompt.h"

#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"

void CWindowPrompt::Tell(const COutcome& outcome)
{
    if (!outcome.HasText())
        return;
    Platform::GetUserInterface().MessageBoxWithDetail(outcome.GetText().c_str(), outcome.GetDetail().c_str(),
                                                      kProgramTitle, Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
}

bool CWindowPrompt::Ask(const std::string& question)
{
    // Only IDYES gives true; any other result counts as a refusal.
    return Platform::GetUserInterface().MessageBox(question.c_str(), kProgramTitle,
                                                   Platform::MB_YESNO | Platform::MB_ICONQUESTION) == Platform::IDYES;
}

void CWindowPrompt::Show(const COutcome& outcome)
{
    if (outcome.IsCancelled()) {
        // Without text, the status bar keeps what it shows.
        if (outcome.HasText())
            Platform::GetUserInterface().SetStatusText(outcome.GetText().c_str());
        return;
    }
    Tell(outcome);
}
