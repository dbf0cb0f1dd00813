#include "reportengine/ReportData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/LastError.h"
#include "query/RecordSet.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"

namespace {

constexpr DWORD kShareReadWrite = Platform::SHARE_READ | Platform::SHARE_WRITE;
// Table texts are at most 255 characters; dates and numbers far less.
constexpr int kFieldTextSize = 256;
constexpr int kStatusTextSize = 64;

// Cut to width characters and padded with blanks to it.
void AppendCell(std::string& line, const std::string& text, int width)
{
    const size_t room = static_cast<size_t>(width);
    line.append(text, 0, std::min(text.size(), room));
    if (text.size() < room)
        line.append(room - text.size(), ' ');
}

}  // namespace

// Evaluates formulas on the table's current record, or outside any record when there is none.
class CReportData::CContext : public CFormulaContext {
public:
    CContext(const CReportData& data, CQueueTable* table, int page)
        : m_data(data), m_table(table), m_page(page)
    {
    }

    CReportValue GetField(int field, BOOL dateOnly) override
    {
        if (!m_table || field < 0 || static_cast<size_t>(field) >= m_data.m_fields.size())
            return CReportValue();
        const char type = m_data.m_fields[field].type;
        if (type == 'D' || type == 'T') {
            SYSTEMTIME time;
            if (!m_table->GetDate(field, time))
                return CReportValue();
            return CReportValue::FromDate(time, dateOnly || type == 'D');
        }
        if (type == 'L')
            return CReportValue::FromText(m_table->GetLogical(field) ? "T" : "F");
        char text[kFieldTextSize];
        if (!m_table->GetText(field, text, sizeof text - 1))
            return CReportValue();
        if (type == 'N') {
            if (!text[0])
                return CReportValue();
            return CReportValue::FromNumber(strtoll(text, nullptr, 10));
        }
        return CReportValue::FromText(text);
    }

    CReportValue GetFormulaValue(const std::string& name, int depth) override
    {
        const CFormula* formula = m_data.FindFormula(name);
        return formula ? formula->Evaluate(*this, depth) : CReportValue();
    }

    std::string GetStatusText(int64_t code) override
    {
        if (!m_table || !m_data.m_statusSource || code < 0 || code > 0xFFFFFFFFll)
            return std::to_string(code);
        char text[kStatusTextSize] = {};
        m_data.m_statusSource->GetStatusText(*m_table, text, sizeof text, static_cast<DWORD>(code));
        return text;
    }

    int GetPageNumber() override { return m_page; }
    long GetGroupCount() override { return m_groupCount; }
    void SetGroupCount(long count) { m_groupCount = count; }
    // While the rows are read, the data table's count: an extract holds no deleted records.
    long GetRecordCount() override
    {
        return m_table ? static_cast<long>(m_table->GetRecordCount())
                       : static_cast<long>(m_data.m_rows.size());
    }

private:
    const CReportData& m_data;
    CQueueTable* m_table;
    int m_page;
    long m_groupCount = 0;
};

CReportData::CReportData(const CReportTemplate& reportTemplate) : m_template(reportTemplate) {}

CReportData::~CReportData() = default;

CReportData::CReportData(const CReportData& other)
    : m_template(other.m_template),
      m_sortFields(other.m_sortFields),
      m_tablePath(other.m_tablePath),
      m_fieldsRead(other.m_fieldsRead),
      m_fields(other.m_fields),
      m_statusSource(other.m_statusSource)
{
}

void CReportData::SetTablePath(const std::string& path)
{
    m_tablePath = path;
    m_fieldsRead = false;
    m_fields.clear();
}

BOOL CReportData::SetSortField(size_t index, const std::string& reference, bool ascending,
                               std::string& error)
{
    if (index > m_sortFields.size()) {
        error = "Sort field " + std::to_string(index) + " would leave a gap in the sort order.";
        return FALSE;
    }
    CFormula formula;
    std::string reason;
    if (reference.size() < 3 || reference.front() != '{' || reference.back() != '}' ||
        reference.find('}') != reference.size() - 1 || !formula.Parse(reference, reason)) {
        error = "The sort field " + reference + " is not a field or formula in braces.";
        return FALSE;
    }
    CSortField field{std::move(formula), ascending};
    if (index == m_sortFields.size())
        m_sortFields.push_back(std::move(field));
    else
        m_sortFields[index] = std::move(field);
    return TRUE;
}

