// One label of a fax property page: the control that shows it, its caption and its text in
// UTF-8, ready for a widget.
#pragma once

#include <string>

#include "platform/Types.h"

struct CPropertyItem {
    UINT control;       // the control id on its page
    std::string label;  // "Status :"; empty for the second line of a two-line entry
    std::string text;
    bool hidden = false;  // present on the page but never shown
};
