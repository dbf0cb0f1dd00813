// Case-insensitive text order of the user's single-byte code page, as queue tables hold their
// texts: ASCII letters and the Latin-1 letters 0xC0-0xDE fold to their lower-case forms (the
// same folding FindNoCase uses); then bytes compare as unsigned values.
#pragma once

// Below, at or above 0 as a is before, equal to or after b. Null counts as empty.
int CompareNoCase(const char* a, const char* b);
