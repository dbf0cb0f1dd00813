// Lays a report's rows out on pages, one page at a time, so that a printer or a PDF file never
// holds more than the page being painted: the header on every page, the column captions, the
// group headings where the group changes and again, marked "(continued)", at the top of each
// page that a group runs onto, the detail lines or each record's block of fields,
// the summary after the last record and the footer at the bottom of every page.
#pragma once

#include <memory>
#include <string>

#include "reportengine/ReportData.h"
#include "reportengine/ReportPage.h"

class CReportLayout {
public:
    explicit CReportLayout(std::shared_ptr<const CReportData> data);

    // Back to the first page.
    void Restart();
    // The next page; false after the last one. A report without records has one page.
    bool NextPage(CReportPage& page);

    // The report's title: its Title formula outside any record, else "".
    std::string GetTitle() const { return m_data->EvaluateNamed("Title"); }
    const CReportData& GetData() const { return *m_data; }
    // Characters of the widest line the layout makes (at least 80).
    int GetWidth() const { return m_width; }

private:
    void StartPage(CReportPage& page);
    bool Fits(const CReportPage& page, size_t lines) const;
    void AddColumnRows(CReportPage& page);
    // The heading of the group being laid out, for a page that it runs onto.
    std::string ContinuedHeading() const;
    void AddFieldBlocks(CReportPage& page);
    // holdsRecords: the page has records on it already.
    void AddSummary(CReportPage& page, bool holdsRecords);

    std::shared_ptr<const CReportData> m_data;
    int m_width = 0;
    size_t m_labelWidth = 0;
    size_t m_blockLines = 0;    // the lines of one record's block of fields
    size_t m_next = 0;          // the next row to lay out
    std::string m_group;        // the group of the last row laid out
    std::string m_groupHeading; // and the heading it was given
    bool m_grouped = false;     // a row has been laid out
    bool m_summaryDone = false;
    int m_pageNumber = 0;
};
