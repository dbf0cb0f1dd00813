// The status and MAPI texts as the library gives them to its callers.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "statustext/Pyrite.h"

namespace {

using TextFunction = const char* (*)(uint32_t code, char* buffer, int size);

// One expected row of the status table. The tests walk these rows and compare them with what the
// library returns, so a changed wording in the library has to be changed here too.
struct CStatusTexts {
    // Stays below 65536 in each row, because the library looks up the low 16 bits only; the
    // largest code here is 59339.
    uint32_t code;
    // Expected from statusShortString. Many codes share one short text, so it does not identify a
    // code.
    const char* shortText;
    // Expected from both statusLongString and statusString, which give the same text.
    const char* longText;
};

// Every row of the status table, with its texts as the fax server words them.
const CStatusTexts kStatusTexts[] = {
    {1015, "fax server problem", "Fax server failure; notify the fax administrator"},
    {1036, "fax server problem", "Fax server failure (pending messages database is invalid); notify the fax administrator"},
    {1060, "message rejected", "Fax hardware driver (in the fax server) rejected the message; consult the fax administrator"},
    {1070, "fax server problem", "Fax driver (in the fax server) returned the message; notify the fax administrator"},
    {3030, "cancelled", "Message cancelled by operator"},
    {3060, "fax driver problem", "GammaLink driver error 3060: no open files"},
    {3061, "fax driver problem", "GammaLink driver error 3061: invalid drive"},
    {3062, "fax driver problem", "GammaLink driver error 3062: disk full"},
    {3070, "no answer", "No answer received; busy or wrong number"},
    {3200, "fax protocol error", "A Digital ID Signal (DIS) sign-on was not received from the remote machine"},
    {3201, "fax protocol error", "Nothing to poll; remote machine's tray is empty"},
    {3202, "fax protocol error", "A disconnect command was received from the other machine"},
    {3203, "fax protocol error", "Poll attempt failed; remote machine did not send Digital Command Signal (DCS)"},
    {3204, "bad line", "Training failed; line quality is unusable"},
    {3205, "bad line", "Image quality failed; probably noisy phone lines"},
    {3212, "fax protocol error", "A disconnect command was received from the other machine"},
    {3213, "bad line", "Training failed; line quality is unusable"},
    {3214, "fax protocol error", "A disconnect command was received from the other machine"},
    {3215, "fax protocol error", "A fax protocol error caused a disconnect to be sent"},
    {3216, "fax protocol error", "Digital Command Signal (DCS) not fine resolution"},
    {3217, "fax protocol error", "Digital Command Signal (DCS) not Error-correcting Mode (ECM)"},
    {3218, "fax protocol error", "The page length specified in the message is not supported"},
    {3223, "fax protocol error", "An unexpected disconnect message was received"},
    {3224, "fax protocol error", "The remote machine failed to respond"},
    {3225, "fax protocol error", "An unknown protocol message has been received"},
    {3230, "fax protocol error", "A disconnect message was received"},
    {3231, "fax protocol error", "A fax protocol error occurred; a disconnect was sent"},
    {3232, "fax protocol error", "Disconnect (DCN) sent; Modified READ (MR) error"},
    {3233, "fax protocol error", "The message is a fine resolution fax, but the receiving machine is not capable of receiving fine resolution"},
    {3234, "fax protocol error", "The fax server tried to send an ECM fax, but the receiving machine is not capable of receiving ECM faxes"},
    {3235, "fax protocol error", "The fax server tried to send a group 4 fax, but the receiving machine is not capable of receiving group 4 faxes"},
    {3240, "fax protocol error", "A disconnect message was received"},
    {3300, "fax driver problem", "GammaLink driver error 3300: file error"},
    {3700, "fax driver problem", "GammaLink driver error 3700: operating system error"},
    {3820, "fax driver problem", "GammaLink driver error 3820: unsupported line type specified for a board"},
    {3830, "no dial tone", "No dial tone"},
    {3910, "no dial tone", "Dial tone was not detected during dialling"},
    {3911, "ring detection error", "Ring detection did not complete successfully"},
    {3912, "no answer", "No answer tone detected: remote machine unavailable"},
    {3913, "fax protocol error", "Carrier was not detected during image transfer"},
    {3930, "dialling error", "Answer tone detected during dialling"},
    {3931, "occupied", "Busy tone detected"},
    {3932, "dialling error", "PSTN congestion detected"},
    {3933, "bad line", "No audio energy detected"},
    {3934, "voice answered", "A voice answered the call"},
    {7015, "message rejected", "No destination addresses were specified in the message"},
    {7019, "fax server problem", "Fax server failure (no free MSNs available); notify the fax administrator"},
    {7032, "message rejected", "The message contains no text or images to be sent"},
    {7048, "telex driver problem", "Telex driver: host interface outward buffer overflow (flow control error)"},
    {7066, "file conversion", "Fax server can't read one or more of the message files"},
    {7067, "message rejected", "Fax server doesn't support this message type"},
    {7070, "message rejected", "Fax server doesn't support binary file transfer"},
    {7101, "file conversion", "Fax server can't read one or more of the message FLS files"},
    {7104, "cover page conversion", "Cover page conversion in the fax server failed"},
    {7107, "file conversion", "The message specifies too many files"},
    {7108, "fax server problem", "Fax server failure; notify the fax administrator"},
    {7109, "file conversion", "Message contains a document type which is not supported by the fax server"},
    {7200, "file conversion", "Fax server failed to convert one or more of the message documents"},
    {7251, "received incomplete", "This received message was recovered after a power loss. The message may be incomplete and no CSID or status details are available."},
    {7701, "message rejected", "Server doesn't support telex"},
    {7706, "line blocked", "Telex Line blocked after inward or outward call"},
    {7707, "no dial tone", "No GA received from the telex exchange"},
    {7708, "exchange problem", "No telex exchange, no carrier, or exchange is congested"},
    {7709, "exchange problem", "Telex exchange cleared"},
    {7710, "exchange problem", "No GA received from the telex secondary exchange"},
    {7711, "call collision", "Telex collision; incoming call arrived during outgoing call setup"},
    {7712, "NC", "Telex service code NC, /NC, or 6NC received: no circuits"},
    {7713, "NA", "Telex service code NA: no access"},
    {7714, "NP", "Telex service code NP: no party"},
    {7715, "OCC", "Telex service code OCC: occupied"},
    {7716, "ABS", "Telex service code ABS: absent"},
    {7717, "DER", "Telex service code DER or 3DER: out of order"},
    {7718, "SVC", "Telex service code NR, FN, INF, CIC, RDI, MOM, or some other unxpected service code"},
    {7719, "NCH", "Telex service code NCH: number changed"},
    {7721, "wrong answerback", "No telex answerback received"},
    {7723, "wrong answerback", "Wrong telex answerback received during call setup or in response to WRU"},
    {7724, "disconnected", "Telex far end cleared; some data may not have been sent"},
    {7725, "far end problem", "Telex far end stuck tape; more than 69 identical chars received"},
    {8001, "PxAPI error", "Invalid date in #DS (must be dd-mm-yy or dd-mm-yyyy)"},
    {8002, "PxAPI error", "Invalid time in #DS (must be hh:mm or hh:mm:ss)"},
    {8003, "PxAPI error", "Invalid deferral day (incorrect ddd or dd-mm)"},
    {8888, "resubmitted", "Resubmitted"},
    {9999, "fax server alert", "Fax server alert"},
    {59001, "fax driver problem", "Cannot create TIFF file for receiving; notify the fax administrator"},
    {59002, "fax driver problem", "Cannot open TIFF file for sending; notify the fax administrator"},
    {59301, "occupied", "Destination is busy"},
    {59302, "dialling error", "PABX is busy"},
    {59303, "dialling error", "Destination is invalid"},
    {59304, "dialling error", "Recall dial tone"},
    {59305, "fax protocol error", "Confirmation tone"},
    {59307, "bad line", "Line error"},
    {59308, "bad line", "Line error"},
    {59316, "voice answered", "Voice answer"},
    {59318, "bad line", "Line error"},
    {59324, "fax protocol error", "Fax protocol error"},
    {59325, "no answer", "No answer"},
    {59326, "fax protocol error", "Detected Group 2 tones"},
    {59328, "fax protocol error", "T1 time-out"},
    {59332, "fax protocol error", "Remote end (during receive) started sending CNG"},
    {59333, "fax protocol error", "Remote fax machine went off-hook (T1 line)"},
    {59339, "dialling error", "Answer tone detected"},
};

// One expected row of the MAPI table. There is a single text for each code, since mapiLongString
// is the only function that reads these.
struct CMapiText {
    uint32_t code;
    const char* text;
};

// The codes run from 1 to 26 without 7, which makes 25 rows. The edge cases use 7 as the gap and
// 27 as the first code past the end.
const CMapiText kMapiTexts[] = {
    {1, "User aborted the message"},
    {2, "MAPI failure"},
    {3, "Unable to logon to MAPI"},
    {4, "Disk full"},
    {5, "Insufficient memory"},
    {6, "Access denied"},
    {8, "Too many MAPI sessions"},
    {9, "Too many files in the message"},
    {10, "Too many recipients in the message"},
    {11, "Unable to find an attachment file"},
    {12, "Unable to open an attachment file"},
    {13, "Failed to write an attachment file"},
    {14, "Unknown recipient"},
    {15, "Bad recipient type"},
    {16, "No messages"},
    {17, "Invalid message"},
    {18, "Message text is too large"},
    {19, "Invalid MAPI session"},
    {20, "Message type is not supported"},
    {21, "Ambiguous recipient"},
    {22, "Message is in use"},
    {23, "Network failure"},
    {24, "Invalid edit fields"},
    {25, "Invalid recipients"},
    {26, "Not supported"},
};

// Calls a text function with a buffer that is roomy enough for each text in the tables, so nothing
// is cut. The result is copied into a string before the local buffer goes away, which lets callers
// hold and compare several results.
std::string Text(TextFunction function, uint32_t code)
{
    char buffer[256];
    const char* text = function(code, buffer, sizeof buffer);
    // Compares pointers, not characters: with a usable buffer the function must return that very
    // buffer and not a text stored elsewhere.
    EXPECT_EQ(text, buffer);
    return text;
}

TEST(StatusText, EveryStatusCodeGivesItsShortAndLongText)
{
    // Guards the table above: a row lost in an edit would otherwise just go untested. Change the
    // number together with the rows.
    ASSERT_EQ(std::size(kStatusTexts), 101u);
    for (const CStatusTexts& row : kStatusTexts) {
        // Adds the code to a failure message, since the comparisons below look alike for each row.
        SCOPED_TRACE(row.code);
        // Text returns a string, so this compares characters even though the expected side is a
        // plain pointer.
        EXPECT_EQ(Text(statusShortString, row.code), row.shortText);
        EXPECT_EQ(Text(statusLongString, row.code), row.longText);
        EXPECT_EQ(Text(statusString, row.code), row.longText);
        // A code that has a row is of class 0; the class does not tell one kind of failure from
        // another.
        EXPECT_EQ(statusClass(row.code), 0u);
    }
}

TEST(StatusText, EveryMapiCodeGivesItsText)
{
    // Keeps the row count fixed for the same reason as in the status test.
    ASSERT_EQ(std::size(kMapiTexts), 25u);
    for (const CMapiText& row : kMapiTexts) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Text(mapiLongString, row.code), row.text);
    }
}

