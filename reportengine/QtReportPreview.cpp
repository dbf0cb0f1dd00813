/*
 * Shows a report in a print preview that paints it again from its layout whenever the dialog asks.
 */
#include "reportengine/QtReportPreview.h"

#include <QPainter>
#include <QPrinter>

#include "reportengine/QtReportPainter.h"
#include "reportengine/ReportLayout.h"

// Bases are initialized before members, so the dialog gets the raw pointer while the parameter
// still owns the printer.
CQtReportPreview::CQtReportPreview(std::unique_ptr<QPrinter> printer,
                                   std::shared_ptr<CReportLayout> layout, QWidget* parent)
    : QPrintPreviewDialog(printer.get(), parent), m_printer(std::move(printer)),
      m_layout(std::move(layout))
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &CQtReportPreview::PaintPages);
}

CQtReportPreview::~CQtReportPreview() = default;

void CQtReportPreview::PaintPages(QPrinter* printer)
{
    QPainter painter(printer);
    // The dialog's printer makes its own copies; the preview shows one.
    CQtReportPainter::Paint(*m_layout, *printer, painter, 1);
}
