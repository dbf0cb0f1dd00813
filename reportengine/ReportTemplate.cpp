/*
 * Parses the statements of a report template into its parts and stops at the first line it cannot
 * take. ReadFile loads the bytes of a file and passes them to Read, which empties the template,
 * cuts the text into lines and gives the keyword and the remainder of each statement to ReadLine.
 * ReadLine stores the simple parts itself and leaves formulas, columns, fields and group options
 * to their own readers. Rules that span several lines wait until the last line is read, because
 * groupmin may stand above its group. After a FALSE from Read the template may be partly filled.
 */
#include "reportengine/ReportTemplate.h"

#include <cctype>
#include <cstdlib>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "storage/ErrorText.h"
#include "storage/Utf8Text.h"

namespace {

// A letter first, then letters, digits and underscores; an empty text is no name. The casts
// matter: isalpha and isalnum are undefined for the negative values a plain char can hold.
bool IsName(const std::string& text)
{
    if (text.empty() || !isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (const char c : text) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// Takes white space off both ends, which includes the carriage return of a CRLF line. For a text
// of blanks start meets end, and the result is "".
std::string Trim(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isspace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

// A quoted text at the start of text (quotes inside doubled); rest gets what follows it.
bool TakeQuoted(const std::string& text, std::string& quoted, std::string& rest)
{
    // From "Say ""hi""" {X} this takes Say "hi" as quoted and {X} as rest. Without a closing quote
    // it returns false with quoted partly filled and rest untouched.
    if (text.empty() || text[0] != '"')
        return false;
    quoted.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            quoted += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            quoted += '"';
            ++i;
        } else {
            rest = Trim(text.substr(i + 1));
            return true;
        }
    }
    return false;
}

// Gives the formula the number of its template line once it has parsed, so that a later complaint
// can point there. On failure error is the bare reason; the callers put the line number, and for a
// named formula its name, in front.
BOOL ParseFormula(const std::string& text, int line, CFormula& formula, std::string& error)
{
    std::string reason;
    if (formula.Parse(text, reason)) {
        formula.SetLine(line);
        return TRUE;
    }
    error = reason;
    return FALSE;
}

}  // namespace

BOOL CReportTemplate::Read(const std::string& text, std::string& error)
{
    *this = CReportTemplate();
    size_t start = 0;
    int number = 0;
    // With <= a text that ends in a line feed gets one more, empty, line, which is skipped like
    // other blank lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Counted before blank lines and comments are skipped, so that the number in an error is
        // the one an editor shows.
        ++number;
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // AppendNative below takes a C string and would silently drop what follows a NUL, so such
        // a line is refused first.
        if (line.find('\0') != std::string::npos) {
            error = "line " + std::to_string(number) + ": not a text line";
            return FALSE;
        }
        std::string utf8;
        CUtf8Text::AppendNative(utf8, line.c_str());
        // The keyword runs to the first white space: "page 60" gives "page" and "60", and a
        // keyword standing alone gives an empty rest.
        size_t space = 0;
        while (space < utf8.size() && !isspace(static_cast<unsigned char>(utf8[space])))
            ++space;
        std::string reason;
        if (!ReadLine(utf8.substr(0, space), Trim(utf8.substr(space)), number, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return FALSE;
        }
    }
    if (m_table.empty()) {
        error = "the template names no data table";
        return FALSE;
    }
    if (m_columns.empty() && m_fields.empty()) {
        error = "the template has no columns and no fields";
        return FALSE;
    }
    // Asked of the flags and not of the values, since "groupmin 1" and "grouporder value" leave
    // the defaults as they are but still need a group.
    if ((m_groupMinimumGiven || m_groupOrderGiven) && !m_hasGroup) {
        error = "groupmin and grouporder need a group";
        return FALSE;
    }
    return TRUE;
}

bool CReportTemplate::NeedsGroupCounts() const
{
    if (!m_hasGroup)
        return false;
    // A minimum of 1 drops no group and so needs no counting by itself.
    if (m_groupMinimum > 1 || m_groupsByCount || m_groupHeading.UsesGroupCount())
        return true;
    for (const auto& formula : m_formulas) {
        if (formula.second.UsesGroupCount())
            return true;
    }
    for (const auto& column : m_columns) {
        if (column.value.UsesGroupCount())
            return true;
    }
    for (const auto& field : m_fields) {
        if (field.value.UsesGroupCount())
            return true;
    }
    return false;
}

BOOL CReportTemplate::ReadGroupLine(const std::string& keyword, const std::string& rest, std::string& error)
{
    if (keyword == "groupmin") {
        char* end = nullptr;
        const long minimum = strtol(rest.c_str(), &end, 10);
        // A non-zero *end refuses trailing text such as "2x". A number too large for a long comes
        // back from strtol as the largest long, or is beyond 1000000 anyway, so the range check
        // catches both before the cast to int.
        if (m_groupMinimumGiven || rest.empty() || *end || minimum < 1 || minimum > 1000000) {
            error = "groupmin takes a number of records from 1 to 1000000, once";
            return FALSE;
        }
        m_groupMinimum = static_cast<int>(minimum);
        m_groupMinimumGiven = true;
        return TRUE;
    }
    if (m_groupOrderGiven || (rest != "count" && rest != "value")) {
        error = "grouporder takes the word count or value, once";
        return FALSE;
    }
    m_groupsByCount = rest == "count";
    m_groupOrderGiven = true;
    return TRUE;
}

int CReportTemplate::FindFormula(const std::string& name) const
{
    // The index holds positions in m_formulas, not pointers, because the vector moves its formulas
    // as it grows.
    const auto found = m_formulaIndex.find(name);
    return found == m_formulaIndex.end() ? -1 : static_cast<int>(found->second);
}

BOOL CReportTemplate::ReadLine(const std::string& keyword, const std::string& rest, int number,
                               std::string& error)
{
    if (keyword == "table") {
        // m_table also serves as the mark that the statement was seen: IsName refuses an empty
        // name, so a table once read is never empty.
        if (!m_table.empty()) {
            error = "a second table";
            return FALSE;
        }
        if (!IsName(rest)) {
            error = "a table name is a word";
            return FALSE;
        }
        m_table = rest;
        return TRUE;
    }
    // Stands after the table branch and before the others, which is what makes table the first
    // statement.
    if (m_table.empty()) {
        error = "the data table comes first";
        return FALSE;
    }
    if (keyword == "page") {
        char* end = nullptr;
        const long lines = strtol(rest.c_str(), &end, 10);
        // m_linesGiven tells a second page statement from the default of 60 lines, which "page 60"
        // would set again.
        if (m_linesGiven || rest.empty() || *end || lines < 20 || lines > 200) {
            error = "page takes a number of lines from 20 to 200, once";
            return FALSE;
        }
        m_lines = static_cast<int>(lines);
        m_linesGiven = true;
        return TRUE;
    }
    if (keyword == "formula")
        return ReadFormulaLine(rest, number, error);
    if (keyword == "header") {
        // The formula is parsed in its place in the list. A failed parse leaves that entry behind,
        // which does no harm to the reading, since Read stops there.
        m_header.emplace_back();
        return ParseFormula(rest, number, m_header.back(), error);
    }
    if (keyword == "footer") {
        m_footer.emplace_back();
        return ParseFormula(rest, number, m_footer.back(), error);
    }
    if (keyword == "summary") {
        m_summary.emplace_back();
        return ParseFormula(rest, number, m_summary.back(), error);
    }
    if (keyword == "group") {
        if (m_hasGroup || rest.empty()) {
            error = "one group with a value";
            return FALSE;
        }
        m_hasGroup = true;
        return ParseFormula(rest, number, m_group, error);
    }
    if (keyword == "select") {
        if (m_hasSelection || rest.empty()) {
            error = "one selection with a value";
            return FALSE;
        }
        m_hasSelection = true;
        return ParseFormula(rest, number, m_selection, error);
    }
    if (keyword == "groupmin" || keyword == "grouporder")
        return ReadGroupLine(keyword, rest, error);
    if (keyword == "grouphead")
        return ParseFormula(rest, number, m_groupHeading, error);
    if (keyword == "column")
        return ReadColumnLine(rest, number, error);
    if (keyword == "field" || keyword == "heading")
        return ReadFieldLine(rest, keyword == "heading", number, error);
    if (keyword == "record") {
        if (rest != "page") {
            error = "record takes the word page";
            return FALSE;
        }
        m_recordPerPage = true;
        return TRUE;
    }
    error = "unknown statement " + keyword;
    return FALSE;
}

BOOL CReportTemplate::ReadFormulaLine(const std::string& rest, int number, std::string& error)
{
    // The first = ends the name, so the formula's own text may contain more of them. Without one,
    // substr takes the whole line as the name and the test below refuses it.
    const size_t equals = rest.find('=');
    const std::string name = Trim(rest.substr(0, equals));
    if (equals == std::string::npos || !IsName(name)) {
        error = "a formula is a name, = and its text";
        return FALSE;
    }
    if (FindFormula(name) >= 0) {
        error = "a second formula " + name;
        return FALSE;
    }
    CFormula formula;
    if (!ParseFormula(Trim(rest.substr(equals + 1)), number, formula, error)) {
        error = "formula " + name + ": " + error;
        return FALSE;
    }
    // The size before the push is the position the new formula gets, so the index entry has to be
    // made first.
    m_formulaIndex.emplace(name, m_formulas.size());
    m_formulas.emplace_back(name, std::move(formula));
    return TRUE;
}

BOOL CReportTemplate::ReadColumnLine(const std::string& rest, int number, std::string& error)
{
    if (!m_fields.empty()) {
        error = "columns and fields in one template";
        return FALSE;
    }
    char* end = nullptr;
    const long width = strtol(rest.c_str(), &end, 10);
    CColumn column;
    std::string value;
    // For 20 "Fax Number" {PRI_DEST} strtol stops behind 20, and the trimmed remainder starts with
    // the quote that TakeQuoted asks for. If end has not moved there was no number.
    if (end == rest.c_str() || width < 1 || width > 200 ||
        !TakeQuoted(Trim(end), column.caption, value)) {
        error = "a column is a width from 1 to 200, a quoted caption and its value";
        return FALSE;
    }
    column.width = static_cast<int>(width);
    // Columns are set one blank apart.
    m_width += (m_columns.empty() ? 0 : 1) + column.width;
    // Widths 20, 10 and 30 add up to 20 + 1 + 10 + 1 + 30 = 62. The blank depends on m_columns
    // being empty, so the column is pushed after its width is counted.
    if (m_width > kMaximumWidth) {
        error = "the columns are wider than a page: " + std::to_string(m_width) +
                " characters, " + std::to_string(kMaximumWidth) + " at most";
        return FALSE;
    }
    if (!ParseFormula(value, number, column.value, error))
        return FALSE;
    m_columns.push_back(std::move(column));
    return TRUE;
}

BOOL CReportTemplate::ReadFieldLine(const std::string& rest, bool heading, int number,
                                    std::string& error)
{
    if (!m_columns.empty()) {
        error = "columns and fields in one template";
        return FALSE;
    }
    CField field;
    field.heading = heading;
    std::string value;
    // A heading must end at its closing quote; its value stays a default CFormula that is never
    // parsed.
    if (!TakeQuoted(rest, field.label, value) || (heading && !value.empty())) {
        error = heading ? "a heading is a quoted text" : "a field is a quoted label and its value";
        return FALSE;
    }
    if (!heading && !ParseFormula(value, number, field.value, error))
        return FALSE;
    m_fields.push_back(std::move(field));
    return TRUE;
}

BOOL CReportTemplate::ReadFile(const char* path, std::string& error)
{
    Platform::CFileHandle file;
    uint64_t size = 0;
    if (!file.Open(path, Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE,
                   Platform::Disposition::OpenExisting) ||
        !file.GetSize(&size)) {
        error = CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    // Checked before the buffer is made, so that a huge file costs no memory; it also keeps the
    // casts of size to size_t and DWORD exact.
    if (size > kMaximumFileSize) {
        error = "the file is too large for a report template";
        return FALSE;
    }
    std::string text(static_cast<size_t>(size), '\0');
    DWORD done = 0;
    if (!file.ReadAt(0, text.data(), static_cast<DWORD>(size), &done)) {
        error = CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    // Others may write to the file meanwhile, so fewer bytes than its size may arrive. Without the
    // cut the NULs left at the end would make Read refuse the text.
    text.resize(done);
    return Read(text, error);
}