// Compares the library's answers with each other and not with the table, so it holds whatever the
// wording is. The short text has to agree along with the long one.
TEST(StatusText, CodesThatShareATextGiveTheSameText)
{
    // Each group lists codes with equal rows; 1015 and 7108, for example, lie far apart but both
    // report the plain fax server failure. The groups are examples and not the full set of codes
    // that share a text.
    const std::vector<std::vector<uint32_t>> groups = {
        {3202, 3212, 3214}, {3204, 3213}, {3230, 3240}, {59307, 59308}, {1015, 7108}};
    for (const auto& group : groups) {
        // The first code of a group names it in failures and is the reference for the others; its
        // comparison with itself holds trivially.
        SCOPED_TRACE(group.front());
        for (uint32_t code : group) {
            // Each call to Text works in its own buffer, so the second result cannot overwrite the
            // first.
            EXPECT_EQ(Text(statusLongString, code), Text(statusLongString, group.front()));
            EXPECT_EQ(Text(statusShortString, code), Text(statusShortString, group.front()));
        }
    }
}

// One call with its expected text. The function is part of the data, so a single loop can cover
// the short, long and MAPI functions.
struct CEdgeCase {
    // Shown in the trace when the case fails, so it should state the rule being tested.
    const char* what;
    // statusClass does not fit this type, as it returns a number and takes no buffer; its cases
    // have a test of their own.
    TextFunction function;
    uint32_t code;
    // The whole text, since Text uses a buffer that does not cut any of these.
    const char* expected;
};

