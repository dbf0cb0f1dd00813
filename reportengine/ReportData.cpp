/*
 * Turns the records of a data table into sorted rows of text by evaluating a report template's
 * formulas. A load first reads the table's fields, then resolves the formulas against them and
 * bounds their depth and text, and only then reads records: those that pass the selection and the
 * group minimum become rows, sorted at the end. Checks are kept by formula index and forgotten
 * when the table or a formula changes. Values come through an evaluation context that stands on
 * one record, or on none for text outside the rows, and that must be told of each new record.
 */
#include "reportengine/ReportData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/LastError.h"
#include "query/RecordSet.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/Utf8Text.h"

namespace {

constexpr DWORD kShareReadWrite = Platform::SHARE_READ | Platform::SHARE_WRITE;
// Table texts are at most 255 characters; dates and numbers far less.
constexpr int kFieldTextSize = 256;
constexpr int kStatusTextSize = 64;
// The buffer holds 63 characters and its end; each cp1252 byte takes at most three bytes of UTF-8,
// so a status text is at most 189 bytes.
static_assert(3 * (kStatusTextSize - 1) <= CFormulaContext::kStatusTextBound);
// A contact's name is cut to this many characters, of at most four bytes each.
constexpr size_t kContactCharacters = 80;
static_assert(4 * kContactCharacters <= CFormulaContext::kContactTextBound);

// The report's texts are UTF-8; the table's are cp1252.
std::string FromTableText(const char* text)
{
    std::string utf8;
    CUtf8Text::AppendAnsi(utf8, text);
    return utf8;
}

// Cut to width characters and padded with blanks to it.
void AppendCell(std::string& line, const std::string& text, int width)
{
    // Width counts characters, not bytes, so that accented text keeps the columns in line: "é" in
    // a cell of 3 is two bytes and still gets two blanks.
    const size_t room = static_cast<size_t>(width);
    const size_t characters = CUtf8Text::CountCharacters(text);
    line.append(text, 0, CUtf8Text::PrefixLength(text, room));
    if (characters < room)
        line.append(room - characters, ' ');
}

}  // namespace

// Evaluates formulas on the table's current record, or outside any record when there is none.
// Each formula is evaluated once for a record, or for a page outside records: its value is
// kept until the next record.
class CReportData::CContext : public CFormulaContext {
public:
    CContext(const CReportData& data, CQueueTable* table, int page)
        : m_data(data), m_table(table), m_page(page)
    {
    }

    // The values of the record before are not used again.
    void NextRecord() { ++m_stamp; }

    CReportValue GetField(int field, BOOL dateOnly) override
    {
        // Outside records, and for an index that is no field, the value is empty rather than an
        // error, so a footer or heading can still be evaluated.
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
            // A blank number stays empty; strtoll would make it 0, which a report could not tell
            // from a real zero.
            if (!text[0])
                return CReportValue();
            return CReportValue::FromNumber(strtoll(text, nullptr, 10));
        }
        return CReportValue::FromText(FromTableText(text));
    }

    CReportValue GetFormulaValue(int formula) override
    {
        const auto& formulas = m_data.m_template.GetFormulas();
        // The cache is made at the first use. Stamps start at 0 and m_stamp at 1, so no value
        // counts as current before it has been evaluated.
        if (m_stamps.empty()) {
            m_stamps.assign(formulas.size(), 0);
            m_values.resize(formulas.size());
        }
        if (m_stamps[formula] != m_stamp) {
            // A formula that refers to another comes back into this method from Evaluate. The
            // stamp is set only afterwards, so it does not stop a cycle: that is what CheckNamed
            // is for. Neither vector changes size on the way.
            m_values[formula] = formulas[formula].second.Evaluate(*this);
            m_stamps[formula] = m_stamp;
        }
        return m_values[formula];
    }

    std::string GetStatusText(int64_t code) override
    {
        // A code that no DWORD can hold, such as -1 or 4294967296, is shown as its number, and so
        // is every code when there is no record or no source of status texts.
        if (!m_table || !m_data.m_statusSource || code < 0 || code > 0xFFFFFFFFll)
            return std::to_string(code);
        char text[kStatusTextSize] = {};
        m_data.m_statusSource->GetStatusText(*m_table, text, sizeof text, static_cast<DWORD>(code));
        return FromTableText(text);
    }

    std::string GetContact(const std::string& number) override
    {
        if (!m_data.m_statusSource)
            return std::string();
        // Numbers are digits and signs, the same in UTF-8 and cp1252.
        const std::string name = m_data.m_statusSource->GetContactName(number.c_str());
        return name.substr(0, CUtf8Text::PrefixLength(name, kContactCharacters));
    }

    int GetPageNumber() override { return m_page; }
    long GetGroupCount() override { return m_groupCount; }
    void SetGroupCount(long count) { m_groupCount = count; }
    // While the rows are read, the data table's count: an extract holds no deleted records.
    long GetRecordCount() override
    {
        // After a load the rows are the records that passed the selection and the group minimum,
        // so outside records this can be less than the table's count.
        return m_table ? static_cast<long>(m_table->GetRecordCount())
                       : static_cast<long>(m_data.m_rows.size());
    }

