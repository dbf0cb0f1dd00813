// A report formula: the text of a small expression language, parsed into a tree.
//
//   "text"            a text; a quote inside is doubled ("say ""hi""")
//   42                a whole number
//   {SUB_DATE}        a field of the data table; a name ending in DATE also finds the merged
//   {send.USER_ID}    date/time field (its day only); the table, when named, must be the data table
//   {SUB_DATE/TIME}   a merged date/time field: the date with its time
//   {@GroupItem}      the value of another formula of the report
//   a + b             the texts of a and b joined
//   Name(a, ...)      a function (below); names without regard to case
//
// Functions: StatusText(code) the status text the record list shows; Date(x) and DateTime(x)
// the locale's texts; Currency(x) hundredths as a currency amount; SignalQuality(q, speed),
// SignalStrength(x), SignalNoise(x) the words of the property sheets; IfEmpty(x, fallback);
// Unit(x, suffix) x followed by suffix, nothing when x is empty; Choose(x, key, value, ...,
// default); PageNumber(); RecordCount(); GroupCount() the records of the current record's group
// (after the template's selection); Contact(number) the name the user's address book gives a fax
// number ("" when it has none). Nothing reads a file, the environment or starts a program.
// Texts are UTF-8: the template's, the data table's (cp1252, converted where it is read) and the
// locale's alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "reportengine/ReportValue.h"

class CFormula;

// What evaluation reads: the current record, the other formulas and the page being laid out.
class CFormulaContext {
public:
    virtual ~CFormulaContext() = default;
    // Field index as resolved; dateOnly for a date reached by its short name. No current
    // record gives nothing.
    virtual CReportValue GetField(int field, BOOL dateOnly) = 0;
    // The value of the formula of this index, as the resolver gave it.
    virtual CReportValue GetFormulaValue(int formula) = 0;
    // The status text of the current record with this status code: at most kStatusTextBound
    // bytes.
    static constexpr size_t kStatusTextBound = 192;
    virtual std::string GetStatusText(int64_t code) = 0;
    // The address book's name of a fax number: at most kContactTextBound bytes.
    static constexpr size_t kContactTextBound = 320;
    virtual std::string GetContact(const std::string& number)
    {
        (void)number;
        return std::string();
    }
    virtual int GetPageNumber() = 0;
    virtual long GetRecordCount() = 0;
    // The records of the current record's group; 0 outside a group.
    virtual long GetGroupCount() { return 0; }
};

// The most that evaluating a formula can take: the bytes of the longest text it can give, and
// how deeply it nests, each function call and each reference to another formula one level.
struct CFormulaBound {
    size_t text = 0;
    int depth = 0;
};

// What resolving references asks: the data table's name and fields and the other formulas.
class CFormulaResolver {
public:
    virtual ~CFormulaResolver() = default;
    virtual const std::string& GetTableName() const = 0;
    // The field's index or -1; dateOnly is set for a short name that finds a merged field.
    virtual int FindField(const std::string& name, BOOL& dateOnly) const = 0;
    // The formula's index or -1.
    virtual int FindFormula(const std::string& name) const = 0;
    // The bytes of the longest text a value of the field gives.
    virtual size_t GetFieldTextBound(int field) const = 0;
    // The bound of a formula that has been checked.
    virtual CFormulaBound GetFormulaBound(int formula) const = 0;
};

class CFormula {
public:
    // Deeper nesting is an error when a formula is read and when it is checked, so that
    // evaluation never goes deeper.
    static constexpr int kMaximumNesting = 64;
    // The longest text a formula may give: a page line shows far less.
    static constexpr size_t kMaximumText = 64 * 1024;

    CFormula();
    ~CFormula();
    CFormula(const CFormula& other);
    CFormula& operator=(const CFormula& other);

    // Parses text; FALSE with error saying what is wrong and where. An empty text is a valid
    // formula giving nothing. Calls nested deeper than kMaximumNesting are an error.
    BOOL Parse(const std::string& text, std::string& error);
    const std::string& GetText() const { return m_text; }
    // The template line the formula was read from; 0 when it was not read from one.
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }

    // Resolves every field and formula reference; FALSE with error naming the first that does
    // not exist.
    BOOL Resolve(const CFormulaResolver& resolver, std::string& error);
    // Whether it calls GroupCount() itself (not through the formulas it refers to).
    BOOL UsesGroupCount() const;
    // The names of the formulas it refers to, in order of appearance.
    void GetFormulaReferences(std::vector<std::string>& names) const;
    // Once resolved and the formulas it refers to are checked: its bound. Texts longer than
    // kMaximumText count as kMaximumText + 1.
    CFormulaBound Measure(const CFormulaResolver& resolver) const;

    // A resolved formula whose references hold no cycle.
    CReportValue Evaluate(CFormulaContext& context) const;

    struct CNode;

private:
    std::string m_text;
    int m_line = 0;
    std::unique_ptr<CNode> m_root;
};
