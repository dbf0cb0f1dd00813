// The data of one report: the job's template with its formulas, the sort fields, the data
// table's fields and, once loaded, one row per record of the data table in report order, each
// holding what the layout prints of it. Memory grows with the records, never with the pages.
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

    CReportTemplate& GetTemplate() { return m_template; }
    const CReportTemplate& GetTemplate() const { return m_template; }

    // The data table's file; its fields are read at the next check or load.
    void SetTablePath(const std::string& path);
    const std::string& GetTablePath() const { return m_tablePath; }
    // Sort field index (at most one past the last) as a field or formula reference in braces;
    // ascending, or descending.
    BOOL SetSortField(size_t index, const std::string& reference, bool ascending,
                      std::string& error);
    // Where status texts come from (not owned; null: the code in decimal).
    void SetStatusSource(CRecordSetDocument* source) { m_statusSource = source; }

    // The named formula parses, its references resolve and none of them leads back to it.
    BOOL CheckFormula(const std::string& name, std::string& error);
    // Checks everything the report evaluates, then reads the data table into rows: the records
    // that the selection lets through, of the groups that hold enough of them.
    BOOL Load(std::string& error);

    const std::vector<CRow>& GetRows() const { return m_rows; }
    // A formula evaluated outside any record (header, footer, summary lines).
    std::string EvaluateOutsideRecords(const CFormula& formula, int pageNumber) const;
    // The text of a named formula outside any record; "" when there is none.
    std::string EvaluateNamed(const std::string& name) const;

    const CFormula* FindFormula(const std::string& name) const;

    const std::string& GetTableName() const override { return m_template.GetTableName(); }
    int FindField(const std::string& name, BOOL& dateOnly) const override;
    bool HasFormula(const std::string& name) const override { return FindFormula(name) != nullptr; }

private:
    struct CFieldInfo {
        std::string name;
        char type;
    };
    struct CSortField {
        CFormula reference;
        bool ascending;
    };
    class CContext;

    BOOL ReadFields(std::string& error);
    BOOL CheckInline(CFormula& formula, const char* where, std::string& error);
    BOOL CheckCycles(const std::string& name, std::vector<std::string>& path,
                     std::vector<std::string>& done, std::string& error) const;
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
    CRecordSetDocument* m_statusSource = nullptr;
    std::vector<CRow> m_rows;
};