// The rows pin down how a code is read. The lookup uses the low 16 bits: 65536 + 3030 is 68566 and
// finds row 3030, "cancelled". A code without a row is shown in full: 65536 + 4711 gives "70247",
// not "4711". The test for code 0 looks at the whole value, so 0 gives an empty text while 65536,
// whose low 16 bits are zero, gives "65536".
const CEdgeCase kEdgeCases[] = {
    {"short text of a row", statusShortString, 3231, "fax protocol error"},
    {"long text of a row", statusLongString, 3231, "A fax protocol error occurred; a disconnect was sent"},
    {"statusString is the long text", statusString, 3231, "A fax protocol error occurred; a disconnect was sent"},
    {"short text without a row is the number", statusShortString, 4711, "4711"},
    {"long text without a row", statusLongString, 4711, "Unexpected status code 4711"},
    {"statusString without a row", statusString, 4711, "Unexpected status code 4711"},
    {"short text of code 0", statusShortString, 0, ""},
    {"long text of code 0", statusLongString, 0, ""},
    {"MAPI text of code 0", mapiLongString, 0, ""},
    {"upper bits are ignored in the lookup", statusShortString, 65536 + 3030, "cancelled"},
    {"upper bits are ignored for the long text", statusLongString, 65536 + 3030, "Message cancelled by operator"},
    {"a code without a row shows its full value", statusShortString, 65536 + 4711, "70247"},
    {"full value in the long text", statusLongString, 65536 + 4711, "Unexpected status code 70247"},
    {"low 16 bits zero is not code 0", statusShortString, 65536, "65536"},
    {"the number is unsigned", statusShortString, 0xFFFFFFFFu, "4294967295"},
    {"gap between rows", statusShortString, 3206, "3206"},
    {"first row", statusShortString, 1015, "fax server problem"},
    {"last row", statusLongString, 59339, "Answer tone detected"},
    {"MAPI code without a row", mapiLongString, 7, "Unexpected MAPI error code 7"},
    {"MAPI code of a row", mapiLongString, 3, "Unable to logon to MAPI"},
    {"MAPI code past the table", mapiLongString, 27, "Unexpected MAPI error code 27"},
    {"MAPI upper bits are ignored in the lookup", mapiLongString, 65536 + 3, "Unable to logon to MAPI"},
};

