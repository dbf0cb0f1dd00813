// Small text and number functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

// Skips leading bytes 0x01-0x20.
const char* SkipBlanks(const char* text);
// SkipBlanks, then decimal digits up to the first non-digit; null gives 0, a number past
// 4294967295 gives 4294967295.
DWORD ParseUnsigned(const char* text);
// Removes leading and trailing bytes 0x01-0x20 in place; returns text.
char* TrimBlanks(char* text);
// TRUE when the text holds nothing but bytes 0x01-0x20 (or nothing at all; null counts as
// empty): a fax number or a file name of blanks names nothing.
BOOL IsBlankText(const char* text);
// The case folding of FindNoCase and CompareNoCase: ASCII and Latin-1 capitals (0xC0-0xDE but
// 0xD7) to their lower-case form 0x20 above; every other byte is itself.
unsigned char FoldCase(char c);
// The first place where part occurs, without regard to case in the user's locale; null when it
// does not occur; an empty part gives the start of the text.
const char* FindNoCase(const char* text, const char* part);
// FindNoCase over the length bytes at text, which need no terminator, for a part already
// folded by FoldNoCase (partLength bytes): the text searched need not be copied first.
const char* FindFoldedPart(const char* text, size_t length, const char* part, size_t partLength);
// The text with every byte folded as FindNoCase and CompareNoCase fold them.
void FoldNoCase(char* text);
// CompareNoCase of the length bytes at a, which need no terminator, with the text b.
int CompareNoCase(const char* a, size_t length, const char* b);
// The case-insensitive order of two texts with the same folding as FindNoCase (ASCII and
// Latin-1 letters), then bytes as unsigned values: below, at or above 0 as a is before, equal
// to or after b. Null counts as empty.
int CompareNoCase(const char* a, const char* b);
// The first 8 bytes of text folded as CompareNoCase folds them, the first in the highest byte,
// 0 past the end: two prefixes order as CompareNoCase orders their texts, as far as 8 bytes
// tell. Equal prefixes whose lowest byte is not 0 come from texts of 8 bytes or more.
uint64_t GetFoldedPrefix(const char* text);
// The number as "%d" / "%u"; the buffer holds at least 12 bytes. Returns buffer.
char* IntToText(char* buffer, int number);
char* UIntToText(char* buffer, unsigned number);
