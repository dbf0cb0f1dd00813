/*
 * Splits a criterion string into name, operator and value, and joins them again in GetText. The
 * constructor is the one place that derives the answer from the value; afterwards the two change
 * separately. PARSE_ORDER and GetOperatorText list the same operator texts and must be changed
 * together, or GetText no longer gives back the string that was parsed.
 */
#include "query/Criterion.h"

#include <string_view>

namespace {

// The two-character texts must be tried before the single characters they contain: with "=" first,
// "A<=5" would split into name "A<" and value "5".
struct COperatorKind {
    std::string_view text;
    int code;
};

// The order in which the kinds are tried; it decides how a value holding operator characters
// is split.
constexpr COperatorKind PARSE_ORDER[] = {
    {"<=", CCriterion::OPERATOR_LESS_OR_EQUAL},
    {">=", CCriterion::OPERATOR_GREATER_OR_EQUAL},
    {"=", CCriterion::OPERATOR_EQUAL},
    {"<", CCriterion::OPERATOR_LESS},
    {">", CCriterion::OPERATOR_GREATER},
    {"-?", CCriterion::OPERATOR_NOT_CONTAINS},
    {"?", CCriterion::OPERATOR_CONTAINS},
};

const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

CCriterion::CCriterion(const char* text)
{
    std::string_view criterion(TextOrEmpty(text));
    for (const COperatorKind& kind : PARSE_ORDER) {
        // A match at the first character would leave no name, so the search starts after it.
        size_t position = criterion.find(kind.text, 1);
        if (position != std::string_view::npos) {
            m_name = criterion.substr(0, position);
            m_operator = kind.code;
            // An operator at the very end gives an empty value, since substr accepts a start equal
            // to the length.
            m_value = criterion.substr(position + kind.text.size());
            // IsPrompted looks at m_value, so the value must be set before this line.
            m_answer = IsPrompted() ? std::string() : m_value;
            return;
        }
    }
    // "=5" also ends here, as its only operator is the first character. The operator text is then
    // empty, so GetText still returns the whole string.
    m_name = criterion;
    m_operator = OPERATOR_NONE;
}

BOOL CCriterion::IsPrompted() const
{
    return m_value.find('%') != std::string::npos;
}

void CCriterion::SetValue(const char* value)
{
    m_value = TextOrEmpty(value);
}

void CCriterion::SetAnswer(const char* answer)
{
    m_answer = TextOrEmpty(answer);
}

std::string CCriterion::GetText() const
{
    return m_name + GetOperatorText(m_operator) + m_value;
}

const char* CCriterion::GetOperatorText(int code)
{
    switch (code) {
    case OPERATOR_EQUAL:
        return "=";
    case OPERATOR_LESS:
        return "<";
    case OPERATOR_LESS_OR_EQUAL:
        return "<=";
    case OPERATOR_GREATER:
        return ">";
    case OPERATOR_GREATER_OR_EQUAL:
        return ">=";
    case OPERATOR_CONTAINS:
        return "?";
    case OPERATOR_NOT_CONTAINS:
        return "-?";
    default:
        return "";
    }
}
