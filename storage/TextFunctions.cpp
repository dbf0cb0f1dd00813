#include "storage/TextFunctions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

bool IsBlank(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

// Case folding of the user's single-byte code page: ASCII letters and the Latin-1 letters
// 0xC0-0xDE (except the multiplication sign 0xD7) have their lower-case form 0x20 above. A
// table, as searches fold every byte of every text they look through.
constexpr std::array<unsigned char, 256> kFolded = [] {
    std::array<unsigned char, 256> folded{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool upper = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        folded[byte] = static_cast<unsigned char>(upper ? byte + 0x20 : byte);
    }
    return folded;
}();

bool StartsWithNoCase(const char* text, const char* part)
{
    for (; *part; ++text, ++part) {
        if (!*text || FoldCase(*text) != FoldCase(*part))
            return false;
    }
    return true;
}

}  // namespace

unsigned char FoldCase(char c)
{
    return kFolded[static_cast<unsigned char>(c)];
}

const char* SkipBlanks(const char* text)
{
    if (!text)
        return text;
    while (IsBlank(*text))
        ++text;
    return text;
}

DWORD ParseUnsigned(const char* text)
{
    if (!text)
        return 0;
    uint64_t value = 0;
    for (text = SkipBlanks(text); *text >= '0' && *text <= '9'; ++text)
        value = std::min<uint64_t>(value * 10 + static_cast<DWORD>(*text - '0'), UINT32_MAX);
    return static_cast<DWORD>(value);
}

char* TrimBlanks(char* text)
{
    if (!text)
        return text;
    const char* start = SkipBlanks(text);
    size_t length = strlen(start);
    while (length > 0 && IsBlank(start[length - 1]))
        --length;
    memmove(text, start, length);
    text[length] = '\0';
    return text;
}

const char* FindNoCase(const char* text, const char* part)
{
    if (!text)
        return nullptr;
    if (!part || !*part)
        return text;
    // Only where the first character matches is the rest compared.
    const unsigned char first = FoldCase(*part);
    for (; *text; ++text) {
        if (FoldCase(*text) == first && StartsWithNoCase(text + 1, part + 1))
            return text;
    }
    return nullptr;
}

uint64_t GetFoldedPrefix(const char* text)
{
    uint64_t prefix = 0;
    int length = 0;
    for (; length < 8 && text[length]; ++length)
        prefix = prefix << 8 | FoldCase(text[length]);
    return length == 0 ? 0 : prefix << (8 * (8 - length));
}

char* IntToText(char* buffer, int number)
{
    snprintf(buffer, 12, "%d", number);
    return buffer;
}

char* UIntToText(char* buffer, unsigned number)
{
    snprintf(buffer, 12, "%u", number);
    return buffer;
}

int CompareNoCase(const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b) {
        const int left = FoldCase(*a);
        const int right = FoldCase(*b);
        if (left != right || left == 0)
            return left - right;
    }
}
