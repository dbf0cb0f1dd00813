/*
 * Turns loaded report rows into pages of styled lines, one page for each NextPage call. StartPage
 * lays down the header, footer and captions, then either AddColumnRows or AddFieldBlocks takes
 * rows from m_next on until the page is full. Once the rows run out, AddSummary ends the report.
 * The position, the current group and the page number live in members between calls, so pages come
 * strictly in order and Restart goes back to the first.
 */
#include "reportengine/ReportLayout.h"

#include <algorithm>

#include "storage/Utf8Text.h"

namespace {

constexpr int kMinimumWidth = 80;
// What follows a group's heading on each page that the group runs onto.
constexpr const char kContinued[] = " (continued)";

void AddLine(std::vector<CReportLine>& lines, CReportLine::Style style, std::string text)
{
    lines.push_back({style, std::move(text)});
}

}  // namespace

CReportLayout::CReportLayout(std::shared_ptr<const CReportData> data) : m_data(std::move(data))
{
    const CReportTemplate& report = m_data->GetTemplate();
    const auto& fields = report.GetFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // One more than the longest label, so a space always parts label and value.
        m_labelWidth = std::max(m_labelWidth, CUtf8Text::CountCharacters(fields[i].label) + 1);
        // Counts the lines of one record's block: a heading after the first entry brings a blank
        // line with it. Heading, field, field, heading, field adds 1 + 1 + 1 + 2 + 1 = 6.
        m_blockLines += fields[i].heading && i > 0 ? 2 : 1;
    }
    m_width = std::max(report.GetColumnsWidth(), kMinimumWidth);
    Restart();
}

void CReportLayout::Restart()
{
    m_next = 0;
    m_group.clear();
    m_groupHeading.clear();
    m_grouped = false;
    m_summaryDone = false;
    m_pageNumber = 0;
}

bool CReportLayout::NextPage(CReportPage& page)
{
    const auto& rows = m_data->GetRows();
    if (m_summaryDone)
        return false;
    StartPage(page);
    // The body's size before any record; a larger size later means that this page holds records.
    const size_t top = page.body.size();
    if (!m_data->GetTemplate().GetColumns().empty())
        AddColumnRows(page);
    else
        AddFieldBlocks(page);
    // Also true when there are no rows at all, so an empty report still gives one page with its
    // header and summary.
    if (m_next >= rows.size())
        AddSummary(page, page.body.size() > top);
    return true;
}

void CReportLayout::StartPage(CReportPage& page)
{
    const CReportTemplate& report = m_data->GetTemplate();
    page = CReportPage();
    page.number = ++m_pageNumber;
    page.lines = report.GetLinesPerPage();
    page.width = m_width;
    bool first = true;
    for (std::string& line : m_data->EvaluateOutsideRecords(report.GetHeader(), page.number)) {
        AddLine(page.body, first ? CReportLine::Style::Bold : CReportLine::Style::Normal,
                std::move(line));
        first = false;
    }
    // The footer is made before the records because Fits needs its size.
    for (std::string& line : m_data->EvaluateOutsideRecords(report.GetFooter(), page.number))
        AddLine(page.footer, CReportLine::Style::Normal, std::move(line));
    AddLine(page.body, CReportLine::Style::Rule, std::string());
    const auto& columns = report.GetColumns();
    if (!columns.empty()) {
        std::string captions;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                captions += ' ';
            const std::string& caption = columns[i].caption;
            const size_t width = static_cast<size_t>(columns[i].width);
            const size_t characters = CUtf8Text::CountCharacters(caption);
            // Widths count characters, not bytes, so a long caption is cut at a character's end.
            // "Name" in width 6 and "City" in width 5 give "Name", three spaces, "City"; the
            // padding at the end is then dropped.
            captions.append(caption, 0, CUtf8Text::PrefixLength(caption, width));
            if (characters < width)
                captions.append(width - characters, ' ');
        }
        while (!captions.empty() && captions.back() == ' ')
            captions.pop_back();
        AddLine(page.body, CReportLine::Style::Bold, std::move(captions));
        AddLine(page.body, CReportLine::Style::Rule, std::string());
    }
}

