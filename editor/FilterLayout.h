// The rows of the two Filter pages: dialog 139 for incoming queries and dialog 5036 for
// outgoing ones. Each page has a date range, a status row and text rows; every row has a
// Prompt box that stores a prompt marker in place of a value.
#pragma once

#include <vector>

#include "platform/Types.h"

struct CFilterTextRow {
    const char* field;   // the criterion's field name
    const char* label;   // the row's label, also the text of its prompt marker
    int editId;
    int promptId;
};

// Positions of the status choices in a layout's statusChoices: "All" first, then the kind's
// words (incoming: Read, Unread; outgoing: Failed, Sent, Pending).
constexpr int CHOICE_ALL = 0;
constexpr int CHOICE_READ = 1;
constexpr int CHOICE_UNREAD = 2;
constexpr int CHOICE_FAILED = 1;
constexpr int CHOICE_SENT = 2;
constexpr int CHOICE_PENDING = 3;

struct CFilterStatusChoice {
    int radioId;
    UINT stringId;       // the word in the string table
};

struct CFilterLayout {
    int dialogId;
    DWORD fileType;
    const char* dateField;     // RECV_DATE or SUB_DATE
    const char* dateWord;      // "Receive" or "Submit", for the date messages
    int datePromptId;
    int statusPromptId;
    const char* companion;     // VIEWED or COMP_DATE: the criterion a status choice sets
    std::vector<CFilterStatusChoice> statusChoices;  // "All" first
    std::vector<CFilterTextRow> textRows;
    // The text rows' fields in the order the prompt asks for them.
    std::vector<const char*> textPromptOrder;

    static constexpr int ID_FROM_DATE = 1010;
    static constexpr int ID_TO_DATE = 1011;

    static const CFilterLayout& Incoming();
    static const CFilterLayout& Outgoing();
    // Incoming for file type 1, outgoing for any other.
    static const CFilterLayout& ForFileType(DWORD fileType);
};
