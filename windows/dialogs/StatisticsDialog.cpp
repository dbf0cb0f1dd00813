/*
 * Shows five tabs, each with a chart beside the numbers it draws, and exports the current chart as
 * PNG or PDF. The constructor has CQueryStatistics make the tables and hands them to AddPage,
 * which gets the chart from MakeChart and copies the cells into a table widget. m_pages grows in
 * step with the tabs, so OnExport can use the current tab's index for both. ExportChart draws the
 * live chart through RenderChart into a file that takes effect only at Commit.
 */
#include "windows/dialogs/StatisticsDialog.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "reportengine/QtWholeFileDevice.h"
#include "resources/OrvaneModule.h"
#include "storage/ErrorText.h"
#include "windows/frame/DesktopIds.h"

namespace {

// The size of an exported picture, and the resolution of an exported PDF page.
constexpr int kPictureWidth = 1200;
constexpr int kPictureHeight = 720;
// In dots per inch. It sets the fineness of the page's coordinates; the chart is still laid out at
// 1200 by 720 and scaled up.
constexpr int kPdfResolution = 300;

// Finds a column by its internal name, not by the caption the user sees. The answer is -1 when the
// table has no such column, which Value and the cost line in MakeChart allow for.
int ColumnOf(const CTextTable& table, const char* name)
{
    const auto& columns = table.GetColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Reads the number back from the cell's text. A missing column, an empty cell or text that is not
// a number counts as 0, so each row still yields a value and the bars stay in step with the
// categories.
double Value(const CTextTable& table, size_t row, int column)
{
    return column < 0 ? 0.0 : QString::fromStdString(table.GetRows()[row][column].text).toDouble();
}

// The first column names the row in each table. An empty name gets a visible label, so its bar
// does not stand over a blank.
QString Category(const CTextTable& table, size_t row)
{
    const std::string& text = table.GetRows()[row][0].text;
    return text.empty() ? QStringLiteral("(none)") : QString::fromStdString(text);
}

QStringList Categories(const CTextTable& table)
{
    QStringList categories;
    for (size_t row = 0; row < table.GetRows().size(); ++row)
        categories.append(Category(table, row));
    return categories;
}

// A bar set of the values of column name, one a row.
QBarSet* MakeSet(const CTextTable& table, const char* name)
{
    // The column must exist, as its caption is read without a test for -1; callers with an
    // optional column ask ColumnOf first.
    const int column = ColumnOf(table, name);
    auto* set = new QBarSet(QString::fromStdString(table.GetColumns()[column].caption));
    for (size_t row = 0; row < table.GetRows().size(); ++row)
        set->append(Value(table, row, column));
    // The caller appends the set to a series, which then owns it.
    return set;
}

// A value axis from 0 to past its largest value (0 to 1 when every value is 0).
void StartAtZero(QValueAxis& axis)
{
    // Without this an all-zero chart would have an axis of no height.
    if (axis.max() <= 0) {
        axis.setRange(0, 1);
        return;
    }
    axis.setMin(0);
    // Rounds the range to even steps, which can move the top above the largest value.
    axis.applyNiceNumbers();
}

// The axes of a bar chart: categories along, values up (or the other way for horizontal bars).
void AddAxes(QChart& chart, QAbstractSeries& series, const QStringList& categories, Qt::Orientation bars,
             const QString& valueTitle)
{
    // The order matters: the series must already be in the chart, the axes are added to the chart
    // before the series is attached to them, and attaching gives the value axis the range of the
    // data. StartAtZero reads that range, so it comes last.
    auto* along = new QBarCategoryAxis;
    along->append(categories);
    auto* values = new QValueAxis;
    values->setTitleText(valueTitle);
    values->setLabelFormat(QStringLiteral("%g"));
    chart.addAxis(along, bars == Qt::Vertical ? Qt::AlignBottom : Qt::AlignLeft);
    chart.addAxis(values, bars == Qt::Vertical ? Qt::AlignLeft : Qt::AlignBottom);
    series.attachAxis(along);
    series.attachAxis(values);
    StartAtZero(*values);
}

// Builds the chart of one page from its table; the caller takes ownership. File type 1 is treated
// as received faxes and any other as sent ones, which decides the first column per day and the
// title of the pages chart. Animation is off, so a chart drawn for export right after a resize is
// not caught half-way.
QChart* MakeChart(CStatisticsDialog::Page page, const CTextTable& table, DWORD fileType)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    const QStringList categories = Categories(table);
    switch (page) {
    case CStatisticsDialog::PerDay: {
        chart->setTitle(QStringLiteral("Faxes per day"));
        // Stacked, so a day's whole bar is its successful and failed faxes together.
        auto* series = new QStackedBarSeries;
        series->append(MakeSet(table, fileType == 1 ? "received" : "sent"));
        series->append(MakeSet(table, "failed"));
        chart->addSeries(series);
        AddAxes(*chart, *series, categories, Qt::Vertical, QStringLiteral("Faxes"));
        break;
    }
    case CStatisticsDialog::LineFailures:
    case CStatisticsDialog::UserFailures: {
        chart->setTitle(page == CStatisticsDialog::LineFailures ? QStringLiteral("Failure rate by line")
                                                                : QStringLiteral("Failure rate by user"));
        auto* series = new QBarSeries;
        series->append(MakeSet(table, "failedPercent"));
        chart->addSeries(series);
        AddAxes(*chart, *series, categories, Qt::Vertical, QStringLiteral("Failed %"));
        break;
    }
    case CStatisticsDialog::FailingNumbers: {
        chart->setTitle(QStringLiteral("The numbers that failed most"));
        auto* series = new QHorizontalBarSeries;
        series->append(MakeSet(table, "failures"));
        chart->addSeries(series);
        // The most failures at the top.
        QStringList reversed = categories;
        // Horizontal bars are laid out from the bottom up, so the table's first row would end at
        // the bottom. Names and values are both reversed: failures 9, 5, 2 become 2, 5, 9, and 9
        // stands on top beside its own number. Reversing only one would give numbers the wrong
        // bars.
        std::reverse(reversed.begin(), reversed.end());
        QBarSet* set = series->barSets().value(0);
        QList<qreal> values;
        for (int i = set->count(); i-- > 0;)
            values.append(set->at(i));
        // The set is emptied and refilled in place because the series already owns it.
        set->remove(0, set->count());
        set->append(values);
        AddAxes(*chart, *series, reversed, Qt::Horizontal, QStringLiteral("Failures"));
        break;
    }
    case CStatisticsDialog::PagesAndCosts: {
        chart->setTitle(fileType == 1 ? QStringLiteral("Pages by user") : QStringLiteral("Pages and call costs by user"));
        auto* series = new QBarSeries;
        series->append(MakeSet(table, "pages"));
        chart->addSeries(series);
        AddAxes(*chart, *series, categories, Qt::Vertical, QStringLiteral("Pages"));
        // A table without this column simply gets no cost line or right-hand axis.
        const int cost = ColumnOf(table, "callCost");
        if (cost >= 0) {
            // The costs on an axis of their own, on the right, as points joined by a line.
            auto* costs = new QLineSeries;
            costs->setName(QString::fromStdString(table.GetColumns()[cost].caption));
            costs->setPointsVisible(true);
            // A bar category's centre lies at its index, so the row number as x puts each point in
            // the middle of its user's bar.
            for (size_t row = 0; row < table.GetRows().size(); ++row)
                costs->append(static_cast<qreal>(row), Value(table, row, cost));
            chart->addSeries(costs);
            auto* axis = new QValueAxis;
            axis->setTitleText(costs->name());
            axis->setLabelFormat(QStringLiteral("%.2f"));
            chart->addAxis(axis, Qt::AlignRight);
            costs->attachAxis(axis);
            // The first horizontal axis is the category axis that AddAxes made for the bars.
            // Sharing it keeps line and bars aligned, while the costs keep their own scale on the
            // right.
            costs->attachAxis(chart->axes(Qt::Horizontal).value(0));
            StartAtZero(*axis);
        }
        break;
    }
    // Only the count of the pages, not a page; it is listed so that the switch names each value.
    case CStatisticsDialog::PageCount:
        break;
    }
    return chart;
}

// Draws chart into target of painter, laid out at the size of an exported picture whatever its
// size on the screen, which is given back after.
void RenderChart(QChart& chart, QPainter& painter, const QRectF& target)
{
    // The scene and its layout are those on the screen, so the chart must already sit in a view
    // and its size is put back at the end.
    const QSizeF shown = chart.size();
    chart.resize(kPictureWidth, kPictureHeight);
    // A resize alone leaves the layout for later; this applies it before the scene is drawn.
    chart.layout()->activate();
    chart.scene()->render(&painter, target, chart.sceneBoundingRect());
    chart.resize(shown);
}

}  // namespace

