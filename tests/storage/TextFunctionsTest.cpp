/*
 * Checks the text helpers of the storage code: an owning string buffer, number parsing and
 * formatting, blank trimming, and searches and comparisons that ignore case. Most tests walk a
 * table of inputs and expected results chosen at the edges, such as the largest 32-bit values or
 * bytes above 0x7F. The last error matters here as well: formatting, closing and freeing must
 * leave it alone, so that a caller can clean up and still report the first failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/LastError.h"
#include "storage/KeepError.h"
#include "storage/StringBuffer.h"
#include "storage/TextFunctions.h"
#include "tests/TestSupport.h"

TEST(StringBuffer, AssignCopiesAndEmptyReleases)
{
    CStringBuffer buffer("queue");
    EXPECT_STREQ(buffer.GetText(), "queue");
    EXPECT_EQ(buffer.GetLength(), 5u);

    // The length limits the copy: the first 7 characters of pending.dbf are pending.
    buffer.Assign("pending.dbf", 7);
    EXPECT_STREQ(buffer.GetText(), "pending");
    EXPECT_EQ(buffer.GetLength(), 7u);

    // A length beyond the text's zero stops at the zero.
    buffer.Assign("ab", 10);
    EXPECT_STREQ(buffer.GetText(), "ab");
    EXPECT_EQ(buffer.GetLength(), 2u);

    // Null and empty text have the same effect, and GetText then gives an empty text, not null.
    // The cast gives both list entries one type, without which the loop would not compile.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        CStringBuffer released("text");
        released.Assign(empty);
        EXPECT_TRUE(released.IsEmpty());
        EXPECT_STREQ(released.GetText(), "");
    }
}

TEST(StringBuffer, CopiesAreIndependentAndSelfAssignmentIsSafe)
{
    CStringBuffer original("C:\\FAX\\QUEUE");
    CStringBuffer copy(original);
    original.Assign("other");
    EXPECT_STREQ(copy.GetText(), "C:\\FAX\\QUEUE");

    // The source is the object itself, so its text must not be released before it has been copied.
    copy = copy;
    EXPECT_STREQ(copy.GetText(), "C:\\FAX\\QUEUE");
    // A part of its own text.
    copy.Assign(copy.GetText() + 3, 3);
    EXPECT_STREQ(copy.GetText(), "FAX");
}

TEST(StringBuffer, FormattedConstructorKeepsLastError)
{
    // Set to a value other than zero beforehand, so that a reset by the constructor would show.
    Platform::SetLastError(ERROR_SHARING_VIOLATION);
    CStringBuffer path("%s\\ProductName", "\\StringFileInfo\\040904e4");
    EXPECT_STREQ(path.GetText(), "\\StringFileInfo\\040904e4\\ProductName");
    EXPECT_EQ(path.GetLength(), strlen(path.GetText()));
    EXPECT_EQ(Platform::GetLastError(), ERROR_SHARING_VIOLATION);

    CStringBuffer argumentOnly("%s", "");
    EXPECT_TRUE(argumentOnly.IsEmpty());
}

TEST(TextFunctions, ParseUnsigned)
{
    // Leading blanks are skipped, digits are read up to the first other character, and a sign is
    // not accepted, so -5 gives 0. Values too large stop at 4294967295: 42949672950 would
    // otherwise wrap to 4294967286. Leading zeros do not count towards overflow.
    const struct {
        const char* text;
        DWORD value;
    } cases[] = {
        {"  042x", 42}, {"x42", 0}, {"", 0}, {"\t\r\n7", 7}, {"12.50", 12}, {"-5", 0},
        {"4294967295", 4294967295u}, {"4294967296", 4294967295u}, {"42949672950", 4294967295u},
        {"99999999999999999999999", 4294967295u}, {"0000000004294967294", 4294967294u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseUnsigned(c.text), c.value) << c.text;
    EXPECT_EQ(ParseUnsigned(nullptr), 0u);
}

TEST(TextFunctions, SkipAndTrimBlanks)
{
    // Control characters such as 0x01 count as blanks just as the space does.
    EXPECT_STREQ(SkipBlanks("\x01 \x20x y"), "x y");
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"   ", ""},
        {"", ""},
        {"  AB C \t\r\n", "AB C"},
        {"caf\xE9", "caf\xE9"},       // a byte above 0x7F is not a blank, however char is signed
        {" \xA0x\xE9 ", "\xA0x\xE9"},
        {"\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        // A text is blank exactly when trimming leaves nothing of it.
        EXPECT_EQ(IsBlankText(c.text), !*c.trimmed) << '"' << c.text << '"';
        char text[32];
        strcpy(text, c.text);
        // Trimming works in place and returns the start of the buffer, so the text after leading
        // blanks has to move down.
        EXPECT_EQ(TrimBlanks(text), text);
        EXPECT_STREQ(text, c.trimmed) << '"' << c.text << '"';
    }
    EXPECT_TRUE(IsBlankText(nullptr));
}

TEST(TextFunctions, FindNoCase)
{
    const char* text = "Unable to send to Fax Number";
    // The case "to f" gives 15 because the "to" at 7 is followed by " s", and the search must go
    // on from there. "numbers" matches up to the end of the text and then fails.
    const struct {
        const char* part;
        int position;  // -1 when not found
    } cases[] = {
        {"", 0}, {"unable", 0}, {"FAX", 18}, {"number", 22}, {"numbers", -1}, {"to f", 15},
        {"x", 20},
    };
    for (const auto& c : cases) {
        const char* found = FindNoCase(text, c.part);
        if (c.position < 0) {
            EXPECT_EQ(found, nullptr) << c.part;
        } else {
            EXPECT_EQ(found, text + c.position) << c.part;
        }
    }
    // Latin-1 letters match their other case; other bytes only themselves.
    EXPECT_NE(FindNoCase("R\xC9SUM\xC9", "r\xE9sum\xE9"), nullptr);
    // These two bytes differ by 0x20 as letter pairs do, but they are the multiplication and
    // division signs and must not match.
    EXPECT_EQ(FindNoCase("\xD7", "\xF7"), nullptr);
    EXPECT_EQ(FindNoCase("", "a"), nullptr);
}

// The forms on texts without a terminator answer as FindNoCase and CompareNoCase answer on the
// same texts: matches on each side of an eight-byte word, at the very end, in either case of
// ASCII and cp1252 letters, and bytes that fold to nothing (0xD7, 0xF7, 0xDF, 0xFF).
TEST(TextFunctions, BoundedFormsAnswerAsTheTerminatedOnes)
{
    // In xxxxxxxinvoice the match starts at 7 and crosses the word boundary; in xxxxxxxxINVOICE it
    // starts at 8, right on it.
    const char* const texts[] = {
        "", "a", "Invoice", "xxxxxxxinvoice", "xxxxxxxxINVOICE", "xxxxxxInVoIcE yy", "invoic", "in voice invoice",
        "iiiiiiiiiiiiiiiiiinvoice", "\xC4nderung", "\xE4NDERUNG \xD7\xF7", "\xDF\xFF\xDF", "0", "3200", "  10 "};
    const char* const parts[] = {"", "i", "invoice", "INVOICE", "e", "\xE4nderung", "\xC4", "\xF7", "\xD7",
                                 "\xFF", "\xDF", "0", "32", "voice invoice", "xxxxxxxxinvoice!"};
    for (const char* text : texts) {
        for (const char* part : parts) {
            SCOPED_TRACE(std::string(text) + " / " + part);
            std::string folded = part;
            // FindFoldedPart takes its part already folded, so folding comes first.
            FoldNoCase(folded.data());
            // The text is copied to where nothing follows it, so that a read past its end shows.
            const std::string bounded(text);
            const char* found = FindFoldedPart(bounded.data(), bounded.size(), folded.data(), folded.size());
            const char* expected = FindNoCase(text, part);
            // Offsets are compared, since the two pointers lead into different copies; -1 stands
            // for not found.
            EXPECT_EQ(found ? found - bounded.data() : -1, expected ? expected - text : -1);
            const int order = CompareNoCase(bounded.data(), bounded.size(), part);
            const int expectedOrder = CompareNoCase(text, part);
            // Only the signs have to agree, not the values.
            EXPECT_EQ(order < 0, expectedOrder < 0);
            EXPECT_EQ(order > 0, expectedOrder > 0);
        }
    }
}

TEST(TextFunctions, NumberTexts)
{
    // Just large enough for the longest result: -2147483648 has 11 characters, plus the
    // terminator.
    char buffer[12];
    EXPECT_STREQ(IntToText(buffer, -2147483647 - 1), "-2147483648");
    EXPECT_STREQ(IntToText(buffer, 0), "0");
    EXPECT_STREQ(UIntToText(buffer, 4294967295u), "4294967295");
}

TEST(KeepError, CleanUpKeepsTheErrorOfTheFailure)
{
    EXPECT_FALSE(FailWith(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(Platform::GetLastError(), ERROR_BUFFER_OVERFLOW);

    CTempDirectory directory;
    Platform::CFileHandle handle;
    ASSERT_TRUE(handle.Open(directory.File("file").c_str(), Platform::ACCESS_WRITE, 0,
                            Platform::Disposition::CreateNew));
    // Set after the open, which may change the error, and just before the close under test.
    Platform::SetLastError(ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(CloseKeepError(handle));
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_EQ(Platform::GetLastError(), ERROR_LOCK_VIOLATION);

    Platform::SetLastError(ERROR_INVALID_DATA);
    FreeKeepError(malloc(16));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_DATA);
}
