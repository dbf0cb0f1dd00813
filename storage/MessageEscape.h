// Paths and names taken from files, the command line or a peer may hold control bytes; a
// message that shows one raw could move the cursor, clear a terminal or break the message's
// lines. Every message that shows a path shows it through EscapeForMessage.
#pragma once

#include <string>
#include <string_view>

// The bytes EscapeForMessage writes as \xHH: 0x00-0x1F and 0x7F. Those bytes are controls in
// cp1252 and in UTF-8 alike, so table texts and native names are escaped the same way, before
// or after conversion.
constexpr bool IsControlByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The text with each control byte written as \xHH; every other byte, backslashes included,
// stays as it is.
std::string EscapeForMessage(std::string_view text);
// The same appended to escaped.
void AppendEscapedForMessage(std::string& escaped, std::string_view text);
// The byte written as \xHH, whatever it is.
void AppendByteEscape(std::string& escaped, unsigned char byte);
