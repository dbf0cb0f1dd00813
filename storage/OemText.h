// Text in an OEM code page (the DOS character sets in which the fax server keeps message texts)
// turned into UTF-8 for the widgets and back. One code page serves both directions, so a text
// that is shown and written back unchanged gives the same bytes: every byte of these code pages
// stands for its own character.
#pragma once

#include <string>

#include "platform/Types.h"

class COemText {
public:
    // Code page 437 unless the settings file names another (section "Settings", key
    // "OemCodePage") that the system can convert.
    COemText();
    explicit COemText(int codePage);

    int GetCodePage() const { return m_codePage; }
    // The code page the settings file names, or 437.
    static int GetConfiguredCodePage();
    // TRUE when texts of the code page can be converted here.
    static BOOL IsAvailable(int codePage);

    // FALSE (ERROR_NO_UNICODE_TRANSLATION) leaves the output as it was: a byte the code page
    // does not define, or a UTF-8 text that is malformed or holds a character the code page
    // cannot hold (refused, never replaced by a stand-in).
    BOOL ToUtf8(const std::string& oem, std::string& utf8) const;
    BOOL FromUtf8(const std::string& utf8, std::string& oem) const;

private:
    BOOL Convert(BOOL toUtf8, const std::string& input, std::string& output) const;

    int m_codePage;
};
