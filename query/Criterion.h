// One filter criterion: field name, operator code, value and answer.
//
// In a query file a criterion is one string, the name, the operator text and the value written
// together ("SUB_DATE>=19980213", "SUBJECT?invoice"). The value may be a prompt marker (it
// contains "%"); the answer is what record evaluation compares with: the value itself, or empty
// for a marker until the user supplies one.
#pragma once

#include <string>

#include "platform/Types.h"

class CCriterion {
public:
    // Operator codes; their texts in the file are "=", "<", "<=", ">", ">=", "?", none, "-?".
    enum : int {
        OPERATOR_EQUAL = 0,
        OPERATOR_LESS = 1,
        OPERATOR_LESS_OR_EQUAL = 2,
        OPERATOR_GREATER = 3,
        OPERATOR_GREATER_OR_EQUAL = 4,
        OPERATOR_CONTAINS = 5,
        OPERATOR_NONE = 6,
        OPERATOR_NOT_CONTAINS = 7,
    };

    // Parses a criterion string. The operator kinds are tried in the order "<=", ">=", "=",
    // "<", ">", "-?", "?", each searched anywhere after the first character; the first kind
    // found splits the string, so "SUBJECT?a=b" gives name "SUBJECT?a", "=", value "b". A
    // string without an operator is all name, with OPERATOR_NONE and an empty value. Null
    // counts as empty.
    explicit CCriterion(const char* text);

    const char* GetName() const { return m_name.c_str(); }
    int GetOperator() const { return m_operator; }
    const char* GetValue() const { return m_value.c_str(); }
    const char* GetAnswer() const { return m_answer.c_str(); }
    // Whether the value is a prompt marker (contains "%").
    BOOL IsPrompted() const;

    void SetOperator(int code) { m_operator = code; }
    // Null counts as empty. Neither setter touches the other text.
    void SetValue(const char* value);
    void SetAnswer(const char* answer);

    // The string as it stands in the file: name, operator text, value.
    std::string GetText() const;

    // "=", "<", "<=", ">", ">=", "?", "" (OPERATOR_NONE), "-?"; "" for a code outside 0-7.
    static const char* GetOperatorText(int code);

private:
    std::string m_name;
    int m_operator = OPERATOR_NONE;
    std::string m_value;
    std::string m_answer;
};