TEST(StatusText, EdgeCases)
{
    for (const CEdgeCase& edge : kEdgeCases) {
        // Without the description a failure would show only two texts and not which rule broke.
        SCOPED_TRACE(edge.what);
        EXPECT_EQ(Text(edge.function, edge.code), edge.expected);
    }
}

// The class follows the same reading of a code as the texts do. 65536 + 3030 finds row 3030 and is
// 0; 4711 has no row and is 3; 65536 is 3 because only a whole value of zero counts as code 0.
TEST(StatusText, ClassIsZeroForCodeZeroAndRowsAndThreeOtherwise)
{
    const struct {
        uint32_t code;
        // Shares its name with the library function. As a member it is reached only through an
        // item, so the call in the loop still means the function.
        uint32_t statusClass;
    } cases[] = {{0, 0}, {3231, 0}, {59339, 0}, {65536 + 3030, 0}, {4711, 3}, {65536, 3}, {0xFFFFFFFFu, 3}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.code);
        EXPECT_EQ(statusClass(item.code), item.statusClass);
    }
}

// The functions that fill a caller's buffer. They must all treat a buffer they cannot use alike,
// so a further text function belongs in this list.
const TextFunction kTextFunctions[] = {statusString, statusLongString, statusShortString, mapiLongString};

