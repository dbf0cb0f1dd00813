// The report engine's output on Qt: previews in a window of their own, prints on the default
// printer, and where no printer is set up writes a PDF file instead, into the directory that
// the settings file names (section "Reports", key "PdfDirectory"; the user's documents folder by
// default), named after the report's title (made a safe file name; a name that is taken gets
// a number, so that no other file is ever replaced), and says where on the status bar. A PDF
// cannot make copies itself, so each copy is painted; so is every copy for a printer that
// cannot make them.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "reportengine/ReportRenderer.h"

class QWidget;

class CQtReportRenderer : public CReportRenderer {
public:
    // Previews belong to parent (null: top-level windows).
    explicit CQtReportRenderer(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    // Printing writes exactly this PDF file, printer or not (orvane-report).
    void SetPdfFile(const QString& path) { m_pdfFile = path; }
    // Printing writes PDF files into this directory, printer or not.
    void SetPdfDirectory(const QString& path) { m_pdfDirectory = path; }
    // The file the last print went to when it was a PDF; empty otherwise.
    const QString& GetLastPdfFile() const { return m_lastPdfFile; }

    BOOL Preview(const std::string& title, int left, int top, int width, int height,
                 std::shared_ptr<CReportLayout> layout, std::string& error) override;
    BOOL Print(WORD copies, const std::string& documentName, CReportLayout& layout,
               std::string& error) override;

private:
    BOOL PrintToPrinter(WORD copies, const QString& documentName, CReportLayout& layout,
                        std::string& error);
    // kExactly: the file at path is replaced; kNumbered: the file takes the name of path, or
    // "NAME (2).pdf", "NAME (3).pdf" and so on where that is taken, never anything's place.
    enum Naming { kExactly, kNumbered };
    BOOL WritePdf(const QString& path, Naming naming, WORD copies, const QString& documentName,
                  CReportLayout& layout, std::string& error);
    // The directory of PDF files made without a printer, made when missing; empty when none.
    QString GetPdfDirectory() const;

    QWidget* m_parent;
    QString m_pdfFile;
    QString m_pdfDirectory;
    QString m_lastPdfFile;
};
