// The preview window of a report: a print preview dialog that owns its printer and the report's
// layout, so that it stays open and can print or save the report after the job, its data and
// its extract are gone. Deletes itself when closed.
#pragma once

#include <QPrintPreviewDialog>

#include <memory>

class CReportLayout;
class QPrinter;

class CQtReportPreview : public QPrintPreviewDialog {
public:
    CQtReportPreview(std::unique_ptr<QPrinter> printer, std::shared_ptr<CReportLayout> layout,
                     QWidget* parent);
    ~CQtReportPreview() override;

private:
    void PaintPages(QPrinter* printer);

    std::unique_ptr<QPrinter> m_printer;
    std::shared_ptr<CReportLayout> m_layout;
};