TEST(StatusText, SmallOrMissingBufferGivesTheFixedTextAndIsNotWritten)
{
    for (TextFunction function : kTextFunctions) {
        // 19 is the largest size refused; the next test starts at 20, the smallest one accepted.
        // The negative size shows that it is compared as a signed number and not taken for a huge
        // one.
        for (int size : {19, 1, 0, -1}) {
            SCOPED_TRACE(size);
            // Larger than any size passed in, so a write past the stated size would still land in
            // memory the test can inspect.
            char buffer[32];
            // A known filler makes a stray write visible, even a lone terminator at the start.
            std::memset(buffer, 'x', sizeof buffer);
            const char* text = function(3231, buffer, size);
            EXPECT_STREQ(text, "???");
            // The fixed text must come from the library's own storage, as the caller's buffer may
            // be too small or absent.
            EXPECT_NE(text, buffer);
            // Building the string with an explicit length compares all 32 bytes and does not stop
            // at a zero byte.
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
        }
        // The size is large enough here, so the null pointer alone has to cause the fixed text.
        EXPECT_STREQ(function(3231, nullptr, 64), "???");
        EXPECT_STREQ(function(0, nullptr, 64), "???");
    }
}

// From 20 bytes on, a text that does not fit is cut to size - 1 characters and still ends in a
// zero byte. Callers get no sign of the cut apart from the shorter text.
TEST(StatusText, TextIsCutToTheBufferAndTerminated)
{
    const std::string full = "A fax protocol error occurred; a disconnect was sent";
    // The text has 52 characters, so the sizes are 20, 21, 52 and 53. Size 52 loses just the final
    // "t" to the terminator, and 53 is the first that holds everything.
    for (int size : {20, 21, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
        SCOPED_TRACE(size);
        // The largest size used is 53, which leaves at least 27 filler bytes behind the part the
        // function may write.
        char buffer[80];
        std::memset(buffer, 'x', sizeof buffer);
        // Again a pointer comparison: a cut text is still delivered in the caller's buffer, unlike
        // the fixed one.
        EXPECT_EQ(statusLongString(3231, buffer, size), buffer);
        // Reading the buffer as a C string relies on the terminator. For size 20 the expected part
        // is the first 19 characters, "A fax protocol erro".
        EXPECT_EQ(std::string(buffer), full.substr(0, size - 1));
        // Bytes from index size onward must keep the filler, so the function neither writes past
        // the size nor pads the rest of the buffer.
        EXPECT_EQ(std::string(buffer + size, sizeof buffer - size), std::string(sizeof buffer - size, 'x'));
    }
    // Exactly the smallest accepted size, used for texts that are put together with a number
    // instead of taken from a row.
    char buffer[20];
    // The full text would be "Unexpected status code 70247". Its first 19 characters end before
    // the number, so in a short buffer the code itself is lost.
    EXPECT_STREQ(statusLongString(65536 + 4711, buffer, sizeof buffer), "Unexpected status c");
    // Reusing the buffer is fine because the previous result has already been compared; this call
    // overwrites it.
    EXPECT_STREQ(mapiLongString(7, buffer, sizeof buffer), "Unexpected MAPI err");
}

}  // namespace
