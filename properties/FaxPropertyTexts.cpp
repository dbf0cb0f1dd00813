#include "properties/FaxPropertyTexts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "browser/QueueRecord.h"
#include "properties/PropertyText.h"
#include "storage/Utf8Text.h"

namespace {

// How a label shows its field.
enum class CShow {
    Text,        // the display text as it stands
    OrNone,      // the display text, "(None)" when empty
    Duration,    // "%d Secs", "(None)" when empty
    Speed,       // "%d bps", "(None)" when empty
    Quality,     // judged against SPEED
    Strength,
    Noise,
    Protocol,
    Priority,
    Deferred,
    Resolution,
    Cost,
    Fax,         // always "Fax"
};

// One line of a page. A control id has meaning only within its own page: 1037 is "Route Digits :"
// on the receive overview and "Line No :" on the receive transmission page. label and field point
// at string literals, which last as long as the program, and field must not be null, even where it
// is not used.
struct CPageRow {
    UINT control;
    const char* label;
    const char* field;
    CShow show;
    bool hidden;
};

// A number field whose bytes are all blanks holds no number, though the record's display text
// of it is "%d" of its value, "0": the pages show it as the empty text it is, as they show a
// blank text field. STATUS reads as its status word whatever its bytes.
bool IsBlankNumber(CQueueRecord& record, const char* field)
{
    const CQueueTable* table = record.GetTable();
    if (!table || strcmp(field, "STATUS") == 0)
        return false;
    const int index = table->FindField(field);
    const char* bytes = nullptr;
    size_t length = 0;
    if (index < 0 || table->GetFieldType(index) != 'N' || !table->GetFieldBytes(index, bytes, length))
        return false;
    return std::all_of(bytes, bytes + length, [](char c) { return c == ' ' || c == '\0'; });
}

// Table texts are cp1252; dates come formatted in the user's locale, which is already UTF-8.
std::string FieldText(CQueueRecord& record, const char* field)
{
    std::string stored;
    record.GetFieldText(field, stored);
    if (IsBlankNumber(record, field))
        stored.clear();
    std::string text;
    if (strstr(field, "DATE"))
        CUtf8Text::AppendNative(text, stored.c_str());
    else
        CUtf8Text::AppendAnsi(text, stored.c_str());
    return text;
}

// Works on the stored text directly, without the conversion of FieldText, and leaves it to
// NumericValue what an empty or non-numeric text counts as.
int FieldValue(CQueueRecord& record, const char* field)
{
    std::string text;
    record.GetFieldText(field, text);
    return CPropertyText::NumericValue(text);
}

std::string RowText(CQueueRecord& record, const CPageRow& row)
{
    switch (row.show) {
    case CShow::Text:
        return FieldText(record, row.field);
    case CShow::OrNone:
        return CPropertyText::NoneWhenEmpty(FieldText(record, row.field));
    case CShow::Duration:
        return CPropertyText::Duration(FieldText(record, row.field));
    case CShow::Speed:
        return CPropertyText::Speed(FieldText(record, row.field));
    // The one case that needs a second field: the quality is judged together with the record's
    // SPEED, whether or not the page has a row for the speed.
    case CShow::Quality:
        return CPropertyText::SignalQuality(FieldValue(record, row.field),
                                            FieldValue(record, "SPEED"));
    case CShow::Strength:
        return CPropertyText::SignalStrength(FieldValue(record, row.field));
    case CShow::Noise:
        return CPropertyText::SignalNoise(FieldValue(record, row.field));
    case CShow::Protocol:
        return CPropertyText::Protocol(FieldText(record, row.field));
    case CShow::Priority:
        return CPropertyText::Priority(FieldText(record, row.field));
    case CShow::Deferred:
        return CPropertyText::Deferred(FieldText(record, row.field));
    case CShow::Resolution:
        return CPropertyText::Resolution(FieldText(record, row.field));
    // The amount is formatted for the current locale, so the result is native text like the dates
    // and goes through AppendNative once more, although the field itself was already converted.
    case CShow::Cost: {
        std::string cost;
        CUtf8Text::AppendNative(cost, CPropertyText::Cost(FieldText(record, row.field),
                                                          Platform::CLocale::Current())
                                          .c_str());
        return cost;
    }
    // The text is fixed, so the row's field is never read and may be an empty name.
    case CShow::Fax:
        return CPropertyText::String(660);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    // Leaving out a default lets a compiler warn when a new enumerator has no case.
    return std::string();
}

// Count is deduced from the table, so rows can be added or removed without keeping a number in
// step. The items come out in table order, and hidden rows are filled like the others, with only
// their flag to tell them apart.
template <size_t Count>
std::vector<CPropertyItem> Fill(CQueueRecord& record, const CPageRow (&rows)[Count])
{
    std::vector<CPropertyItem> items;
    items.reserve(Count);
    for (const CPageRow& row : rows)
        items.push_back({row.control, row.label, RowText(record, row), row.hidden});
    return items;
}

}  // namespace

std::vector<CPropertyItem> CFaxPropertyTexts::GetReceiveOverview(CQueueRecord& record)
{
    static const CPageRow kRows[] = {
        {1094, "Status :", "STATUS", CShow::OrNone, false},
        {1032, "Filename :", "RECV_FILE", CShow::OrNone, false},
        {ID_RECEIVED_ON, "Received on :", "RECV_DATE/TIME", CShow::OrNone, false},
        {1034, "Received CSID :", "RECV_CSID", CShow::OrNone, false},
        {1035, "No. Pages :", "PAGES", CShow::OrNone, false},
        {1036, "Routed to :", "USER_ID", CShow::OrNone, false},
        {1037, "Route Digits :", "R_DIGITS", CShow::OrNone, false},
        {1042, "Type :", "USER_TYPE", CShow::OrNone, false},
        {1098, "MSN :", "MSN", CShow::OrNone, false},
    };
    return Fill(record, kRows);
}

// The line and server come from the RX_ fields here; the sending page reads the TX_ ones. The
// protocol is worded like the other rows, but its item is marked hidden.
std::vector<CPropertyItem> CFaxPropertyTexts::GetReceiveTransmission(CQueueRecord& record)
{
    static const CPageRow kRows[] = {
        {1037, "Line No :", "RX_LINE", CShow::OrNone, false},
        {1038, "Server Name:", "RX_SERVER", CShow::OrNone, false},
        {1039, "Received CSID :", "RECV_CSID", CShow::OrNone, false},
        {1040, "Duration :", "DURATION", CShow::Duration, false},
        {1041, "Speed :", "SPEED", CShow::Speed, false},
        {1097, "Signal Quality :", "SIG_QUAL", CShow::Quality, false},
        {1098, "Signal Strength :", "SIG_STRGTH", CShow::Strength, false},
        {1099, "Signal Noise :", "SIG_NOISE", CShow::Noise, false},
        {1007, "Protocol:", "PROTOCOL", CShow::Protocol, true},
    };
    return Fill(record, kRows);
}

std::vector<CPropertyItem> CFaxPropertyTexts::GetSendOverview(CQueueRecord& record)
{
    static const CPageRow kRows[] = {
        {ID_SEND_SUBJECT, "Subject :", "SUBJECT", CShow::OrNone, false},
        {1088, "Addressed to :", "SEND_TO_1", CShow::OrNone, false},
        {1089, "", "SEND_TO_2", CShow::OrNone, false},
        {1087, "Destination :", "PRI_DEST", CShow::OrNone, false},
        {1096, "No. Pages :", "N_PAGES", CShow::OrNone, false},
        {1004, "Submitted :", "SUB_DATE/TIME", CShow::OrNone, false},
        {1093, "Completed :", "COMP_DATE/TIME", CShow::OrNone, false},
        {1022, "CSID :", "SEND_CSID", CShow::OrNone, false},
        {1021, "Pages Sent :", "PAGES_SENT", CShow::OrNone, false},
        {1094, "Status :", "STATUS", CShow::Text, false},
        {1095, "Cost :", "CALL_COST", CShow::Cost, false},
        {1099, "User ID :", "USER_ID", CShow::Text, false},
        {1100, "Ident :", "IDENT", CShow::Text, false},
        {1023, "No. Addresses :", "ADDRESSES", CShow::Text, true},
        {1024, "Account :", "ACCOUNT", CShow::Text, false},
        {1042, "Type :", "USER_TYPE", CShow::Text, false},
        {1098, "MSN :", "MSN", CShow::Text, false},
    };
    return Fill(record, kRows);
}

// DEFERRED is worded by CPropertyText::Deferred here, whereas the times page shows the date from
// DEF_DATE/TIME. The "Send Type:" row has no field behind it, because CShow::Fax does not look at
// one.
std::vector<CPropertyItem> CFaxPropertyTexts::GetSendTransmission(CQueueRecord& record)
{
    static const CPageRow kRows[] = {
        {1026, "Priority :", "PRIORITY", CShow::Priority, false},
        {1005, "Deferred :", "DEFERRED", CShow::Deferred, false},
        {1092, "Line No :", "TX_LINE", CShow::OrNone, false},
        {1100, "Server Name :", "TX_SERVER", CShow::OrNone, false},
        {1091, "No. Tries :", "N_TRIES", CShow::OrNone, false},
        {1093, "Send CSID :", "SEND_CSID", CShow::OrNone, false},
        {1028, "Resolution :", "RESOLUTION", CShow::Resolution, false},
        {1095, "Duration :", "DURATION", CShow::Duration, false},
        {1096, "Speed :", "SPEED", CShow::Speed, false},
        {1006, "Send Type:", "", CShow::Fax, false},
        {1029, "Remote Node :", "REMOTENODE", CShow::OrNone, true},
        {1030, "Page Header :", "HEADER", CShow::OrNone, false},
        {1097, "Signal Quality :", "SIG_QUAL", CShow::Quality, false},
        {1098, "Signal Strength :", "SIG_STRGTH", CShow::Strength, false},
        {1099, "Signal Noise :", "SIG_NOISE", CShow::Noise, false},
    };
    return Fill(record, kRows);
}

// The message itself shows in the page's edit control; the label "Cover Page Msg :" and its own
// text control are hidden, and the page shows the label again above the edit.
std::vector<CPropertyItem> CFaxPropertyTexts::GetSendFiles(CQueueRecord& record)
{
    static const CPageRow kRows[] = {
        {1092, "Send File :", "SEND_FILE", CShow::OrNone, false},
        {1090, "Archive File :", "CIU_FILE", CShow::OrNone, false},
        {1089, "Cover Page Template :", "COVER_FILE", CShow::OrNone, false},
        {1096, "Cover Page FROM :", "SENDER_1", CShow::OrNone, false},
        {1097, "", "SENDER_2", CShow::OrNone, false},
        {1098, "Cover Page Msg :", "KEY_FILE", CShow::OrNone, true},
    };
    return Fill(record, kRows);
}

// Each field name here contains DATE, so FieldText takes all of these as native text; a step not
// yet reached, with its field empty, reads "(None)".
std::vector<CPropertyItem> CFaxPropertyTexts::GetSendTimes(CQueueRecord& record)
{
    static const CPageRow kRows[] = {
        {1004, "Submitted on :", "SUB_DATE/TIME", CShow::OrNone, false},
        {1093, "Accepted on :", "ACC_DATE/TIME", CShow::OrNone, false},
        {1005, "Deferred to :", "DEF_DATE/TIME", CShow::OrNone, false},
        {1095, "First Try on :", "TRY_1_DATE/TIME", CShow::OrNone, false},
        {1096, "Completed on :", "COMP_DATE/TIME", CShow::OrNone, false},
    };
    return Fill(record, kRows);
}

// Reads the cover page message from the file named in KEY_FILE, the field behind the hidden row of
// GetSendFiles. path receives the name as stored and keeps it when the read fails, so the caller
// can still tell which file was meant.
CKeyFileText::Result CFaxPropertyTexts::ReadMessage(CQueueRecord& record, CKeyFileText& message,
                                                    std::string& path)
{
    path.clear();
    record.GetFieldText("KEY_FILE", path);
    // Without a file name message is not touched, and the caller gets the same result as for a
    // file that cannot be read; an empty path tells the two apart.
    if (path.empty())
        return CKeyFileText::Result::Unreadable;
    return message.Read(path.c_str());
}
