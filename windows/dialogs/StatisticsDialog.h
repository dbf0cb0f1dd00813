// View, Statistics...: the statistics of the rows the list shows (CQueryStatistics), one page a
// chart (Qt Charts) with the table of the numbers it draws beside it: faxes per day (sent and
// failed stacked), the failure rate by line and by user, the ten numbers that failed most (with
// their last status text in the table), pages and call costs by user. Export... writes the
// shown page's chart as a PNG picture or a PDF document, whole.
#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "browser/QueryStatistics.h"
#include "platform/Types.h"

class QChartView;
class QTabWidget;
class QTableWidget;

class CStatisticsDialog : public QDialog {
    Q_OBJECT

public:
    enum Page { PerDay, LineFailures, UserFailures, FailingNumbers, PagesAndCosts, PageCount };

    // statistics: counted over the shown rows of a folder of fileType (0 outgoing, 1 incoming).
    CStatisticsDialog(const CQueryStatistics& statistics, DWORD fileType, QWidget* parent);

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    QTabWidget* GetPages() const { return m_tabs; }
    // Writes page's chart to path: a PDF document when its suffix is .pdf, else a PNG picture.
    // FALSE with the error code; the file that was at path then stays as it was.
    BOOL ExportChart(int page, const QString& path, DWORD& error) const;

private:
    struct CPage {
        QChartView* chart = nullptr;
        QTableWidget* table = nullptr;
    };
    void AddPage(Page page, const QString& title, const CTextTable& table, const std::vector<const char*>& columns);
    void OnExport();

    DWORD m_fileType;
    QTabWidget* m_tabs;
    std::vector<CPage> m_pages;
};