bool CReportLayout::Fits(const CReportPage& page, size_t lines) const
{
    // The footer keeps one blank line above it.
    const size_t footer = page.footer.empty() ? 0 : page.footer.size() + 1;
    // With 60 lines and a footer of 2, 3 are held back and the body may grow to 57.
    return page.body.size() + lines + footer <= static_cast<size_t>(page.lines);
}

void CReportLayout::AddColumnRows(CReportPage& page)
{
    const auto& rows = m_data->GetRows();
    const bool grouped = m_data->GetTemplate().HasGroup();
    const size_t top = page.body.size();
    while (m_next < rows.size()) {
        const CReportData::CRow& row = rows[m_next];
        // m_grouped tells "no group yet" from a first group whose value is empty, which would
        // equal the cleared m_group and lose its heading.
        const bool newGroup = grouped && (!m_grouped || row.group != m_group);
        // A group heading never ends a page on its own; the first line of a page always fits.
        const size_t needed = newGroup ? (page.body.size() > top ? 3 : 2) : 1;
        // The second test lets at least one row onto every page; without it a header longer than
        // the page would give pages without end.
        if (!Fits(page, needed) && page.body.size() > top)
            return;
        if (newGroup) {
            if (page.body.size() > top)
                AddLine(page.body, CReportLine::Style::Normal, std::string());
            AddLine(page.body, CReportLine::Style::Bold, row.groupHeading);
            m_group = row.group;
            m_groupHeading = row.groupHeading;
            m_grouped = true;
        } else if (grouped && page.body.size() == top && !m_groupHeading.empty()) {
            AddLine(page.body, CReportLine::Style::Bold, ContinuedHeading());
        }
        AddLine(page.body, CReportLine::Style::Normal, row.texts.front());
        ++m_next;
    }
}

std::string CReportLayout::ContinuedHeading() const
{
    // A heading too long for the line gives up its end, so that the mark is seen.
    const size_t mark = sizeof kContinued - 1;
    const size_t room = static_cast<size_t>(m_width) > mark ? static_cast<size_t>(m_width) - mark : 0;
    std::string heading = m_groupHeading;
    if (CUtf8Text::CountCharacters(heading) > room)
        heading.resize(CUtf8Text::PrefixLength(heading, room));
    return heading + kContinued;
}

void CReportLayout::AddFieldBlocks(CReportPage& page)
{
    const auto& rows = m_data->GetRows();
    const auto& fields = m_data->GetTemplate().GetFields();
    const bool perPage = m_data->GetTemplate().GetRecordPerPage();
    const size_t top = page.body.size();
    while (m_next < rows.size()) {
        const bool first = page.body.size() == top;
        // A block is never split: it moves whole to the next page unless it is the first, which
        // goes in even when it is too long. The extra line is the rule between blocks, added only
        // after this test so that none is left at the foot of a page.
        if (!first && (perPage || !Fits(page, m_blockLines + 1)))
            return;
        if (!first)
            AddLine(page.body, CReportLine::Style::Rule, std::string());
        const CReportData::CRow& row = rows[m_next];
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].heading) {
                // Headings after the first set their section off by a blank line.
                if (i > 0)
                    AddLine(page.body, CReportLine::Style::Normal, std::string());
                AddLine(page.body, CReportLine::Style::Bold, fields[i].label);
                continue;
            }
            std::string line = fields[i].label;
            // The subtraction is unsigned and relies on m_labelWidth exceeding every label's
            // length.
            line.append(m_labelWidth - CUtf8Text::CountCharacters(line), ' ');
            AddLine(page.body, CReportLine::Style::Normal, line + row.texts[i]);
        }
        ++m_next;
    }
}

void CReportLayout::AddSummary(CReportPage& page, bool holdsRecords)
{
    const auto& summary = m_data->GetTemplate().GetSummary();
    // A summary that does not fit after the records goes onto a page of its own, and there it
    // stands whole even when it is longer than the page, as a long header does: a page more
    // would not hold it either.
    if (!summary.empty() && holdsRecords && !Fits(page, summary.size() + 1))
        return;
    if (!summary.empty())
        AddLine(page.body, CReportLine::Style::Normal, std::string());
    for (std::string& line : m_data->EvaluateOutsideRecords(summary, page.number))
        AddLine(page.body, CReportLine::Style::Bold, std::move(line));
    // Set for an empty summary too, since this alone makes NextPage stop.
    m_summaryDone = true;
}
