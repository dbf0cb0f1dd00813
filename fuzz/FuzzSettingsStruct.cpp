// Fuzzes the settings file readers with a settings file whose contents are the input: the
// section and key lists, strings and integers of every listed key and of the program's own keys,
// checksummed structs of several sizes (Platform::GetProfileStruct and CSettingsFile), and a
// struct written back, which must read back as written and leave every other setting alone.
// Every value is checked against a small reference reader of the file's lines kept here.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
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

const char* const kBlanks = " \t\r\n\f\v";

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The settings file as this target reads it: sections and keys named without regard to case,
// trimmed; the first section of a name and the first key of a name in it count; a value in
// matching quotes stands without them.
class CSettingsModel {
public:
    explicit CSettingsModel(const std::string& bytes)
    {
        for (size_t start = 0; start < bytes.size();) {
            size_t end = bytes.find('\n', start);
            end = end == std::string::npos ? bytes.size() : end + 1;
            m_lines.push_back(TrimBlanks(bytes.substr(start, end - start)));
            start = end;
        }
    }

    std::optional<std::string> Lookup(const std::string& section, const std::string& key) const
    {
        size_t line = 0;
        while (line < m_lines.size() && !(IsSection(m_lines[line]) && Same(SectionName(m_lines[line]), section)))
            ++line;
        for (++line; line < m_lines.size() && !IsSection(m_lines[line]); ++line) {
            const size_t equals = m_lines[line].find('=');
            if (equals != std::string::npos && Same(TrimBlanks(m_lines[line].substr(0, equals)), key))
                return Unquoted(TrimBlanks(m_lines[line].substr(equals + 1)));
        }
        return std::nullopt;
    }

    // Optional sign, then the leading digits; an empty or missing value is the default.
    static UINT Integer(const std::optional<std::string>& value, int defaultValue)
    {
        if (!value || value->empty())
            return UINT(defaultValue);
        const char* text = value->c_str();
        const bool negative = *text == '-';
        text += *text == '-' || *text == '+';
        UINT number = 0;
        for (; *text >= '0' && *text <= '9'; ++text)
            number = number * 10 + UINT(*text - '0');
        return negative ? 0u - number : number;
    }

    // Two hexadecimal digits a byte and two for the sum of the bytes, exactly.
    static bool Struct(const std::optional<std::string>& value, size_t size, std::vector<BYTE>& bytes)
    {
        if (!value || value->size() != 2 * (size + 1))
            return false;
        bytes.assign(size + 1, 0);
        for (size_t i = 0; i <= size; ++i) {
            const int high = Hex((*value)[2 * i]), low = Hex((*value)[2 * i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes[i] = BYTE(high * 16 + low);
        }
        BYTE sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum = BYTE(sum + bytes[i]);
        const bool matches = sum == bytes[size];
        bytes.resize(size);
        return matches;
    }

private:
    static bool IsSection(const std::string& line) { return !line.empty() && line[0] == '['; }
    static std::string SectionName(const std::string& line)
    {
        const size_t close = line.find(']');
        return TrimBlanks(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    // Names as C texts: a zero byte ends one.
    static bool Same(const std::string& stored, const std::string& asked)
    {
        return strcasecmp(stored.c_str(), TrimBlanks(asked).c_str()) == 0;
    }
    static std::string Unquoted(const std::string& value)
    {
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            return value.substr(1, value.size() - 2);
        return value;
    }
    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::vector<std::string> m_lines;
};

std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char block[4096];
        for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
            bytes.append(block, got);
        fclose(file);
    }
    return bytes;
}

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
                const char* section, const char* key, const std::optional<std::string>& value, size_t size)
{
    std::vector<BYTE> data(size + 1, 0xAB);
    const BOOL read = Platform::GetProfileStruct(file.c_str(), section, key, data.data(), size);
    std::vector<BYTE> expected;
    FUZZ_CHECK(bool(read) == CSettingsModel::Struct(value, size, expected));
    FUZZ_CHECK(!read || memcmp(data.data(), expected.data(), size) == 0);
    FUZZ_CHECK(data[size] == 0xAB);
    std::vector<BYTE> again(size + 1, 0xCD);
    FUZZ_CHECK(settings.ReadStruct(name.c_str(), again.data(), size) == read);
    FUZZ_CHECK(again[size] == 0xCD);
    if (read)
        FUZZ_CHECK(memcmp(data.data(), again.data(), size) == 0);
}

// Every reader of one setting, against what the model finds.
std::string ReadSetting(const std::string& file, const CSettingsFile& settings, const CSettingsModel& model,
                        const char* section, const char* key)
{
    const std::optional<std::string> stored = model.Lookup(section, key);
    const std::string text = ReadText(file, section, key);
    FUZZ_CHECK(text == stored.value_or(""));
    const std::string name = std::string(section) + '\0' + key;
    FUZZ_CHECK(Platform::GetProfileInt(file.c_str(), section, key, 7) == CSettingsModel::Integer(stored, 7));
    // Read with 0, and again with 1 to tell a stored 0 from a missing key.
    const UINT first = CSettingsModel::Integer(stored, 0);
    const bool missing = first == 0 && CSettingsModel::Integer(stored, 1) == 1;
    int value = -1;
    FUZZ_CHECK(bool(settings.ReadInt(name.c_str(), value)) == !missing);
    FUZZ_CHECK(UINT(value) == (missing ? 0 : first));
    for (size_t size : kStructSizes)
        ReadStruct(file, settings, name, section, key, stored, size);
    if (text.size() >= 2 && text.size() % 2 == 0)
        ReadStruct(file, settings, name, section, key, stored, text.size() / 2 - 1);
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
    // The file's new bytes, read by the model: the block stands there, every other setting
    // keeps its text.
    const CSettingsModel written(ReadFileBytes(file));
    std::vector<BYTE> stored;
    FUZZ_CHECK(CSettingsModel::Struct(written.Lookup(kWrittenSection, kWrittenKey), length, stored));
    FUZZ_CHECK(length == 0 || memcmp(stored.data(), data, length) == 0);
    for (size_t i = 0; i < read.size(); ++i) {
        if (IsWrittenSetting(read[i]))
            continue;
        FUZZ_CHECK(written.Lookup(read[i].first, read[i].second).value_or("") == texts[i]);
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
    const CSettingsModel model(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> texts;
    for (const CSetting& setting : read)
        texts.push_back(ReadSetting(file, settings, model, setting.first.c_str(), setting.second.c_str()));
    WriteBack(file, settings, read, texts, data, size);
    return 0;
}
