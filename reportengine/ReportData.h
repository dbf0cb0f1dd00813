// The data of one report: the job's template with its formulas, the sort fields, the data
// table's fields and, once loaded, one row per record of the data table in report order, each
// holding what the layout prints of it. Memory grows with the records, never with the pages.
//
// Each formula is checked once (until a formula or the table changes), without recursion, and
// evaluated at most once a record: the cost of a report is linear in its template's size and
// its records. What a template's formulas could give is bounded before a record is read: how
// deeply they nest, the longest text each can give and what one record's values give together.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Types.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportTemplate.h"

class CQueueTable;
class CRecordSetDocument;

class CReportData : public CFormulaResolver {
public:
    // The most text one record's formulas and lines can give together: the values of a record
    // are kept while its row is made.
    static constexpr size_t kMaximumRecordText = 1024 * 1024;

    struct CRow {
        std::vector<CReportValue> keys;  // the group value, then the sort fields
        std::string group;               // the group value's text
        long groupCount = 0;             // the records of its group, when they were counted
        std::string groupHeading;
        std::vector<std::string> texts;  // the detail line, or one text per field
    };

    explicit CReportData(const CReportTemplate& reportTemplate);
    ~CReportData() override;
    CReportData(const CReportData& other);
    CReportData& operator=(const CReportData&) = delete;

    const CReportTemplate& GetTemplate() const { return m_template; }
    // Replaces the named formula's text (UTF-8; any other byte read as cp1252). FALSE with error
    // when there is no such formula or the text does not parse; the formula keeps its text.
    BOOL SetFormula(const std::string& name, const std::string& text, std::string& error);

    // The data table's file; its fields are read at the next check or load.
    void SetTablePath(const std::string& path);
    const std::string& GetTablePath() const { return m_tablePath; }
    // Sort field index (at most one past the last) as a field or formula reference in braces;
    // ascending, or descending.
    BOOL SetSortField(size_t index, const std::string& reference, bool ascending,
                      std::string& error);
    // Where status texts come from (not owned; null: the code in decimal).
    void SetStatusSource(CRecordSetDocument* source) { m_statusSource = source; }

    // The named formula and every formula it leads to resolve, none leads back to itself, and
    // none nests deeper than CFormula::kMaximumNesting or gives more than CFormula::kMaximumText.
    BOOL CheckFormula(const std::string& name, std::string& error);
    // Checks everything the report evaluates, then reads the data table into rows: the records
    // that the selection lets through, of the groups that hold enough of them.
    BOOL Load(std::string& error);

    const std::vector<CRow>& GetRows() const { return m_rows; }
    // Lines evaluated outside any record, on one page (header, footer or summary lines).
    std::vector<std::string> EvaluateOutsideRecords(const std::vector<CFormula>& lines,
                                                    int pageNumber) const;
    // The text of a named formula outside any record; "" when there is none.
    std::string EvaluateNamed(const std::string& name) const;

    const std::string& GetTableName() const override { return m_template.GetTableName(); }
    int FindField(const std::string& name, BOOL& dateOnly) const override;
    int FindFormula(const std::string& name) const override { return m_template.FindFormula(name); }
    size_t GetFieldTextBound(int field) const override;
    CFormulaBound GetFormulaBound(int formula) const override { return m_checks[formula].bound; }

private:
    struct CFieldInfo {
        std::string name;
        char type;
        int length;
    };
    struct CCheck {
        enum class State { Unchecked, Checking, Checked, Failed };
        State state = State::Unchecked;
        CFormulaBound bound;
        // A failure: the cycle it leads into ("@A -> @B -> @A"), or the whole error text.
        std::string cycle;
        std::string error;
    };
    struct CSortField {
        CFormula reference;
        bool ascending;
    };
    class CContext;

    BOOL ReadFields(std::string& error);
    void ForgetChecks();
    // Checks the formula of index and, without recursion, every formula it leads to; a
    // failure names the formula asked for where it is a cycle.
    BOOL CheckNamed(size_t index, const std::string& asked, std::string& error);
    // One formula on the path of a check: the formulas it refers to, and the next of them.
    struct CCheckStep {
        size_t formula;
        std::vector<std::string> references;
        size_t next;
    };
    // Resolves the formula of index and puts it on the path being checked; false when it does
    // not resolve (its check then holds the error).
    bool StartCheck(size_t index, std::vector<CCheckStep>& path);
    // The failure of a measured formula (described as it is named in messages), or "".
    static std::string CheckBound(const CFormulaBound& bound, const std::string& described);
    static std::string FailureText(const CCheck& check, const std::string& asked);
    // An unnamed formula of the template or a sort field; total adds up the longest texts.
    BOOL CheckInline(CFormula& formula, const char* where, size_t& total, std::string& error);
    void AddRow(CContext& context);
    bool IsSelected(CContext& context) const;
    // The selected records of each group value, read in a pass of their own.
    void CountGroups(CQueueTable& table, CContext& context, std::unordered_map<std::string, long>& counts) const;
    void SortRows();

    CReportTemplate m_template;
    std::vector<CSortField> m_sortFields;
    std::string m_tablePath;
    bool m_fieldsRead = false;
    std::vector<CFieldInfo> m_fields;
    std::vector<CCheck> m_checks;  // one for each named formula
    CRecordSetDocument* m_statusSource = nullptr;
    std::vector<CRow> m_rows;
};
