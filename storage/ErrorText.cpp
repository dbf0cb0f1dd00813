/*
 * Turns a message number into text: each constructor passes its inserts to Build, which looks the
 * message up, fills in the marks and stores the result in the base string buffer. A lookup that
 * finds nothing gives an empty string, and Build then puts the number itself in its place.
 */
#include "storage/ErrorText.h"

#include <cstdio>
#include <string>

#include "platform/LastError.h"
#include "platform/SystemMessages.h"
#include "storage/OwnModule.h"

namespace {

constexpr DWORD kSourceSystem = 0;
constexpr DWORD kSourceOwnModule = 1;
// Texts of the module's string table are taken up to this many characters.
constexpr size_t kMaxModuleText = 500;

std::string LoadMessage(DWORD messageNumber)
{
    // The mask drops the top four bits, so 0x80010005 gives source 1 and text 5. Any source other
    // than the two below finds no text.
    const DWORD source = (messageNumber >> 16) & 0xFFF;
    const char* text = nullptr;
    size_t limit = std::string::npos;
    if (source == kSourceSystem) {
        text = Platform::GetSystemMessageText(messageNumber);
    } else if (source == kSourceOwnModule) {
        const Platform::CModule* module = GetOwnModule();
        if (module)
            text = Platform::LoadModuleString(*module, messageNumber & 0xFFFF);
        limit = kMaxModuleText;
    }
    if (!text)
        return std::string();
    std::string message(text);
    if (message.size() > limit)
        message.resize(limit);
    return message;
}

// Replaces the marks %1 .. %insertCount; other marks stay as they stand.
std::string InsertTexts(const std::string& message, int insertCount, const char* insert1,
                        const char* insert2)
{
    std::string result;
    result.reserve(message.size());
    // One pass: inserted text goes straight to the result and is not searched again, so a "%2"
    // inside insert1 stays as it is.
    for (size_t i = 0; i < message.size(); ++i) {
        const char mark = i + 1 < message.size() ? message[i + 1] : '\0';
        if (message[i] == '%' && (mark == '1' || mark == '2') && mark - '0' <= insertCount) {
            const char* insert = mark == '1' ? insert1 : insert2;
            result += insert ? insert : "";
            ++i;
        } else {
            result += message[i];
        }
    }
    return result;
}

}  // namespace

CErrorText::CErrorText(DWORD messageNumber)
{
    Build(messageNumber, 0, nullptr, nullptr);
}

CErrorText::CErrorText(DWORD messageNumber, const char* insert1)
{
    Build(messageNumber, 1, insert1, nullptr);
}

CErrorText::CErrorText(DWORD messageNumber, const char* insert1, const char* insert2)
{
    Build(messageNumber, 2, insert1, insert2);
}

void CErrorText::Build(DWORD messageNumber, int insertCount, const char* insert1,
                       const char* insert2)
{
    // Taken before the lookup, whose calls may change the last error.
    const DWORD error = Platform::GetLastError();
    std::string message = LoadMessage(messageNumber);
    if (insertCount > 0)
        message = InsertTexts(message, insertCount, insert1, insert2);
    // Also reached when the message held nothing but marks whose inserts are null or empty. Number
    // 0x2A gives "Error 0000002A".
    if (message.empty()) {
        char fallback[20];
        snprintf(fallback, sizeof fallback, "Error %08X", static_cast<unsigned>(messageNumber));
        message = fallback;
    }
    Assign(message.c_str(), message.size());
    Platform::SetLastError(error);
}