CStatisticsDialog::CStatisticsDialog(const CQueryStatistics& statistics, DWORD fileType, QWidget* parent)
    : QDialog(parent), m_fileType(fileType)
{
    setObjectName(QString::number(IDD_STATISTICS));
    setWindowTitle(QStringLiteral("Statistics"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QString::number(IDC_STATISTICS_PAGES));
    m_tabs->setAccessibleName(QStringLiteral("Statistics"));
    layout->addWidget(m_tabs, 1);
    // Made once and used for two tabs, each showing other columns of it.
    const CTextTable users = statistics.MakeTable(CQueryStatistics::Table::User);
    AddPage(PerDay, QStringLiteral("&Per Day"), statistics.MakeTable(CQueryStatistics::Table::Day), {});
    AddPage(LineFailures, QStringLiteral("By &Line"), statistics.MakeTable(CQueryStatistics::Table::Line), {});
    AddPage(UserFailures, QStringLiteral("By &User"), users, {"user", "faxes", "failed", "failedPercent"});
    AddPage(FailingNumbers, QStringLiteral("Failing &Numbers"), statistics.MakeTable(CQueryStatistics::Table::Number),
            {});
    AddPage(PagesAndCosts, fileType == 1 ? QStringLiteral("P&ages") : QStringLiteral("P&ages and Costs"), users,
            {"user", "pages", "callCost"});
    // Close is the one default button: Enter and Escape both close a dialog that only shows.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("2"));
    close->setDefault(true);
    QPushButton* exportButton = buttons->addButton(QStringLiteral("&Export..."), QDialogButtonBox::ActionRole);
    exportButton->setAutoDefault(false);
    exportButton->setObjectName(QString::number(IDC_STATISTICS_EXPORT));
    connect(exportButton, &QPushButton::clicked, this, &CStatisticsDialog::OnExport);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStatisticsDialog::accept);
    layout->addWidget(buttons);
    resize(1000, 560);
}

