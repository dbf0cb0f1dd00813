/*
 * Both directions run through Convert with the code page chosen at construction, so a later change
 * of the setting does not affect an existing object. The platform calls do the conversion, and a
 * failure of either is reported as the same error.
 */
#include "storage/OemText.h"

#include <string>

#include "platform/CodePage.h"
#include "storage/KeepError.h"
#include "storage/SettingsFile.h"

namespace {

constexpr int kDefaultCodePage = 437;
constexpr BOOL kToUtf8 = TRUE;
constexpr BOOL kFromUtf8 = FALSE;
constexpr char kCodePageSetting[] = "Settings\0OemCodePage";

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
    // ReadInt also succeeds for a stored 0, so success alone does not prove a usable number; 0,
    // negative and unavailable pages fall back to 437.
    if (CSettingsFile().ReadInt(kCodePageSetting, codePage) && codePage > 0 &&
        IsAvailable(codePage))
        return codePage;
    return kDefaultCodePage;
}

BOOL COemText::IsAvailable(int codePage)
{
    return Platform::IsCodePageAvailable(codePage);
}

BOOL COemText::ToUtf8(const std::string& oem, std::string& utf8) const
{
    return Convert(kToUtf8, oem, utf8);
}

BOOL COemText::FromUtf8(const std::string& utf8, std::string& oem) const
{
    return Convert(kFromUtf8, utf8, oem);
}

BOOL COemText::Convert(BOOL toUtf8, const std::string& input, std::string& output) const
{
    const BOOL converted = toUtf8 ? Platform::CodePageToUtf8(m_codePage, input, output)
                                  : Platform::Utf8ToCodePage(m_codePage, input, output);
    return converted ? TRUE : FailWith(ERROR_NO_UNICODE_TRANSLATION);
}
