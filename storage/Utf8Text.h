// Turns the texts the program handles into UTF-8 for printing and for the widgets, and typed
// UTF-8 back into table text. Queue tables and query files come from Windows peers and hold bytes
// of the Windows ANSI code page (cp1252); texts made from this system's own environment (file
// names, dates formatted in the user's locale) are usually UTF-8 already.
#pragma once

#include <string>

#include "platform/Types.h"

class CUtf8Text {
public:
    // Appends text, read as cp1252, in UTF-8. The five bytes cp1252 leaves unassigned become
    // the C1 control characters of the same number, as Windows converts them.
    static void AppendAnsi(std::string& output, const char* text);
    // The same for length bytes of text (NUL among them included): runs of ASCII are copied
    // whole, only the bytes above them are converted one by one.
    static void AppendAnsi(std::string& output, const char* text, size_t length);
    // Appends text, keeping every well-formed UTF-8 sequence and reading any other byte as
    // cp1252, so the output is always well-formed UTF-8.
    static void AppendNative(std::string& output, const char* text);
    // Replaces ansi with the cp1252 bytes of the UTF-8 text. FALSE (ERROR_NO_UNICODE_TRANSLATION)
    // when the text is not well-formed UTF-8 or holds a character that cp1252 cannot hold: such
    // a text is refused, never stored with a stand-in; ansi is then left as it was.
    static BOOL ToAnsi(const char* text, std::string& ansi);
    // Whether AppendAnsi turns the cp1252 byte into a C1 control character (one of the five
    // bytes cp1252 leaves unassigned): a terminal may act on those as it acts on ESC sequences.
    static bool IsAnsiControl(unsigned char byte);

    // The characters of a well-formed UTF-8 text, and the bytes of its first characters (the
    // whole text when it has fewer): for cutting and padding texts to a width in characters.
    static size_t CountCharacters(const std::string& text);
    static size_t PrefixLength(const std::string& text, size_t characters);
    // Compares two UTF-8 texts (any other byte read as cp1252, as AppendNative reads it) as
    // CompareNoCase compares their cp1252 texts; characters that cp1252 cannot hold come after
    // all others, in the order of their code points. Below, at or above 0.
    static int CompareNoCase(const char* a, const char* b);

private:
    static void AppendAnsiByte(std::string& output, unsigned char byte);
    static void AppendCodePoint(std::string& output, unsigned codePoint);
    // The length of the well-formed UTF-8 sequence at text, or 0 when there is none.
    static size_t SequenceLength(const unsigned char* text);
    // The code point of the well-formed sequence of the given length at text.
    static unsigned DecodeSequence(const unsigned char* text, size_t length);
    // The cp1252 byte of a code point, or -1 when cp1252 has none.
    static int AnsiByteOf(unsigned codePoint);
    // The order key of the character at text, which it steps over: its folded cp1252 byte, or
    // 0x100 plus its code point when cp1252 has none; 0 at the end.
    static unsigned FoldedKey(const unsigned char*& text);
};
