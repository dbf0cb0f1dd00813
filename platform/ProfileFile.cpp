/*
 * Reads and edits INI-style settings text, loading the whole file on each call and keeping no
 * cache between calls. LoadProfile splits the file into parsed lines that still hold their exact
 * bytes, the Find functions return indexes into that list, and SaveProfile joins the bytes again,
 * so untouched lines survive an edit unchanged. Getters go through ReadValue or walk the lines for
 * name lists; writers change the list and then replace the file. The struct functions sit on top,
 * storing bytes as hexadecimal text with a checksum.
 */
#include "platform/ProfileFile.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/ProfileStore.h"
#include "platform/WholeFileWriter.h"

namespace Platform {

namespace {

// One line of a profile file as it stands, with what it means.
struct CProfileLine {
    // SaveProfile writes this member alone, so a change to name or value reaches the file only by
    // building the line anew with ParseLine.
    std::string text;    // the line with its line ending
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;    // section or key name, trimmed
    std::string value;   // key value, trimmed
};

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Names are compared trimmed, as they are read from the file.
bool SameName(const std::string& stored, const char* asked)
{
    return strcasecmp(stored.c_str(), Trim(asked).c_str()) == 0;
}

// The bracket is tested before the equals sign, so "[a=b]" is a section. A key splits at its first
// equals sign: " Name = a=b" gives the name "Name" and the value "a=b". A line with neither stays
// Other.
CProfileLine ParseLine(std::string text)
{
    CProfileLine line;
    line.text = std::move(text);
    const std::string content = Trim(line.text);
    if (!content.empty() && content[0] == '[') {
        const size_t close = content.find(']');
        line.kind = CProfileLine::Section;
        // For "[Drives]" close is 7, and six characters are taken from index 1. Without a closing
        // bracket the rest of the line is the name.
        line.name = Trim(content.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (const size_t equals = content.find('='); equals != std::string::npos) {
        line.kind = CProfileLine::Key;
        line.name = Trim(content.substr(0, equals));
        line.value = Trim(content.substr(equals + 1));
    }
    return line;
}

struct CProfileText {
    std::vector<CProfileLine> lines;
    // Ending given to lines that WriteProfileString adds; LoadProfile takes it from the first line
    // alone, and a new file gets a plain line feed.
    std::string newline = "\n";
};

// Reads the file; a missing file is an empty one. FALSE with the last error set when the file
// exists but cannot be read.
BOOL LoadProfile(const std::string& native, CProfileText& profile)
{
    std::string text;
    if (!ReadProfileFile(native, text))
        return FALSE;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        profile.lines.push_back(ParseLine(text.substr(start, end - start)));
        start = end;
    }
    if (!profile.lines.empty()) {
        const std::string& first = profile.lines.front().text;
        if (first.size() >= 2 && first.compare(first.size() - 2, 2, "\r\n") == 0)
            profile.newline = "\r\n";
    }
    return TRUE;
}

// The index of the first section of that name, or -1.
long FindSection(const CProfileText& profile, const char* section)
{
    // When a section name occurs twice, reads and writes use the first one, and keys under the
    // second are not found.
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        if (profile.lines[i].kind == CProfileLine::Section && SameName(profile.lines[i].name, section))
            return static_cast<long>(i);
    }
    return -1;
}

// The end of the section that starts at header: the next section line or the end.
size_t SectionEnd(const CProfileText& profile, size_t header)
{
    size_t end = header + 1;
    while (end < profile.lines.size() && profile.lines[end].kind != CProfileLine::Section)
        ++end;
    return end;
}

long FindKey(const CProfileText& profile, size_t header, const char* key)
{
    const size_t end = SectionEnd(profile, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (profile.lines[i].kind == CProfileLine::Key && SameName(profile.lines[i].name, key))
            return static_cast<long>(i);
    }
    return -1;
}

// A value in matching quotes is handed out without them, as the profile functions do.
std::string Unquote(const std::string& value)
{
    // The length test keeps a lone quote, which is both front and back, from being taken for a
    // pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// An absent value and an empty one differ: nullopt covers null arguments, a path or file that
// fails and a missing section or key, while "key=" gives an empty string.
std::optional<std::string> ReadValue(const char* file, const char* section, const char* key)
{
    std::string native;
    CProfileText profile;
    if (!file || !section || !key || !ToNativePath(file, native) || !LoadProfile(native, profile))
        return std::nullopt;
    const long header = FindSection(profile, section);
    if (header < 0)
        return std::nullopt;
    const long line = FindKey(profile, static_cast<size_t>(header), key);
    if (line < 0)
        return std::nullopt;
    return Unquote(profile.lines[static_cast<size_t>(line)].value);
}

// Copies a list of zero-terminated names followed by one more zero, cut to fit as Win32 does.
DWORD CopyNameList(const std::vector<std::string>& names, char* buffer, DWORD size)
{
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return 0;
    }
    DWORD at = 0;
    for (const std::string& name : names) {
        // Besides its own zero, each name must leave a byte for the closing one. With "ab" and
        // "cd", 7 bytes hold everything and 6 is returned; with 6 bytes, room is 1, the buffer
        // ends as "ab", "c" and two zeros, and 4 is returned.
        if (at + name.size() + 1 > size - 1) {
            // The names before may already reach the buffer's last byte.
            const DWORD room = at < size - 2 ? size - 2 - at : 0;
            memcpy(buffer + at, name.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        memcpy(buffer + at, name.c_str(), name.size() + 1);
        at += static_cast<DWORD>(name.size()) + 1;
    }
    buffer[at] = 0;
    return at;
}

DWORD CopyText(const std::string& text, char* buffer, DWORD size)
{
    if (size == 0)
        return 0;
    const DWORD length = text.size() < size ? static_cast<DWORD>(text.size()) : size - 1;
    memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return length;
}

BOOL SaveProfile(const std::string& native, const CProfileText& profile)
{
    std::string bytes;
    for (const CProfileLine& line : profile.lines)
        bytes += line.text;
    // Written whole, so that a crash or a full disk leaves the old file or the new one.
    CWholeFileWriter writer;
    return writer.Begin(native.c_str()) && writer.Write(bytes.data(), bytes.size()) && writer.Commit();
}

bool HasLineBreak(const char* text)
{
    return text && strpbrk(text, "\r\n") != nullptr;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// The default stands in only for a missing or empty value: text without leading digits gives 0.
// Reading stops at the first character that is no digit, so "12abc" gives 12, and "-5" gives -5
// converted to UINT. Too many digits wrap round without an error.
UINT GetProfileInt(const char* file, const char* section, const char* key, int defaultValue)
{
    const std::optional<std::string> value = ReadValue(file, section, key);
    if (!value || value->empty())
        return static_cast<UINT>(defaultValue);
    const char* digits = value->c_str();
    const bool negative = *digits == '-';
    if (negative || *digits == '+')
        ++digits;
    UINT number = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits)
        number = number * 10 + static_cast<UINT>(*digits - '0');
    return negative ? 0u - number : number;
}

DWORD GetProfileString(const char* file, const char* section, const char* key, const char* defaultValue,
                       char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (!section || !key) {
        // A missing section lists the section names, a missing key the keys of the section.
        std::string native;
        CProfileText profile;
        std::vector<std::string> names;
        if (file && ToNativePath(file, native) && LoadProfile(native, profile)) {
            const long header = section ? FindSection(profile, section) : -1;
            // For a section that is not found, header is -1, so from and to are both 0 and the
            // list comes out empty.
            const size_t from = section ? static_cast<size_t>(header + 1) : 0;
            const size_t to = section ? (header < 0 ? 0 : SectionEnd(profile, static_cast<size_t>(header)))
                                      : profile.lines.size();
            for (size_t i = from; i < to; ++i) {
                const CProfileLine& line = profile.lines[i];
                if (line.kind == (section ? CProfileLine::Key : CProfileLine::Section))
                    names.push_back(line.name);
            }
        }
        return CopyNameList(names, buffer, size);
    }
    const std::optional<std::string> value = ReadValue(file, section, key);
    return CopyText(value ? *value : std::string(defaultValue ? defaultValue : ""), buffer, size);
}

// What is null picks the action: a null key removes the section, a null value removes the key, and
// otherwise the key is replaced or added. Removing something that is not there succeeds without
// writing the file.
BOOL WriteProfileString(const char* file, const char* section, const char* key, const char* value)
{
    // A line break (or a ']' in a section name) would make lines that read back differently.
    if (!file || !section || strchr(section, ']') || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || (key && (strchr(key, '=') || Trim(key).empty()))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native;
    CProfileText profile;
    if (!ToNativePath(file, native) || !LoadProfile(native, profile))
        return FALSE;
    std::vector<CProfileLine>& lines = profile.lines;
    const long header = FindSection(profile, section);
    if (!key) {
        if (header < 0)
            return TRUE;
        lines.erase(lines.begin() + header, lines.begin() + static_cast<long>(SectionEnd(profile, static_cast<size_t>(header))));
        return SaveProfile(native, profile);
    }
    const long found = header < 0 ? -1 : FindKey(profile, static_cast<size_t>(header), key);
    if (!value) {
        if (found < 0)
            return TRUE;
        lines.erase(lines.begin() + found);
        return SaveProfile(native, profile);
    }
    if (found >= 0) {
        CProfileLine& line = lines[static_cast<size_t>(found)];
        const bool crlf = line.text.size() >= 2 && line.text.compare(line.text.size() - 2, 2, "\r\n") == 0;
        const bool lf = !line.text.empty() && line.text.back() == '\n';
        // The new line keeps the old one's ending, or its lack of one, and the key's stored
        // spelling; blanks around the equals sign are lost. CRLF is tested first because such a
        // line also ends in a line feed.
        line = ParseLine(line.name + "=" + value + (crlf ? "\r\n" : lf ? "\n" : ""));
        return SaveProfile(native, profile);
    }
    // New keys go after the last key of their section, ahead of any blank lines before the next;
    // a new section goes at the end.
    size_t at = lines.size();
    if (header >= 0) {
        // Starting just below the header puts the first key of an empty section there. With lines
        // "[A]", "x=1", a blank one and "[B]", a new key of A goes in at index 2.
        at = static_cast<size_t>(header) + 1;
        const size_t end = SectionEnd(profile, static_cast<size_t>(header));
        for (size_t i = at; i < end; ++i) {
            if (lines[i].kind == CProfileLine::Key)
                at = i + 1;
        }
    }
    // Without this the added text would run on from an unfinished last line. LoadProfile makes no
    // line of zero length, so back() has a character to read.
    if (at == lines.size() && !lines.empty() && lines.back().text.back() != '\n')
        lines.back() = ParseLine(lines.back().text + profile.newline);
    std::vector<CProfileLine> added;
    if (header < 0)
        added.push_back(ParseLine("[" + Trim(section) + "]" + profile.newline));
    added.push_back(ParseLine(Trim(key) + "=" + value + profile.newline));
    lines.insert(lines.begin() + static_cast<long>(at), added.begin(), added.end());
    return SaveProfile(native, profile);
}

// The stored text is two hexadecimal digits for each byte and two for the checksum, so size 3
// needs exactly 8 digits. Everything is decoded and checked in a local buffer first, which leaves
// data untouched on failure.
BOOL GetProfileStruct(const char* file, const char* section, const char* key, void* data, size_t size)
{
    if (!data && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::string> value = ReadValue(file, section, key);
    if (!value) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (value->size() != 2 * (size + 1)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::vector<BYTE> bytes(size + 1);
    for (size_t i = 0; i <= size; ++i) {
        const int high = HexDigit((*value)[2 * i]);
        const int low = HexDigit((*value)[2 * i + 1]);
        if (high < 0 || low < 0) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        bytes[i] = static_cast<BYTE>(high * 16 + low);
    }
    // The sum is kept to 8 bits: bytes 80 and 90 hexadecimal add up to 110, are reduced to 10, and
    // match the stored text "809010".
    BYTE sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<BYTE>(sum + bytes[i]);
    if (sum != bytes[size]) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // With size 0, data may be null, which memcpy must not be given.
    if (size > 0)
        memcpy(data, bytes.data(), size);
    return TRUE;
}

BOOL WriteProfileStruct(const char* file, const char* section, const char* key, const void* data, size_t size)
{
    if (!data && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const BYTE*>(data);
    std::string text;
    text.reserve(2 * (size + 1));
    BYTE sum = 0;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
        sum = static_cast<BYTE>(sum + bytes[i]);
    }
    text += digits[sum >> 4];
    text += digits[sum & 0xF];
    // Null data, possible here only with size 0, passes a null value and so removes the key;
    // non-null data of size 0 stores the checksum alone, "00".
    return WriteProfileString(file, section, key, data ? text.c_str() : nullptr);
}

}  // namespace Platform
