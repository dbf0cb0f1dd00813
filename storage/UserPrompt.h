// What an operation tells or asks its user while it runs, through whatever its caller hands it:
// the window's message boxes, a command-line program's standard error, a test's script. The
// layers below the window reach no user-interface service of their own: what they can say once
// they return, they return as their outcome; only what cannot wait goes through here: a question
// that decides how the work goes on ("Do you wish to continue resubmitting?"), and a notice of
// something that went wrong beside work that goes on (a request written into the pending queue
// that the journal could not record).
#pragma once

#include <string>

#include "storage/Outcome.h"

class CUserPrompt {
public:
    virtual ~CUserPrompt() = default;
    // Tells the user of the outcome's failure; an outcome without a text tells nothing.
    virtual void Tell(const COutcome& outcome) = 0;
    // A question to be answered Yes (true) or No; its text as an outcome's.
    virtual bool Ask(const std::string& question) = 0;
};
