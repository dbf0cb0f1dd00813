/*
 * Walks both texts in step, folding each byte by fixed code ranges, so the result does not depend
 * on the process locale.
 */
#include "query/CompareNoCase.h"

namespace {

unsigned char FoldCase(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z')
        return byte + 0x20;
    // 0xD7 is the multiplication sign, which has no lower-case form.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)
        return byte + 0x20;
    return byte;
}

}  // namespace

int CompareNoCase(const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b) {
        const int left = FoldCase(*a);
        const int right = FoldCase(*b);
        // The end of a text counts as 0, so "ab" against "abc" gives 0 - 99, and the shorter text
        // comes first.
        if (left != right || left == 0)
            return left - right;
    }
}