private:
    const CReportData& m_data;
    CQueueTable* m_table;
    int m_page;
    long m_groupCount = 0;
    // The formulas' values, each for the record of its stamp.
    std::vector<CReportValue> m_values;
    std::vector<uint64_t> m_stamps;
    // Raising the stamp makes all kept values stale at once, without clearing them.
    uint64_t m_stamp = 1;
};

CReportData::CReportData(const CReportTemplate& reportTemplate)
    : m_template(reportTemplate), m_checks(reportTemplate.GetFormulas().size())
{
}

CReportData::~CReportData() = default;

// The rows are not taken over: a copy has none until its own Load. The checks stay valid because
// the template, the fields and the formula indexes they rest on are copied with them.
CReportData::CReportData(const CReportData& other)
    : m_template(other.m_template),
      m_sortFields(other.m_sortFields),
      m_tablePath(other.m_tablePath),
      m_fieldsRead(other.m_fieldsRead),
      m_fields(other.m_fields),
      m_checks(other.m_checks),
      m_statusSource(other.m_statusSource)
{
}

// Checks rest on the names, types and lengths of the fields, so they go together with the fields;
// the next check or load reads the new table.
void CReportData::SetTablePath(const std::string& path)
{
    m_tablePath = path;
    m_fieldsRead = false;
    m_fields.clear();
    ForgetChecks();
}

void CReportData::ForgetChecks()
{
    // All checks go, not just one formula's: the bounds and failures of the formulas that refer to
    // a changed one depend on it too.
    m_checks.assign(m_template.GetFormulas().size(), CCheck());
}

BOOL CReportData::SetFormula(const std::string& name, const std::string& text, std::string& error)
{
    const int index = m_template.FindFormula(name);
    if (index < 0) {
        error = "The report has no formula named " + name + ".";
        return FALSE;
    }
    std::string utf8;
    CUtf8Text::AppendNative(utf8, text.c_str());
    CFormula& formula = m_template.GetFormulas()[index].second;
    std::string reason;
    if (!formula.Parse(utf8, reason)) {
        error = "Formula " + name + ": " + reason + ".";
        return FALSE;
    }
    ForgetChecks();
    return TRUE;
}