const CFormula* CReportData::FindFormula(const std::string& name) const
{
    for (const auto& formula : m_template.GetFormulas()) {
        if (formula.first == name)
            return &formula.second;
    }
    return nullptr;
}

int CReportData::FindField(const std::string& name, BOOL& dateOnly) const
{
    dateOnly = FALSE;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name) {
            dateOnly = m_fields[i].type == 'D';
            return static_cast<int>(i);
        }
    }
    // A date field's short name finds its merged date/time field: the day is the value.
    if (name.find("DATE") != std::string::npos && name.find("TIME") == std::string::npos) {
        const std::string merged = name + "/TIME";
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name == merged) {
                dateOnly = TRUE;
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

BOOL CReportData::ReadFields(std::string& error)
{
    if (m_fieldsRead)
        return TRUE;
    if (m_tablePath.empty()) {
        error = "The report's data table has no location.";
        return FALSE;
    }
    CQueueTable table(m_tablePath.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    if (!table.Open()) {
        error = "The data table " + m_tablePath + " cannot be opened: " +
                CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    m_fields.clear();
    for (int i = 0; i < table.GetFieldCount(); ++i)
        m_fields.push_back({table.GetFieldName(i), table.GetFieldType(i)});
    m_fieldsRead = true;
    return TRUE;
}

BOOL CReportData::CheckFormula(const std::string& name, std::string& error)
{
    CFormula* formula = nullptr;
    for (auto& named : m_template.GetFormulas()) {
        if (named.first == name)
            formula = &named.second;
    }
    if (!formula) {
        error = "The report has no formula named " + name + ".";
        return FALSE;
    }
    if (!ReadFields(error))
        return FALSE;
    std::string reason;
    if (!formula->Resolve(*this, reason)) {
        error = "Formula " + name + ": " + reason + ".";
        return FALSE;
    }
    std::vector<std::string> path;
    std::vector<std::string> done;
    return CheckCycles(name, path, done, error);
}

BOOL CReportData::CheckCycles(const std::string& name, std::vector<std::string>& path,
                              std::vector<std::string>& done, std::string& error) const
{
    if (std::find(done.begin(), done.end(), name) != done.end())
        return TRUE;
    if (std::find(path.begin(), path.end(), name) != path.end()) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), name); it != path.end(); ++it)
            cycle += "@" + *it + " -> ";
        error = "Formula " + path.front() + " refers to itself: " + cycle + "@" + name + ".";
        return FALSE;
    }
    const CFormula* formula = FindFormula(name);
    if (!formula) {
        error = "The report has no formula named " + name + ".";
        return FALSE;
    }
    path.push_back(name);
    std::vector<std::string> references;
    formula->GetFormulaReferences(references);
    for (const std::string& reference : references) {
        if (!CheckCycles(reference, path, done, error))
            return FALSE;
    }
    path.pop_back();
    done.push_back(name);
    return TRUE;
}

BOOL CReportData::CheckInline(CFormula& formula, const char* where, std::string& error)
{
    std::string reason;
    if (!formula.Resolve(*this, reason)) {
        error = std::string("The ") + where + " " + formula.GetText() + ": " + reason + ".";
        return FALSE;
    }
    std::vector<std::string> references;
    formula.GetFormulaReferences(references);
    for (const std::string& reference : references) {
        std::vector<std::string> path;
        std::vector<std::string> done;
        if (!CheckCycles(reference, path, done, error))
            return FALSE;
    }
    return TRUE;
}

