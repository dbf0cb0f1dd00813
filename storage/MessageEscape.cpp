/*
 * Looks at single bytes, so UTF-8 sequences pass through whole; 0x1B becomes \x1B.
 */
#include "storage/MessageEscape.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string EscapeForMessage(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for controls below
        // 0x20.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsControl(byte)) {
            escaped += "\\x";
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}
