/*
 * Supplies the two constant page descriptions and picks one by file type. Each is a static built
 * on first use, so callers may keep the returned reference.
 */
#include "editor/FilterLayout.h"

const CFilterLayout& CFilterLayout::Incoming()
{
    // Values are matched to CFilterLayout's members by position, so both lists and the struct must
    // change together.
    static const CFilterLayout layout = {
        139, 1, "RECV_DATE", "Receive", 1025, 1026, "VIEWED",
        {{1012, 194}, {1013, 110}, {1014, 111}},
        {
            {"RECV_CSID", "CSID:", 1022, 1027},
            {"R_DIGITS", "Routing Digits:", 1017, 1028},
            {"RX_LINE", "Receive Line:", 1018, 1029},
        },
        {"RECV_CSID", "R_DIGITS", "RX_LINE"},
    };
    return layout;
}

const CFilterLayout& CFilterLayout::Outgoing()
{
    // The status choices must follow the CHOICE_ constants: All, Failed, Sent, Pending. The prompt
    // order differs from the rows: USER_ID comes before ACCOUNT.
    static const CFilterLayout layout = {
        5036, 0, "SUB_DATE", "Submit", 1026, 1027, "COMP_DATE",
        {{1012, 194}, {1019, 112}, {1020, 109}, {1021, 102}},
        {
            {"SEND_TO_1", "To:", 1023, 1028},
            {"PRI_DEST", "Fax Number:", 1024, 1029},
            {"SUBJECT", "Subject:", 1090, 1030},
            {"ACCOUNT", "Account:", 1025, 1031},
            {"USER_ID", "User ID:", 1099, 1032},
            {"SENDER_1", "From:", 1091, 1033},
        },
        {"SEND_TO_1", "PRI_DEST", "SUBJECT", "USER_ID", "ACCOUNT", "SENDER_1"},
    };
    return layout;
}

const CFilterLayout& CFilterLayout::ForFileType(DWORD fileType)
{
    return fileType == 1 ? Incoming() : Outgoing();
}