// Adds one tab. An empty columns list shows the whole table; otherwise only the named columns
// appear, in the table's order and not the list's. A name the table lacks is passed over. The
// chart always gets the full table, so it may draw from columns not listed.
void CStatisticsDialog::AddPage(Page page, const QString& title, const CTextTable& table,
                                const std::vector<const char*>& columns)
{
    auto* splitter = new QSplitter(Qt::Horizontal, m_tabs);
    // The view takes ownership of the chart.
    auto* view = new QChartView(MakeChart(page, table, m_fileType), splitter);
    view->setObjectName(QString::number(IDC_STATISTICS_CHART + page));
    view->setAccessibleName(view->chart()->title());
    view->setRenderHint(QPainter::Antialiasing);
    // The table of the numbers the chart draws: every column of its statistics, or those named.
    std::vector<int> shown;
    for (size_t i = 0; i < table.GetColumns().size(); ++i) {
        if (columns.empty() || std::find_if(columns.begin(), columns.end(), [&](const char* name) {
                                   return table.GetColumns()[i].name == name;
                               }) != columns.end())
            shown.push_back(static_cast<int>(i));
    }
    auto* numbers = new QTableWidget(static_cast<int>(table.GetRows().size()), static_cast<int>(shown.size()), splitter);
    numbers->setObjectName(QString::number(IDC_STATISTICS_TABLE + page));
    numbers->setAccessibleName(view->chart()->title() + QStringLiteral(" table"));
    numbers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrows move in it.
    numbers->setTabKeyNavigation(false);
    numbers->verticalHeader()->hide();
    for (size_t k = 0; k < shown.size(); ++k) {
        const CTextTable::CColumn& column = table.GetColumns()[shown[k]];
        numbers->setHorizontalHeaderItem(static_cast<int>(k), new QTableWidgetItem(QString::fromStdString(column.caption)));
        for (size_t row = 0; row < table.GetRows().size(); ++row) {
            const CTextTable::CCell& cell = table.GetRows()[row][shown[k]];
            auto* item = new QTableWidgetItem(QString::fromStdString(cell.text));
            // Numbers are set to the right so that their digits line up; the cell's text is shown
            // unchanged.
            if (cell.kind == CTextTable::Kind::Number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            numbers->setItem(static_cast<int>(row), static_cast<int>(k), item);
        }
    }
    numbers->resizeColumnsToContents();
    splitter->addWidget(view);
    splitter->addWidget(numbers);
    // The factors share out later changes of width, 3 parts to the chart and 2 to the table.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The chart takes most of the page at first, whatever the table's own size would ask.
    splitter->setSizes({600, 340});
    m_tabs->addTab(splitter, title);
    // Must stay paired with addTab, as a tab's index is used to find its entry here.
    m_pages.push_back({view, numbers});
}

// Writes the chart of one page to path, in the format its suffix names. On failure it returns
// FALSE with the reason in error, and Commit has then not succeeded. The chart on the screen is
// resized for the drawing and put back, although the method is const.
BOOL CStatisticsDialog::ExportChart(int page, const QString& path, DWORD& error) const
{
    if (page < 0 || page >= GetPageCount()) {
        error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    QChartView& view = *m_pages[page].chart;
    // Written whole: an export that fails half-way leaves the file that was there.
    CQtWholeFileDevice file;
    if (!file.Begin(path)) {
        error = Platform::GetLastError();
        return FALSE;
    }
    const QRectF target(0, 0, kPictureWidth, kPictureHeight);
    bool written;
    // Upper or lower case makes no difference; each suffix other than pdf gets PNG data.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(view.chart()->title());
        writer.setCreator(QStringLiteral("Orvane"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        written = painter.begin(&writer);
        if (written) {
            // The picture's layout scaled to the page, as vectors.
            const QRect sheet = painter.viewport();
            // The smaller of the two ratios fits the whole picture on the sheet without
            // distortion. A sheet of 3000 by 2000 gives min(2.5, 2.78) = 2.5, so the chart takes
            // 3000 by 1800 from the top left corner.
            const qreal scale = std::min(sheet.width() / target.width(), sheet.height() / target.height());
            RenderChart(*view.chart(), painter, QRectF(0, 0, target.width() * scale, target.height() * scale));
            // end finishes the document, so its result decides whether the PDF counts as written.
            // It must come before Commit.
            written = painter.end();
        }
    } else {
        QImage picture(kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the ground is painted first.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        RenderChart(*view.chart(), painter, target);
        // The painter must let go of the picture before it is saved.
        painter.end();
        written = picture.save(&file, "PNG");
    }
    // Neither drawing path gives a detailed reason, so both report a general write fault.
    // Returning here skips Commit.
    if (!written) {
        Platform::SetLastError(ERROR_WRITE_FAULT);
        error = ERROR_WRITE_FAULT;
        return FALSE;
    }
    if (!file.Commit()) {
        error = Platform::GetLastError();
        return FALSE;
    }
    return TRUE;
}

// Exports the chart of the current tab, offering its title as the file name. Cancel gives an empty
// path and ends without a message.
void CStatisticsDialog::OnExport()
{
    const int page = m_tabs->currentIndex();
    QString selected;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Chart"), m_pages[page].chart->chart()->title(),
        QStringLiteral("PNG picture (*.png);;PDF document (*.pdf)"), &selected);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets that of the chosen filter, since ExportChart picks the
    // format by suffix: "faxes" with the PDF filter becomes "faxes.pdf". A suffix the user typed
    // wins over the filter.
    if (QFileInfo(path).suffix().isEmpty())
        path += selected.startsWith(QLatin1String("PDF")) ? QStringLiteral(".pdf") : QStringLiteral(".png");
    DWORD error = 0;
    if (!ExportChart(page, path, error)) {
        const std::string text = "The chart cannot be written to " + path.toStdString() + ": " +
                                 CErrorText(error).GetText();
        Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK | Platform::MB_ICONSTOP);
    }
}
