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
// (after the template's selection). Nothing reads a file, the environment or starts a program.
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
    // The value of the named formula; depth counts the formulas being evaluated around it.
    virtual CReportValue GetFormulaValue(const std::string& name, int depth) = 0;
    // The status text of the current record with this status code.
    virtual std::string GetStatusText(int64_t code) = 0;
    virtual int GetPageNumber() = 0;
    virtual long GetRecordCount() = 0;
    // The records of the current record's group; 0 outside a group.
    virtual long GetGroupCount() { return 0; }
};

// What resolving references asks: the data table's name and fields and the formula names.
class CFormulaResolver {
public:
    virtual ~CFormulaResolver() = default;
    virtual const std::string& GetTableName() const = 0;
    // The field's index or -1; dateOnly is set for a short name that finds a merged field.
    virtual int FindField(const std::string& name, BOOL& dateOnly) const = 0;
    virtual bool HasFormula(const std::string& name) const = 0;
};

class CFormula {
public:
    CFormula();
    ~CFormula();
    CFormula(const CFormula& other);
    CFormula& operator=(const CFormula& other);

    // Parses text; FALSE with error saying what is wrong and where. An empty text is a valid
    // formula giving nothing.
    BOOL Parse(const std::string& text, std::string& error);
    const std::string& GetText() const { return m_text; }

    // Resolves every field reference and checks that every formula it names exists; FALSE with
    // error naming the first that does not.
    BOOL Resolve(const CFormulaResolver& resolver, std::string& error);
    // Whether it calls GroupCount() itself (not through the formulas it refers to).
    BOOL UsesGroupCount() const;
    // The names of the formulas it refers to, in order of appearance.
    void GetFormulaReferences(std::vector<std::string>& names) const;

    CReportValue Evaluate(CFormulaContext& context, int depth) const;

    struct CNode;

private:
    std::string m_text;
    std::unique_ptr<CNode> m_root;
};