BOOL CReportData::SetSortField(size_t index, const std::string& reference, bool ascending,
                               std::string& error)
{
    // With two sort fields, index 0 or 1 replaces one, 2 appends, and 3 is refused.
    if (index > m_sortFields.size()) {
        error = "Sort field " + std::to_string(index) + " would leave a gap in the sort order.";
        return FALSE;
    }
    CFormula formula;
    std::string reason;
    // The text must be one reference and nothing else: "{}" is too short, and in "{A}{B}" the
    // first closing brace is not the last character. Whether the field or formula exists is found
    // out only by Load, which has the table's fields.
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

// An exact name comes first, and only a 'D' field then counts as a bare date. Otherwise "CALLDATE"
// finds "CALLDATE/TIME" with dateOnly set, so that GetField drops the time; a name that already
// contains "TIME" gets no second search. Gives -1 when nothing matches.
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

// The most bytes that GetField can give for this field, so the two must be changed together. A
// logical field gives "T" or "F", hence 1; a text field of length 100 gives 300, and a longer one
// than the read buffer no more than 768.
size_t CReportData::GetFieldTextBound(int field) const
{
    switch (m_fields[field].type) {
    case 'D':
    case 'T':
        return CReportValue::kDateTextBound;
    case 'L':
        return 1;
    case 'N':
        return CReportValue::kNumberTextBound;
    default:
        // A cp1252 byte is at most three bytes of UTF-8.
        return 3 * static_cast<size_t>(std::min(m_fields[field].length, kFieldTextSize));
    }
}

BOOL CReportData::ReadFields(std::string& error)
{
    // The fields are read once for each table path; SetTablePath clears the flag.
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
        m_fields.push_back(
            {table.GetFieldName(i), table.GetFieldType(i), table.GetFieldInfo(i)->length});
    m_fieldsRead = true;
    return TRUE;
}

BOOL CReportData::CheckFormula(const std::string& name, std::string& error)
{
    const int index = m_template.FindFormula(name);
    if (index < 0) {
        error = "The report has no formula named " + name + ".";
        return FALSE;
    }
    // The fields must be there first, since resolving looks up the names in them.
    if (!ReadFields(error))
        return FALSE;
    return CheckNamed(static_cast<size_t>(index), name, error);
}

// A cycle is kept without the name of the formula asked for, because the same failure is stored
// for each formula that leads to it; the name is put in here. Other failures already carry their
// whole text.
std::string CReportData::FailureText(const CCheck& check, const std::string& asked)
{
    if (check.cycle.empty())
        return check.error;
    return "Formula " + asked + " refers to itself: " + check.cycle + ".";
}

// An empty result means that the bound is within both limits. Depth is tested first, so it is the
// one reported when both are exceeded.
std::string CReportData::CheckBound(const CFormulaBound& bound, const std::string& described)
{
    if (bound.depth > CFormula::kMaximumNesting)
        return described + " nests calls and formulas more than " +
               std::to_string(CFormula::kMaximumNesting) + " levels deep.";
    if (bound.text > CFormula::kMaximumText)
        return described + " can give a text of more than " +
               std::to_string(CFormula::kMaximumText) + " bytes.";
    return std::string();
}

// On success the formula is marked Checking and becomes the last step of path; that mark is how
// CheckNamed recognizes a cycle. On failure path is unchanged and the reason is in the formula's
// check.
bool CReportData::StartCheck(size_t index, std::vector<CCheckStep>& path)
{
    auto& named = m_template.GetFormulas()[index];
    CCheck& check = m_checks[index];
    std::string reason;
    if (!named.second.Resolve(*this, reason)) {
        check.state = CCheck::State::Failed;
        check.error = "Formula " + named.first + ": " + reason + ".";
        return false;
    }
    check.state = CCheck::State::Checking;
    path.push_back({index, {}, 0});
    named.second.GetFormulaReferences(path.back().references);
    return true;
}

// Walks the references depth first with path as its own stack, so a long chain of formulas does
// not use up the call stack. A formula is measured only after all its references are checked, and
// one that is already Checked or Failed is not walked again. The name in asked serves only the
// error text.
BOOL CReportData::CheckNamed(size_t index, const std::string& asked, std::string& error)
{
    const auto& formulas = m_template.GetFormulas();
    std::vector<CCheckStep> path;
    // A failure on the way: the check that holds it, or a cycle of its own.
    const CCheck* failed = nullptr;
    CCheck cycle;
    if (m_checks[index].state == CCheck::State::Unchecked && !StartCheck(index, path))
        failed = &m_checks[index];
    while (!path.empty() && !failed) {
        CCheckStep& step = path.back();
        // The position moves on before StartCheck, which may grow path and leave step dangling;
        // step is therefore not used again before the next turn fetches it anew.
        if (step.next < step.references.size()) {
            // A resolved formula refers only to formulas that exist.
            const size_t reference =
                static_cast<size_t>(m_template.FindFormula(step.references[step.next++]));
            const CCheck::State state = m_checks[reference].state;
            if (state == CCheck::State::Checking) {
                // A formula still being checked is somewhere on path, so this search finds it.
                // With A, B and C on path and C referring to B, the text becomes "@B -> @C -> @B";
                // A only leads to the cycle and is left out.
                auto first = path.begin();
                while (first->formula != reference)
                    ++first;
                for (auto it = first; it != path.end(); ++it)
                    cycle.cycle += "@" + formulas[it->formula].first + " -> ";
                cycle.cycle += "@" + formulas[reference].first;
                failed = &cycle;
            } else if (state == CCheck::State::Failed) {
                failed = &m_checks[reference];
            } else if (state == CCheck::State::Unchecked && !StartCheck(reference, path)) {
                failed = &m_checks[reference];
            }
            continue;
        }
        const auto& named = formulas[step.formula];
        CCheck& check = m_checks[step.formula];
        // By now each reference has its own bound in m_checks.
        check.bound = named.second.Measure(*this);
        check.error = CheckBound(check.bound, "Formula " + named.first + " of line " +
                                                  std::to_string(named.second.GetLine()));
        if (!check.error.empty()) {
            check.state = CCheck::State::Failed;
            failed = &check;
            // This formula holds its own failure already; the steps that remain on path get a copy
            // of it below.
            path.pop_back();
            continue;
        }
        check.state = CCheck::State::Checked;
        path.pop_back();
    }
    // No formula may be left in the Checking state, or a later check would take it for a cycle and
    // search for it in a path that does not hold it.
    if (failed) {
        // Every formula on the way leads to the failure.
        const CCheck failure = *failed;
        for (const CCheckStep& step : path) {
            m_checks[step.formula] = failure;
            // The state is set by itself because the local cycle entry was never marked Failed.
            m_checks[step.formula].state = CCheck::State::Failed;
        }
    }
    const CCheck& check = m_checks[index];
    if (check.state == CCheck::State::Checked)
        return TRUE;
    error = FailureText(check, asked);
    return FALSE;
}

// Checks a formula that has no name of its own, such as a line, a column or the selection. Nothing
// can refer to it, so it needs no entry in m_checks and cannot close a cycle; the named formulas
// it uses go through CheckNamed first, so that Measure finds their bounds. Its text bound is added
// to total for the limit in Load.
BOOL CReportData::CheckInline(CFormula& formula, const char* where, size_t& total,
                              std::string& error)
{
    std::string reason;
    if (!formula.Resolve(*this, reason)) {
        error = std::string("The ") + where + " " + formula.GetText() + ": " + reason + ".";
        return FALSE;
    }
    std::vector<std::string> references;
    formula.GetFormulaReferences(references);
    for (const std::string& reference : references) {
        if (!CheckNamed(static_cast<size_t>(m_template.FindFormula(reference)), reference, error))
            return FALSE;
    }
    const CFormulaBound bound = formula.Measure(*this);
    // The error names the formula by its line in the template when it has one, and otherwise by
    // its text.
    const std::string described = std::string("The ") + where +
        (formula.GetLine() > 0 ? " of line " + std::to_string(formula.GetLine())
                               : " " + formula.GetText());
    error = CheckBound(bound, described);
    total += bound.text;
    return error.empty();
}

// All checks come before the first record is read, so that evaluation meets only resolved formulas
// within their limits. The error is that of the first check that fails, in the order below.
BOOL CReportData::Load(std::string& error)
{
    if (!ReadFields(error))
        return FALSE;
    // Every formula's value may be kept while a record's row is made.
    size_t total = 0;
    const auto& formulas = m_template.GetFormulas();
    for (size_t i = 0; i < formulas.size(); ++i) {
        if (!CheckNamed(i, formulas[i].first, error))
            return FALSE;
        total += m_checks[i].bound.text;
    }
    for (CFormula& formula : m_template.GetHeader()) {
        if (!CheckInline(formula, "header line", total, error))
            return FALSE;
    }
    for (CFormula& formula : m_template.GetFooter()) {
        if (!CheckInline(formula, "footer line", total, error))
            return FALSE;
    }
    for (CFormula& formula : m_template.GetSummary()) {
        if (!CheckInline(formula, "summary line", total, error))
            return FALSE;
    }
    if (!CheckInline(m_template.GetGroup(), "group", total, error) ||
        !CheckInline(m_template.GetGroupHeading(), "group heading", total, error) ||
        !CheckInline(m_template.GetSelection(), "selection", total, error))
        return FALSE;
    for (auto& column : m_template.GetColumns()) {
        if (!CheckInline(column.value, "column", total, error))
            return FALSE;
    }
    for (auto& field : m_template.GetFields()) {
        if (!CheckInline(field.value, "field", total, error))
            return FALSE;
    }
    for (CSortField& field : m_sortFields) {
        if (!CheckInline(field.reference, "sort field", total, error))
            return FALSE;
    }
    // Each formula can be within its own limit while their sum is not, so the sum has a limit of
    // its own.
    if (total > kMaximumRecordText) {
        error = "The report's formulas and lines can give more than " +
                std::to_string(kMaximumRecordText) + " bytes of text for one record.";
        return FALSE;
    }

    CQueueTable table(m_tablePath.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    if (!table.Open()) {
        error = "The data table " + m_tablePath + " cannot be opened: " +
                CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    // Failures up to this point leave the rows of an earlier load in place.
    m_rows.clear();
    CContext context(*this, &table, 0);
    const bool counted = m_template.NeedsGroupCounts();
    std::unordered_map<std::string, long> counts;
    // The counts need a pass of their own: whether a group reaches the minimum is known only when
    // its last record has been seen.
    if (counted)
        CountGroups(table, context, counts);
    for (BOOL found = table.First(); found; found = table.Next()) {
        // This must come before anything is evaluated, or the selection would be judged by the
        // formula values of the record before.
        context.NextRecord();
        if (!IsSelected(context))
            continue;
        if (counted) {
            // Groups are told apart by their text. With a minimum of 3, the records of a group
            // that was counted twice are all skipped.
            const long count = counts[m_template.GetGroup().Evaluate(context).ToText()];
            if (count < m_template.GetGroupMinimum())
                continue;
            context.SetGroupCount(count);
        }
        AddRow(context);
        // Without counting this stays 0 for each row.
        m_rows.back().groupCount = context.GetGroupCount();
    }
    SortRows();
    return TRUE;
}

bool CReportData::IsSelected(CContext& context) const
{
    // A record is taken when the selection gives any value that is not empty, or when the report
    // has no selection.
    return !m_template.HasSelection() || !m_template.GetSelection().Evaluate(context).IsEmpty();
}

// Uses the same selection as Load, so that the counts cover just the records that can become rows.
// It shares Load's context, whose stamp keeps rising, so no value from this pass is reused in the
// next; it leaves the table at its end, and Load starts again from the first record.
void CReportData::CountGroups(CQueueTable& table, CContext& context, std::unordered_map<std::string, long>& counts) const
{
    for (BOOL found = table.First(); found; found = table.Next()) {
        context.NextRecord();
        if (IsSelected(context))
            ++counts[m_template.GetGroup().Evaluate(context).ToText()];
    }
}

void CReportData::AddRow(CContext& context)
{
    CRow row;
    // The group's value comes first and the sort fields follow in their order; SortRows builds its
    // directions in the same order and compares them by index.
    row.keys.reserve(m_sortFields.size() + 1);
    if (m_template.HasGroup()) {
        const CReportValue group = m_template.GetGroup().Evaluate(context);
        row.group = group.ToText();
        row.groupHeading = m_template.GetGroupHeading().Evaluate(context).ToText();
        row.keys.push_back(group);
    }
    for (const CSortField& field : m_sortFields)
        row.keys.push_back(field.reference.Evaluate(context));
    const auto& columns = m_template.GetColumns();
    if (!columns.empty()) {
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += ' ';
            AppendCell(line, columns[i].value.Evaluate(context).ToText(), columns[i].width);
        }
        // With widths 5 and 3, "ab" and "7" make "ab", four blanks and "7"; the two blanks after
        // the "7" go.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        row.texts.push_back(std::move(line));
    } else {
        // A heading gets an empty text so that texts[i] still belongs to field i.
        for (const auto& field : m_template.GetFields())
            row.texts.push_back(field.heading ? std::string()
                                              : field.value.Evaluate(context).ToText());
    }
    m_rows.push_back(std::move(row));
}

// Orders the finished rows by their keys, the group ascending and each sort field in its own
// direction. The sort is stable, so rows with equal keys stay in the order of the table.
void CReportData::SortRows()
{
    const bool grouped = m_template.HasGroup();
    std::vector<bool> ascending;
    if (grouped)
        ascending.push_back(true);
    for (const CSortField& field : m_sortFields)
        ascending.push_back(field.ascending);
    // Without keys there is nothing to compare, and the order of the table stands.
    if (ascending.empty())
        return;
    const bool byCount = grouped && m_template.OrdersGroupsByCount();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&ascending, byCount](const CRow& a, const CRow& b) {
        // Larger groups come first. Groups of the same size fall through to the first key, which
        // is the group itself, so their rows do not mix: counts of 5, 3 and 3 give the group of 5
        // and then the other two by value.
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

std::vector<std::string> CReportData::EvaluateOutsideRecords(const std::vector<CFormula>& lines,
                                                             int pageNumber) const
{
    // One context serves all the lines, so a formula that several of them use is evaluated once.
    // Having no table, it gives empty field values and takes the record count from the rows, which
    // is why the lines of a page should be evaluated after Load.
    CContext context(*this, nullptr, pageNumber);
    std::vector<std::string> texts;
    for (const CFormula& line : lines)
        texts.push_back(line.Evaluate(context).ToText());
    return texts;
}

// Gives the value of a named formula as on page 1 outside any record. A name that the report does
// not have gives an empty text, the same as a formula without a value; CheckFormula tells the two
// apart.
std::string CReportData::EvaluateNamed(const std::string& name) const
{
    const int index = m_template.FindFormula(name);
    if (index < 0)
        return std::string();
    CContext context(*this, nullptr, 1);
    return context.GetFormulaValue(index).ToText();
}
