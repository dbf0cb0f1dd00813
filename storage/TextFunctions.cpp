#include "storage/TextFunctions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "storage/ByteWord.h"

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

BOOL IsBlankText(const char* text)
{
    return !text || *SkipBlanks(text) == '\0';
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

namespace {

// The upper-case form of a folded byte, or the byte itself when it has none.
unsigned char UpperOf(unsigned char folded)
{
    return folded >= 0x20 && kFolded[folded - 0x20] == folded ? static_cast<unsigned char>(folded - 0x20) : folded;
}

// The high bit of the lowest zero byte of word is set exactly; those of higher bytes may be set
// for bytes that are not zero (a borrow), so each place found is checked again.
uint64_t ZeroBytes(uint64_t word)
{
    return (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
}

bool MatchesFolded(const char* text, const char* part, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (kFolded[static_cast<unsigned char>(text[i])] != static_cast<unsigned char>(part[i]))
            return false;
    }
    return true;
}

}  // namespace

const char* FindFoldedPart(const char* text, size_t length, const char* part, size_t partLength)
{
    if (partLength == 0)
        return text;
    if (partLength > length)
        return nullptr;
    // The places where the first character may match are found eight bytes at a time.
    const unsigned char first = static_cast<unsigned char>(part[0]);
    const uint64_t lower = 0x0101010101010101ULL * first;
    const uint64_t upper = 0x0101010101010101ULL * UpperOf(first);
    const size_t starts = length - partLength + 1;
    size_t at = 0;
    for (; at + 8 <= starts; at += 8) {
        const uint64_t word = LoadByteWord(text + at);
        for (uint64_t found = ZeroBytes(word ^ lower) | ZeroBytes(word ^ upper); found; found &= found - 1) {
            const char* place = text + at + __builtin_ctzll(found) / 8;
            if (MatchesFolded(place, part, partLength))
                return place;
        }
    }
    for (; at < starts; ++at) {
        if (MatchesFolded(text + at, part, partLength))
            return text + at;
    }
    return nullptr;
}

void FoldNoCase(char* text)
{
    for (; *text; ++text)
        *text = static_cast<char>(FoldCase(*text));
}

int CompareNoCase(const char* a, size_t length, const char* b)
{
    for (size_t i = 0;; ++i) {
        const int left = i < length ? FoldCase(a[i]) : 0;
        const int right = FoldCase(b[i]);
        if (left != right || left == 0)
            return left - right;
    }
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
