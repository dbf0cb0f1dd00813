#include "storage/MessageEscape.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string EscapeForMessage(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscapedForMessage(escaped, text);
    return escaped;
}

void AppendEscapedForMessage(std::string& escaped, std::string_view text)
{
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsControlByte(byte))
            AppendByteEscape(escaped, byte);
        else
            escaped += c;
    }
}

void AppendByteEscape(std::string& escaped, unsigned char byte)
{
    escaped += "\\x";
    escaped += kHexDigits[byte >> 4];
    escaped += kHexDigits[byte & 0xF];
}
