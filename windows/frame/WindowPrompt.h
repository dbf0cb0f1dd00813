// How the window tells and asks its user what the layers below it return or ask: a failure in
// a message box with the program's title and a warning icon (its detail in the box's details),
// a question in a Yes/No box, both through the user-interface service (the Qt one in the
// program, a recording one in the window's tests). The window hands it to the operations and
// dialogs it starts, and shows their outcomes with it.
#pragma once

#include <string>

#include "storage/UserPrompt.h"

class CWindowPrompt : public CUserPrompt {
public:
    void Tell(const COutcome& outcome) override;
    bool Ask(const std::string& question) override;
    // The outcome of a command the user started: a command the user stopped (ERROR_CANCELLED)
    // says so in the status bar, where a box would ask to be acknowledged for nothing; any
    // other failure is told.
    void Show(const COutcome& outcome);
};
