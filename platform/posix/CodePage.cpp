#include "platform/CodePage.h"

#include <iconv.h>

#include "platform/LastError.h"

namespace Platform {

namespace {

constexpr char kUtf8[] = "UTF-8";

std::string CharsetOf(int codePage)
{
    return "CP" + std::to_string(codePage);
}

// iconv stops at the first byte or character it cannot convert (EILSEQ, EINVAL); without
// //TRANSLIT or //IGNORE nothing is replaced or dropped; a conversion iconv reports as not
// reversible counts as a failure too.
BOOL Convert(const char* from, const char* to, const std::string& input, std::string& output)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return FALSE;
    }
    std::string converted;
    // A character takes at most four bytes in UTF-8 and one in the OEM code pages.
    converted.resize(input.size() * 4 + 4);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = converted.data();
    size_t outLeft = converted.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result != 0 || inLeft != 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return FALSE;
    }
    converted.resize(converted.size() - outLeft);
    output.swap(converted);
    return TRUE;
}

}  // namespace

BOOL IsCodePageAvailable(int codePage)
{
    iconv_t converter = iconv_open(kUtf8, CharsetOf(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return FALSE;
    iconv_close(converter);
    return TRUE;
}

BOOL CodePageToUtf8(int codePage, const std::string& text, std::string& utf8)
{
    return Convert(CharsetOf(codePage).c_str(), kUtf8, text, utf8);
}

BOOL Utf8ToCodePage(int codePage, const std::string& utf8, std::string& text)
{
    return Convert(kUtf8, CharsetOf(codePage).c_str(), utf8, text);
}

}  // namespace Platform
