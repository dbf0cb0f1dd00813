// Fuzzes the settings file readers with a settings file whose contents are the input: the
// section and key lists, strings and integers of every listed key and of the program's own keys,
// checksummed structs of several sizes (Platform::GetProfileStruct and CSettingsFile), and a
// struct written back, which must read back as written and leave every other setting alone.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScratch.h"
#include "platform/ProfileFile.h"
#include "storage/SettingsFile.h"

namespace {

using CSetting = std::pair<std::string, std::string>;

// Sizes of the buffers that texts and name lists are read into.
constexpr DWORD kBufferSizes[] = {1, 2, 3, 8, 300};
// Struct sizes read from every key, besides the one its text would fit.
constexpr size_t kStructSizes[] = {0, 1, 4, 44};
constexpr size_t kMaxNames = 4;
constexpr const char* kWrittenSection = "Fuzz";
constexpr const char* kWrittenKey = "Block";

// A list of zero-terminated names closed by one more zero, as the profile functions give it.
std::vector<std::string> SplitNames(const char* list, DWORD length)
{
    std::vector<std::string> names;
    for (DWORD at = 0; at < length && names.size() < kMaxNames; at += DWORD(strlen(list + at)) + 1)
        names.emplace_back(list + at);
    return names;
}

// The size of a buffer that takes any text or list of the file whole.
DWORD g_wholeSize = 2;

// Names read into buffers of every size: cut as Win32 cuts them, never beyond the buffer.
std::vector<std::string> ReadNames(const std::string& file, const char* section)
{
    for (DWORD size : kBufferSizes) {
        std::vector<char> buffer(size, '\x7f');
        const DWORD length = Platform::GetProfileString(file.c_str(), section, nullptr, "", buffer.data(), size);
        if (size < 2) {
            FUZZ_CHECK(length == 0 && (size == 0 || buffer[0] == 0));
            continue;
        }
        // Each name with its zero, then the closing zero, all inside the buffer; a list cut
        // to fit ends in two zeros and counts size - 2.
        const bool cut = length == size - 2 && buffer[size - 1] == 0;
        FUZZ_CHECK(length < size && buffer[length] == 0 &&
                   (length == 0 || buffer[length - 1] == 0 || cut));
    }
    std::vector<char> list(g_wholeSize);
    const DWORD length = Platform::GetProfileString(file.c_str(), section, nullptr, "", list.data(), g_wholeSize);
    return SplitNames(list.data(), length);
}

std::string ReadText(const std::string& file, const char* section, const char* key)
{
    for (DWORD size : kBufferSizes) {
        std::vector<char> buffer(size, '\x7f');
        const DWORD length = Platform::GetProfileString(file.c_str(), section, key, "default", buffer.data(), size);
        FUZZ_CHECK(length < size && buffer[length] == 0);
    }
    std::vector<char> text(g_wholeSize);
    const DWORD length = Platform::GetProfileString(file.c_str(), section, key, "", text.data(), g_wholeSize);
    return std::string(text.data(), length);
}

void ReadStruct(const std::string& file, const CSettingsFile& settings, const std::string& name,
                const char* section, const char* key, const std::string& text, size_t size)
{
    std::vector<BYTE> data(size + 1, 0xAB);
    const BOOL read = Platform::GetProfileStruct(file.c_str(), section, key, data.data(), size);
    // A struct reads only from exactly two digits a byte and two for the checksum.
    FUZZ_CHECK(!read || text.size() == 2 * (size + 1));
    FUZZ_CHECK(data[size] == 0xAB);
    std::vector<BYTE> again(size + 1, 0xCD);
    FUZZ_CHECK(settings.ReadStruct(name.c_str(), again.data(), size) == read);
    FUZZ_CHECK(again[size] == 0xCD);
    if (read)
        FUZZ_CHECK(memcmp(data.data(), again.data(), size) == 0);
}

// Every reader of one setting.
std::string ReadSetting(const std::string& file, const CSettingsFile& settings, const char* section,
                        const char* key)
{
    const std::string text = ReadText(file, section, key);
    const std::string name = std::string(section) + '\0' + key;
    const UINT number = Platform::GetProfileInt(file.c_str(), section, key, 7);
    int value = -1;
    const BOOL found = settings.ReadInt(name.c_str(), value);
    FUZZ_CHECK(found ? UINT(value) == number : value == 0);
    for (size_t size : kStructSizes)
        ReadStruct(file, settings, name, section, key, text, size);
    if (text.size() >= 2 && text.size() % 2 == 0)
        ReadStruct(file, settings, name, section, key, text, text.size() / 2 - 1);
    return text;
}

// Names are asked for without the blanks around them.
std::string Trimmed(const std::string& name)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = name.find_first_not_of(blanks);
    return first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

bool IsWrittenSetting(const CSetting& setting)
{
    return strcasecmp(Trimmed(setting.first).c_str(), kWrittenSection) == 0 &&
           strcasecmp(Trimmed(setting.second).c_str(), kWrittenKey) == 0;
}

// A struct written into the file reads back, and the settings read before keep their texts.
void WriteBack(const std::string& file, const CSettingsFile& settings, const std::vector<CSetting>& read,
               const std::vector<std::string>& texts, const uint8_t* data, size_t size)
{
    const size_t length = size < 16 ? size : 16;
    const std::string name = std::string(kWrittenSection) + '\0' + kWrittenKey;
    FUZZ_CHECK(settings.WriteStruct(name.c_str(), data, length));
    std::vector<BYTE> back(length + 1);
    FUZZ_CHECK(settings.ReadStruct(name.c_str(), back.data(), length));
    FUZZ_CHECK(length == 0 || memcmp(back.data(), data, length) == 0);
    for (size_t i = 0; i < read.size(); ++i) {
        if (!IsWrittenSetting(read[i]))
            FUZZ_CHECK(ReadText(file, read[i].first.c_str(), read[i].second.c_str()) == texts[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = CFuzzScratch::Get().Write("Orvane.ini", data, size);
    g_wholeSize = DWORD(size) + 2;
    const CSettingsFile settings(file.c_str());

    std::vector<CSetting> read = {{"MainWindow", "Placement"}, {"MainWindow", "SplitterWidth"},
                                  {"Drives", "F"}};
    for (const std::string& section : ReadNames(file, nullptr)) {
        for (const std::string& key : ReadNames(file, section.c_str()))
            read.emplace_back(section, key);
    }
    std::vector<std::string> texts;
    for (const CSetting& setting : read)
        texts.push_back(ReadSetting(file, settings, setting.first.c_str(), setting.second.c_str()));
    WriteBack(file, settings, read, texts, data, size);
    return 0;
}
