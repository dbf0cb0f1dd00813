#include "storage/OemText.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "storage/KeepError.h"
#include "storage/SettingsFile.h"

namespace {

constexpr int kDefaultCodePage = 437;
constexpr char kCodePageSetting[] = "Settings\0OemCodePage";
constexpr char kUtf8[] = "UTF-8";

std::string CharsetOf(int codePage)
{
    return "CP" + std::to_string(codePage);
}

}  // namespace

COemText::COemText() : m_codePage(GetConfiguredCodePage())
{
}

COemText::COemText(int codePage) : m_codePage(codePage)
{
}

int COemText::GetConfiguredCodePage()
{
    int codePage = 0;
    if (CSettingsFile().ReadInt(kCodePageSetting, codePage) && codePage > 0 &&
        IsAvailable(codePage))
        return codePage;
    return kDefaultCodePage;
}

BOOL COemText::IsAvailable(int codePage)
{
    iconv_t converter = iconv_open(kUtf8, CharsetOf(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return FALSE;
    iconv_close(converter);
    return TRUE;
}

std::string COemText::CharsetName() const
{
    return CharsetOf(m_codePage);
}

BOOL COemText::ToUtf8(const std::string& oem, std::string& utf8) const
{
    return Convert(CharsetName().c_str(), kUtf8, oem, utf8);
}

BOOL COemText::FromUtf8(const std::string& utf8, std::string& oem) const
{
    return Convert(kUtf8, CharsetName().c_str(), utf8, oem);
}

// iconv stops at the first byte or character it cannot convert (EILSEQ, EINVAL); without
// //TRANSLIT or //IGNORE nothing is replaced or dropped; a conversion iconv reports as not
// reversible counts as a failure too.
BOOL COemText::Convert(const char* from, const char* to, const std::string& input,
                       std::string& output) const
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return FailWith(ERROR_NO_UNICODE_TRANSLATION);
    std::string converted;
    // A character takes at most four bytes in UTF-8 and one in the OEM code pages.
    converted.resize(input.size() * 4 + 4);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = converted.data();
    size_t outLeft = converted.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result != 0 || inLeft != 0)
        return FailWith(ERROR_NO_UNICODE_TRANSLATION);
    converted.resize(converted.size() - outLeft);
    output.swap(converted);
    return TRUE;
}
