/*
 * Converts between cp1252 bytes, Unicode code points and UTF-8, and compares UTF-8 texts by their
 * cp1252 meaning. On the way to UTF-8, AppendAnsiByte finds a byte's code point and
 * AppendCodePoint writes it. On the way back, SequenceLength checks a sequence, DecodeSequence
 * reads its code point and AnsiByteOf looks for the byte. DecodeSequence checks nothing itself, so
 * it must be given a nonzero length that SequenceLength returned for the same text. No state is
 * kept between calls, and the appending functions add to the output without clearing it.
 */
#include "storage/Utf8Text.h"

#include <cstring>

#include "storage/KeepError.h"
#include "storage/TextFunctions.h"

namespace {

// cp1252 bytes 0x80-0x9F; the others stand for the Unicode code point of their own number.
constexpr unsigned short ANSI_HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

void CUtf8Text::AppendAnsi(std::string& output, const char* text)
{
    if (!text)
        return;
    AppendAnsi(output, text, strlen(text));
}

void CUtf8Text::AppendAnsi(std::string& output, const char* text, size_t length)
{
    const unsigned char* byte = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = byte + length;
    while (byte < end) {
        const unsigned char* run = byte;
        while (byte < end && *byte < 0x80)
            ++byte;
        output.append(reinterpret_cast<const char*>(run), size_t(byte - run));
        // Takes the whole run of high bytes, so the outer loop comes round once per pair of runs;
        // a text that starts with a high byte just appends an empty ASCII run first.
        for (; byte < end && *byte >= 0x80; ++byte)
            AppendAnsiByte(output, *byte);
    }
}

void CUtf8Text::AppendNative(std::string& output, const char* text)
{
    if (!text)
        return;
    const unsigned char* byte = reinterpret_cast<const unsigned char*>(text);
    while (*byte) {
        const size_t length = SequenceLength(byte);
        if (length == 0) {
            // Only one byte is given up, so the next one may still start a sequence. E9 41 gives 0
            // because 41 is no continuation byte: E9 is written as C3 A9, then 41 is read afresh
            // as "A".
            AppendAnsiByte(output, *byte);
            ++byte;
        } else {
            output.append(reinterpret_cast<const char*>(byte), length);
            byte += length;
        }
    }
}

bool CUtf8Text::IsAnsiControl(unsigned char byte)
{
    // An unassigned byte stands in the table under its own number: 0x81 maps to 0x0081 and is a
    // control, 0x80 maps to 0x20AC and is not.
    return byte >= 0x80 && byte < 0xA0 && ANSI_HIGH_CONTROLS[byte - 0x80] < 0xA0;
}

void CUtf8Text::AppendAnsiByte(std::string& output, unsigned char byte)
{
    if (byte < 0x80)
        output += static_cast<char>(byte);
    else if (byte < 0xA0)
        AppendCodePoint(output, ANSI_HIGH_CONTROLS[byte - 0x80]);
    else
        AppendCodePoint(output, byte);
}

// Writes two or three bytes, so the code point must lie in 0x80 to 0xFFFF; AppendAnsiByte handles
// ASCII itself and passes nothing above 0x2122. For example, 0x20AC becomes E2 82 AC.
void CUtf8Text::AppendCodePoint(std::string& output, unsigned codePoint)
{
    if (codePoint < 0x800) {
        output += static_cast<char>(0xC0 | (codePoint >> 6));
    } else {
        output += static_cast<char>(0xE0 | (codePoint >> 12));
        output += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    }
    output += static_cast<char>(0x80 | (codePoint & 0x3F));
}

size_t CUtf8Text::SequenceLength(const unsigned char* text)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned minimum;
    unsigned codePoint;
    if ((lead & 0xE0) == 0xC0) {
        // The minimum is the smallest code point that needs this many bytes. It lets the last
        // check refuse overlong forms: C0 80 decodes to 0, below 0x80.
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // The terminator is no continuation byte, so the loop never reads past it.
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(text[i]))
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // Surrogates and numbers beyond 0x10FFFF are no characters, even when their bytes are formed
    // correctly.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

unsigned CUtf8Text::DecodeSequence(const unsigned char* text, size_t length)
{
    static constexpr unsigned char LEAD_BITS[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Indexed by the sequence length, 1 to 4, the mask strips the length marker from the lead
    // byte; entry 0 is only a filler.
    unsigned codePoint = text[0] & LEAD_BITS[length];
    for (size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    return codePoint;
}

int CUtf8Text::AnsiByteOf(unsigned codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    // Codes 0x80 to 0x9F are looked up too: 0x81 is found at index 1, but 0x80 is not in the table
    // and yields -1, since byte 0x80 means 0x20AC.
    for (int i = 0; i < 32; ++i) {
        if (ANSI_HIGH_CONTROLS[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

BOOL CUtf8Text::ToAnsi(const char* text, std::string& ansi)
{
    std::string converted;
    const unsigned char* byte = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*byte) {
        const size_t length = SequenceLength(byte);
        // A malformed sequence and a character without a cp1252 byte both end as -1, so one test
        // refuses them.
        const int ansiByte = length ? AnsiByteOf(DecodeSequence(byte, length)) : -1;
        if (ansiByte < 0)
            return FailWith(ERROR_NO_UNICODE_TRANSLATION);
        converted += static_cast<char>(ansiByte);
        byte += length;
    }
    // The result is built aside and swapped in only here, which keeps ansi intact when a later
    // character is refused.
    ansi.swap(converted);
    return TRUE;
}

size_t CUtf8Text::CountCharacters(const std::string& text)
{
    size_t characters = 0;
    for (const char c : text)
        characters += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return characters;
}

size_t CUtf8Text::PrefixLength(const std::string& text, size_t characters)
{
    size_t length = 0;
    for (size_t seen = 0; length < text.size(); ++length) {
        // The count rises only at bytes that start a character, so the cut falls between
        // characters. For 61 C3 A9 62 and two characters, the loop stops at 62 and returns 3.
        if (!IsContinuation(static_cast<unsigned char>(text[length])) && seen++ == characters)
            break;
    }
    return length;
}

unsigned CUtf8Text::FoldedKey(const unsigned char*& text)
{
    // At the terminator the pointer stays put, so a further call returns 0 again instead of
    // running past the end.
    if (*text < 0x80)
        return *text ? FoldCase(static_cast<char>(*text++)) : 0;
    const size_t length = SequenceLength(text);
    if (length == 0)
        return FoldCase(static_cast<char>(*text++));
    const unsigned codePoint = DecodeSequence(text, length);
    text += length;
    const int ansiByte = AnsiByteOf(codePoint);
    return ansiByte >= 0 ? FoldCase(static_cast<char>(ansiByte)) : 0x100 + codePoint;
}

int CUtf8Text::CompareNoCase(const char* a, const char* b)
{
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;;) {
        const unsigned leftKey = FoldedKey(left);
        const unsigned rightKey = FoldedKey(right);
        // A text that ends first yields 0 against the other's key and so sorts before it; equal
        // keys of 0 mean that both have ended.
        if (leftKey != rightKey || leftKey == 0)
            return leftKey < rightKey ? -1 : leftKey > rightKey ? 1 : 0;
    }
}
