#include "storage/JsonValue.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "storage/Utf8Text.h"

class CJsonValue::CReader {
public:
    explicit CReader(const std::string& text) : m_text(text) {}

    bool ReadDocument(CJsonValue& value, std::string& error)
    {
        SkipBlanks();
        if (!ReadValue(value, 0) || (SkipBlanks(), m_position != m_text.size())) {
            if (m_error.empty())
                Fail("text after the value");
            error = m_error + " at byte " + std::to_string(m_errorAt + 1);
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* message)
    {
        if (m_error.empty()) {
            m_error = message;
            m_errorAt = m_position;
        }
        return false;
    }

    void SkipBlanks()
    {
        while (m_position < m_text.size()) {
            const char c = m_text[m_position];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return;
            ++m_position;
        }
    }

    bool Take(char c)
    {
        SkipBlanks();
        if (m_position < m_text.size() && m_text[m_position] == c) {
            ++m_position;
            return true;
        }
        return false;
    }

    bool TakeWord(const char* word)
    {
        const size_t length = strlen(word);
        if (m_text.compare(m_position, length, word) != 0)
            return Fail("an unknown word");
        m_position += length;
        return true;
    }

    bool ReadValue(CJsonValue& value, int depth)
    {
        SkipBlanks();
        if (m_position >= m_text.size())
            return Fail("a value is missing");
        if (depth >= MAX_DEPTH)
            return Fail("values nested too deeply");
        switch (m_text[m_position]) {
        case '{':
            return ReadObject(value, depth);
        case '[':
            return ReadArray(value, depth);
        case '"':
            value.m_kind = Kind::String;
            return ReadString(value.m_text);
        case 't':
            value.m_kind = Kind::Bool;
            value.m_bool = true;
            return TakeWord("true");
        case 'f':
            value.m_kind = Kind::Bool;
            return TakeWord("false");
        case 'n':
            value.m_kind = Kind::Null;
            return TakeWord("null");
        default:
            value.m_kind = Kind::Number;
            return ReadNumber(value.m_text);
        }
    }

    bool ReadObject(CJsonValue& value, int depth)
    {
        value.m_kind = Kind::Object;
        ++m_position;
        if (Take('}'))
            return true;
        do {
            SkipBlanks();
            std::string name;
            if (m_position >= m_text.size() || m_text[m_position] != '"')
                return Fail("a member name is missing");
            if (!ReadString(name))
                return false;
            if (!Take(':'))
                return Fail("a colon is missing");
            CJsonValue member;
            if (!ReadValue(member, depth + 1))
                return false;
            value.m_members.emplace_back(std::move(name), std::move(member));
        } while (Take(','));
        return Take('}') || Fail("a closing brace is missing");
    }

    bool ReadArray(CJsonValue& value, int depth)
    {
        value.m_kind = Kind::Array;
        ++m_position;
        if (Take(']'))
            return true;
        do {
            CJsonValue item;
            if (!ReadValue(item, depth + 1))
                return false;
            value.m_items.push_back(std::move(item));
        } while (Take(','));
        return Take(']') || Fail("a closing bracket is missing");
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool ReadDigits()
    {
        const size_t start = m_position;
        while (m_position < m_text.size() && IsDigit(m_text[m_position]))
            ++m_position;
        return m_position > start || Fail("a digit is missing");
    }

    bool ReadNumber(std::string& number)
    {
        const size_t start = m_position;
        if (m_text[m_position] == '-')
            ++m_position;
        if (m_position < m_text.size() && m_text[m_position] == '0')
            ++m_position;
        else if (!ReadDigits())
            return false;
        if (m_position < m_text.size() && m_text[m_position] == '.') {
            ++m_position;
            if (!ReadDigits())
                return false;
        }
        if (m_position < m_text.size() && (m_text[m_position] == 'e' || m_text[m_position] == 'E')) {
            ++m_position;
            if (m_position < m_text.size() && (m_text[m_position] == '+' || m_text[m_position] == '-'))
                ++m_position;
            if (!ReadDigits())
                return false;
        }
        number.assign(m_text, start, m_position - start);
        return true;
    }

    bool ReadHex(unsigned& code)
    {
        if (m_text.size() - m_position < 4)
            return Fail("an escape is cut short");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_position++];
            const int digit = IsDigit(c) ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
            if (digit < 0)
                return Fail("an escape holds no hexadecimal digits");
            code = code * 16 + unsigned(digit);
        }
        return true;
    }

