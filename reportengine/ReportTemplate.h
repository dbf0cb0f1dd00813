// A report template (.rpt): a text file of one statement a line, read into its parts. It names
// no paths, includes or images.
//
//   # a comment                       blank lines and comments are skipped
//   table send                        the data table's name (once, before everything else)
//   page 60                           lines on a page (20 to 200; 60 when not given)
//   formula Title = "Daily faxes"     a named formula, which the program may replace
//   header {@Title}                   a line at the top of every page
//   select {@Failed}                  only the records for which this gives a text are reported
//   group {@GroupItem}                records are grouped by this value, in its order
//   grouphead "By " + {@GroupByName}  the heading line of each group (GroupCount() counts it)
//   groupmin 2                        only the groups of at least this many records (1 to 1000000)
//   grouporder count                  the groups with the most records first (value: by value)
//   column 20 "Fax Number" {PRI_DEST} a detail column: width in characters, caption, value
//   heading "Overview"                a heading line in each record's block of fields
//   field "Status :" {@StatusFormat}  a labelled line in each record's block of fields
//   record page                       each record's block of fields starts a new page
//   footer "Page " + PageNumber()     a line at the bottom of every page
//   summary RecordCount() + " faxes"  a line after the last record
//
// A template has detail columns or a block of fields, not both; the columns fit a page's width.
// The file is UTF-8 text; a byte that is no part of UTF-8 is read as cp1252.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "reportengine/Formula.h"

class CReportTemplate {
public:
    struct CColumn {
        int width = 0;
        std::string caption;
        CFormula value;
    };
    struct CField {
        bool heading = false;  // a heading line: the label alone
        std::string label;
        CFormula value;
    };

    static constexpr int kDefaultLines = 60;
    // Characters of the widest line of detail columns a page holds: a landscape page still
    // shows them legibly.
    static constexpr int kMaximumWidth = 250;
    // Templates are small; a longer file is not one.
    static constexpr unsigned kMaximumFileSize = 1u << 20;

    // FALSE with error naming the line and what is wrong with it.
    BOOL Read(const std::string& text, std::string& error);
    // Reads the file (open existing, read access, read and write sharing). FALSE with error.
    BOOL ReadFile(const char* path, std::string& error);

    const std::string& GetTableName() const { return m_table; }
    int GetLinesPerPage() const { return m_lines; }
    // The named formulas in template order.
    std::vector<std::pair<std::string, CFormula>>& GetFormulas() { return m_formulas; }
    const std::vector<std::pair<std::string, CFormula>>& GetFormulas() const { return m_formulas; }
    // The index of the named formula, or -1.
    int FindFormula(const std::string& name) const;
    std::vector<CFormula>& GetHeader() { return m_header; }
    const std::vector<CFormula>& GetHeader() const { return m_header; }
    bool HasSelection() const { return m_hasSelection; }
    CFormula& GetSelection() { return m_selection; }
    const CFormula& GetSelection() const { return m_selection; }
    bool HasGroup() const { return m_hasGroup; }
    int GetGroupMinimum() const { return m_groupMinimum; }
    bool OrdersGroupsByCount() const { return m_groupsByCount; }
    // Whether the records of each group must be counted before the rows are made: a group
    // minimum, an order by count, or a formula that calls GroupCount().
    bool NeedsGroupCounts() const;
    CFormula& GetGroup() { return m_group; }
    const CFormula& GetGroup() const { return m_group; }
    CFormula& GetGroupHeading() { return m_groupHeading; }
    const CFormula& GetGroupHeading() const { return m_groupHeading; }
    // Characters of the line of detail columns, one blank between them.
    int GetColumnsWidth() const { return m_width; }
    std::vector<CColumn>& GetColumns() { return m_columns; }
    const std::vector<CColumn>& GetColumns() const { return m_columns; }
    std::vector<CField>& GetFields() { return m_fields; }
    const std::vector<CField>& GetFields() const { return m_fields; }
    bool GetRecordPerPage() const { return m_recordPerPage; }
    std::vector<CFormula>& GetFooter() { return m_footer; }
    const std::vector<CFormula>& GetFooter() const { return m_footer; }
    std::vector<CFormula>& GetSummary() { return m_summary; }
    const std::vector<CFormula>& GetSummary() const { return m_summary; }

private:
    BOOL ReadLine(const std::string& keyword, const std::string& rest, int number,
                  std::string& error);
    BOOL ReadFormulaLine(const std::string& rest, int number, std::string& error);
    BOOL ReadColumnLine(const std::string& rest, int number, std::string& error);
    BOOL ReadFieldLine(const std::string& rest, bool heading, int number, std::string& error);
    BOOL ReadGroupLine(const std::string& keyword, const std::string& rest, std::string& error);

    std::string m_table;
    int m_lines = kDefaultLines;
    bool m_linesGiven = false;
    std::vector<std::pair<std::string, CFormula>> m_formulas;
    std::unordered_map<std::string, size_t> m_formulaIndex;
    int m_width = 0;  // characters of the detail line
    std::vector<CFormula> m_header;
    bool m_hasSelection = false;
    CFormula m_selection;
    bool m_hasGroup = false;
    int m_groupMinimum = 1;
    bool m_groupMinimumGiven = false;
    bool m_groupsByCount = false;
    bool m_groupOrderGiven = false;
    CFormula m_group;
    CFormula m_groupHeading;
    std::vector<CColumn> m_columns;
    std::vector<CField> m_fields;
    bool m_recordPerPage = false;
    std::vector<CFormula> m_footer;
    std::vector<CFormula> m_summary;
};
