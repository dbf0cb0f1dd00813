/*
 * Runs EscapeForMessage over a table in which control bytes become \x and two uppercase hex
 * digits, while backslashes and bytes from 0x80 up stay.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/MessageEscape.h"

TEST(MessageEscape, ControlBytesAreWrittenAsHexAndEverythingElseStays)
{
    // The row with a zero byte gives its length, since the literal alone would end there.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"F:\\FAX\\sendlog.dbf", "F:\\FAX\\sendlog.dbf"},
        {"\\\\FAXSRV\\FAX\\x1B.dbf", "\\\\FAXSRV\\FAX\\x1B.dbf"},
        {"a\x1b[2Jb", "a\\x1B[2Jb"},
        {"line\nnext\r", "line\\x0Anext\\x0D"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
        // cp1252 and UTF-8 letters are no controls.
        {"Caf\xe9 \x80 \x9b", "Caf\xe9 \x80 \x9b"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {" ~", " ~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeForMessage(c.text), c.shown) << c.shown;
}