BOOL CReportData::Load(std::string& error)
{
    if (!ReadFields(error))
        return FALSE;
    for (const auto& named : m_template.GetFormulas()) {
        if (!CheckFormula(named.first, error))
            return FALSE;
    }
    for (CFormula& formula : m_template.GetHeader()) {
        if (!CheckInline(formula, "header line", error))
            return FALSE;
    }
    for (CFormula& formula : m_template.GetFooter()) {
        if (!CheckInline(formula, "footer line", error))
            return FALSE;
    }
    for (CFormula& formula : m_template.GetSummary()) {
        if (!CheckInline(formula, "summary line", error))
            return FALSE;
    }
    if (!CheckInline(m_template.GetGroup(), "group", error) ||
        !CheckInline(m_template.GetGroupHeading(), "group heading", error) ||
        !CheckInline(m_template.GetSelection(), "selection", error))
        return FALSE;
    for (auto& column : m_template.GetColumns()) {
        if (!CheckInline(column.value, "column", error))
            return FALSE;
    }
    for (auto& field : m_template.GetFields()) {
        if (!CheckInline(field.value, "field", error))
            return FALSE;
    }
    for (CSortField& field : m_sortFields) {
        if (!CheckInline(field.reference, "sort field", error))
            return FALSE;
    }

    CQueueTable table(m_tablePath.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    if (!table.Open()) {
        error = "The data table " + m_tablePath + " cannot be opened: " +
                CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    m_rows.clear();
    CContext context(*this, &table, 0);
    const bool counted = m_template.NeedsGroupCounts();
    std::unordered_map<std::string, long> counts;
    if (counted)
        CountGroups(table, context, counts);
    for (BOOL found = table.First(); found; found = table.Next()) {
        if (!IsSelected(context))
            continue;
        if (counted) {
            const long count = counts[m_template.GetGroup().Evaluate(context, 0).ToText()];
            if (count < m_template.GetGroupMinimum())
                continue;
            context.SetGroupCount(count);
        }
        AddRow(context);
        m_rows.back().groupCount = context.GetGroupCount();
    }
    SortRows();
    return TRUE;
}

bool CReportData::IsSelected(CContext& context) const
{
    return !m_template.HasSelection() || !m_template.GetSelection().Evaluate(context, 0).IsEmpty();
}

void CReportData::CountGroups(CQueueTable& table, CContext& context, std::unordered_map<std::string, long>& counts) const
{
    for (BOOL found = table.First(); found; found = table.Next()) {
        if (IsSelected(context))
            ++counts[m_template.GetGroup().Evaluate(context, 0).ToText()];
    }
}

void CReportData::AddRow(CContext& context)
{
    CRow row;
    row.keys.reserve(m_sortFields.size() + 1);
    if (m_template.HasGroup()) {
        const CReportValue group = m_template.GetGroup().Evaluate(context, 0);
        row.group = group.ToText();
        row.groupHeading = m_template.GetGroupHeading().Evaluate(context, 0).ToText();
        row.keys.push_back(group);
    }
    for (const CSortField& field : m_sortFields)
        row.keys.push_back(field.reference.Evaluate(context, 0));
    const auto& columns = m_template.GetColumns();
    if (!columns.empty()) {
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += ' ';
            AppendCell(line, columns[i].value.Evaluate(context, 0).ToText(), columns[i].width);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        row.texts.push_back(std::move(line));
    } else {
        for (const auto& field : m_template.GetFields())
            row.texts.push_back(field.heading ? std::string()
                                              : field.value.Evaluate(context, 0).ToText());
    }
    m_rows.push_back(std::move(row));
}

void CReportData::SortRows()
{
    const bool grouped = m_template.HasGroup();
    std::vector<bool> ascending;
    if (grouped)
        ascending.push_back(true);
    for (const CSortField& field : m_sortFields)
        ascending.push_back(field.ascending);
    if (ascending.empty())
        return;
    const bool byCount = grouped && m_template.OrdersGroupsByCount();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&ascending, byCount](const CRow& a, const CRow& b) {
        if (byCount && a.groupCount != b.groupCount)
            return a.groupCount > b.groupCount;
        for (size_t i = 0; i < ascending.size(); ++i) {
            const int order = CReportValue::Compare(a.keys[i], b.keys[i]);
            if (order != 0)
                return ascending[i] ? order < 0 : order > 0;
        }
        return false;
    });
}

std::string CReportData::EvaluateOutsideRecords(const CFormula& formula, int pageNumber) const
{
    CContext context(*this, nullptr, pageNumber);
    return formula.Evaluate(context, 0).ToText();
}

std::string CReportData::EvaluateNamed(const std::string& name) const
{
    const CFormula* formula = FindFormula(name);
    return formula ? EvaluateOutsideRecords(*formula, 1) : std::string();
}
