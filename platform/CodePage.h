// Conversion between the text of a code page (the DOS and Windows character sets, by number)
// and UTF-8. Strict both ways: a byte the code page does not define, a malformed UTF-8 text or
// a character the code page cannot hold fails the conversion (ERROR_NO_UNICODE_TRANSLATION);
// nothing is replaced by a stand-in or dropped.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

// TRUE when texts of the code page can be converted here.
BOOL IsCodePageAvailable(int codePage);
// On failure the output is left as it was.
BOOL CodePageToUtf8(int codePage, const std::string& text, std::string& utf8);
BOOL Utf8ToCodePage(int codePage, const std::string& utf8, std::string& text);

}  // namespace Platform
