/*
 * Draws a laid-out report through a painter that is already active. Each copy restarts the layout
 * and takes its pages one after another; for each page a font is fitted to the area, then the body
 * is drawn from the top and the footer against the bottom. Nothing is kept here between calls, but
 * the layout's position moves.
 */
#include "reportengine/QtReportPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <string>

#include "reportengine/ReportLayout.h"

namespace {

constexpr int kLandscapeWidth = 100;


// The pixel size of the font that fits lines lines of width characters into area.
QFont FitFont(const QRectF& area, int lines, int width, QPaintDevice& device)
{
    QFont font(CQtReportPainter::kFontFamily);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    constexpr int kProbe = 100;
    font.setPixelSize(kProbe);
    const QFontMetricsF metrics(font, &device);
    const qreal byHeight = area.height() / lines / metrics.lineSpacing();
    const qreal byWidth = area.width() / width / metrics.horizontalAdvance(QLatin1Char('M'));
    // Both factors scale the 100-pixel probe: a height of 3000 for 60 lines gives 50 a line, and
    // with a line spacing of 125 the factor is 0.4, so the size is 40. The cast rounds down so
    // that the text still fits, and 1 is the least size that QFont takes.
    font.setPixelSize(qMax(1, static_cast<int>(kProbe * qMin(byHeight, byWidth))));
    return font;
}

void PaintLine(QPainter& painter, const CReportLine& line, qreal top, qreal lineHeight,
               const QRectF& area, const QFont& normal, const QFont& bold)
{
    if (line.style == CReportLine::Style::Rule) {
        const qreal y = top + lineHeight / 2;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        return;
    }
    painter.setFont(line.style == CReportLine::Style::Bold ? bold : normal);
    const QRectF box(area.left(), top, area.width(), lineHeight);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(line.text));
}

void PaintPage(QPainter& painter, const CReportPage& page, const QRectF& area, QPaintDevice& device)
{
    const int lines = qMax(page.lines, 1);
    const QFont normal = FitFont(area, lines, qMax(page.width, 1), device);
    QFont bold = normal;
    bold.setBold(true);
    const qreal lineHeight = area.height() / lines;
    painter.setPen(QPen(Qt::black, qMax<qreal>(1.0, lineHeight / 20)));
    for (size_t i = 0; i < page.body.size() && static_cast<int>(i) < lines; ++i)
        PaintLine(painter, page.body[i], area.top() + i * lineHeight, lineHeight, area, normal, bold);
    // The footer is placed from the bottom, so a short body leaves its gap above the footer.
    const qreal footerTop = area.bottom() - page.footer.size() * lineHeight;
    for (size_t i = 0; i < page.footer.size(); ++i)
        PaintLine(painter, page.footer[i], footerTop + i * lineHeight, lineHeight, area, normal, bold);
}

}  // namespace

BOOL CQtReportPainter::Paint(CReportLayout& layout, QPagedPaintDevice& device, QPainter& painter,
                             int copies)
{
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // The painter's origin is the corner of the printable area, so the margins must not be added
    // again.
    const QRectF target(0, 0, area.width(), area.height());
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        layout.Restart();
        CReportPage page;
        while (layout.NextPage(page)) {
            // The painter's start has already opened the first page.
            if (!first && !device.newPage())
                return FALSE;
            first = false;
            PaintPage(painter, page, target, device);
        }
    }
    return TRUE;
}

bool CQtReportPainter::WantsLandscape(const CReportLayout& layout)
{
    return layout.GetWidth() > kLandscapeWidth;
}