    static void AppendUtf8(std::string& output, unsigned code)
    {
        if (code < 0x80) {
            output += char(code);
        } else if (code < 0x800) {
            output += char(0xC0 | (code >> 6));
            output += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            output += char(0xE0 | (code >> 12));
            output += char(0x80 | ((code >> 6) & 0x3F));
            output += char(0x80 | (code & 0x3F));
        } else {
            output += char(0xF0 | (code >> 18));
            output += char(0x80 | ((code >> 12) & 0x3F));
            output += char(0x80 | ((code >> 6) & 0x3F));
            output += char(0x80 | (code & 0x3F));
        }
    }

    bool ReadEscape(std::string& output)
    {
        if (m_position >= m_text.size())
            return Fail("an escape is cut short");
        const char c = m_text[m_position++];
        static const char kPlain[] = "\"\\/bfnrt";
        static const char kMeant[] = "\"\\/\b\f\n\r\t";
        if (const char* plain = c ? strchr(kPlain, c) : nullptr) {
            output += kMeant[plain - kPlain];
            return true;
        }
        if (c != 'u')
            return Fail("an unknown escape");
        unsigned code = 0;
        if (!ReadHex(code))
            return false;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return Fail("a lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (m_text.compare(m_position, 2, "\\u") != 0)
                return Fail("a high surrogate without its low one");
            m_position += 2;
            if (!ReadHex(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return Fail("a high surrogate without its low one");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(output, code);
        return true;
    }

    bool ReadString(std::string& output)
    {
        ++m_position;
        const size_t start = m_position;
        while (m_position < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_position]);
            if (c == '"') {
                ++m_position;
                // Only well-formed UTF-8 is taken: AppendNative keeps such a text as it is.
                std::string checked;
                CUtf8Text::AppendNative(checked, output.c_str());
                if (checked != output || output.find('\0') != std::string::npos) {
                    m_position = start;
                    return Fail("a string that is not well-formed UTF-8");
                }
                return true;
            }
            if (c < 0x20)
                return Fail("a control character inside a string");
            ++m_position;
            if (c == '\\') {
                if (!ReadEscape(output))
                    return false;
            } else {
                output += char(c);
            }
        }
        return Fail("a string has no closing quote");
    }

    const std::string& m_text;
    size_t m_position = 0;
    std::string m_error;
    size_t m_errorAt = 0;
};

bool CJsonValue::Parse(const std::string& text, CJsonValue& value, std::string& error)
{
    CJsonValue parsed;
    CReader reader(text);
    if (!reader.ReadDocument(parsed, error)) {
        value = CJsonValue();
        return false;
    }
    value = std::move(parsed);
    return true;
}

void CJsonValue::AppendQuoted(std::string& output, const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string utf8;
    CUtf8Text::AppendNative(utf8, text.c_str());
    output += '"';
    for (const char c : utf8) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            output += "\\\"";
            break;
        case '\\':
            output += "\\\\";
            break;
        case '\n':
            output += "\\n";
            break;
        case '\r':
            output += "\\r";
            break;
        case '\t':
            output += "\\t";
            break;
        default:
            if (byte < 0x20) {
                output += "\\u00";
                output += kHex[byte >> 4];
                output += kHex[byte & 0xF];
            } else {
                output += c;
            }
        }
    }
    output += '"';
}

bool CJsonValue::GetInteger(int64_t& value) const
{
    if (m_kind != Kind::Number || m_text.find_first_of(".eE") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long number = strtoll(m_text.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != 0)
        return false;
    value = number;
    return true;
}

const CJsonValue* CJsonValue::Find(const char* name) const
{
    for (const auto& member : m_members) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

const std::string& CJsonValue::GetMemberString(const char* name) const
{
    static const std::string kNone;
    const CJsonValue* member = Find(name);
    return member && member->IsString() ? member->m_text : kNone;
}
