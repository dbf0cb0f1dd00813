// One row part of the run-time prompt: a prompted criterion of the run and the controls made
// for it, as rectangles in the dialog's client area with the texts and choice they hold.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class CCriterion;

struct CPromptRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct CPromptField {
    enum class Kind { Date, Text, Status };

    CCriterion* criterion = nullptr;  // the record set's
    Kind kind = Kind::Text;
    BOOL rangeEnd = FALSE;            // the end of a date range, on the row of its start
    std::string label;                // UTF-8
    CPromptRect labelRect;
    // One edit, or the status radios ("All" first).
    std::vector<CPromptRect> controls;
    std::vector<std::string> choiceWords;  // the radios' words
    std::string text;                 // the edit's text (UTF-8)
    int choice = 0;                   // the checked radio
    // Whether the row has an answer to store; orvane-query leaves the rows it is given no
    // answer for unanswered, and they store an empty answer.
    BOOL answered = TRUE;
};
