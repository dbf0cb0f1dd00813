// A JSON value read from text (RFC 8259), for the program's own line-per-record files: objects,
// arrays, strings (UTF-8, escapes and surrogate pairs decoded), numbers, true, false and null.
// The reader is strict: anything but one whole value with blanks around it is refused, nesting
// deeper than MAX_DEPTH is refused rather than followed, and a string must be well-formed UTF-8.
// Writing is one helper that quotes a text, since the writers build their few fields themselves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CJsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    static constexpr int MAX_DEPTH = 32;

    // FALSE with error saying what is wrong and at which byte; value is then left null.
    static bool Parse(const std::string& text, CJsonValue& value, std::string& error);
    // Appends text (UTF-8; a byte that is not part of a well-formed sequence is taken as cp1252,
    // so the output is always valid JSON) as a quoted JSON string.
    static void AppendQuoted(std::string& output, const std::string& text);

    Kind GetKind() const { return m_kind; }
    bool IsString() const { return m_kind == Kind::String; }
    bool IsNumber() const { return m_kind == Kind::Number; }
    // The text of a string; "" for any other kind.
    const std::string& GetString() const { return m_text; }
    // A number that is a whole number within 64 bits (as written, without fraction or
    // exponent); FALSE for anything else.
    bool GetInteger(int64_t& value) const;
    bool GetBool() const { return m_kind == Kind::Bool && m_bool; }
    // The items of an array; none for any other kind.
    const std::vector<CJsonValue>& GetItems() const { return m_items; }
    // The member of an object named name (the first when it is named twice), or null.
    const CJsonValue* Find(const char* name) const;
    // The string member name, or "" when it is missing or no string.
    const std::string& GetMemberString(const char* name) const;

private:
    class CReader;

    Kind m_kind = Kind::Null;
    bool m_bool = false;
    std::string m_text;  // a string's text, or a number as written
    std::vector<CJsonValue> m_items;
    std::vector<std::pair<std::string, CJsonValue>> m_members;
};
