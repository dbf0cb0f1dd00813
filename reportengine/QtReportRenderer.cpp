#include "reportengine/QtReportRenderer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/ProfileFile.h"
#include "platform/UserInterface.h"
#include "reportengine/QtReportPainter.h"
#include "reportengine/QtReportPreview.h"
#include "reportengine/QtWholeFileDevice.h"
#include "reportengine/ReportJob.h"
#include "reportengine/ReportLayout.h"
#include "storage/ErrorText.h"

namespace {

constexpr int kPdfResolution = 300;
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 1000;

// The report engine's texts are UTF-8.
QString FromReportText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ToStd(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A file name from the report's title: characters a file name cannot hold, or that a shell
// or another system would take apart, become blanks.
QString FileNameOf(const QString& title)
{
    QString name;
    for (const QChar c : title) {
        name += (c.isLetterOrNumber() || QStringLiteral(" -_().,@+").contains(c)) ? c : QChar(' ');
    }
    name = name.simplified();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name.left(120);
}

// "The PDF file PATH cannot be written", with the reason when there is one.
std::string CannotWritePdf(const QString& path, DWORD error)
{
    std::string text = "The PDF file " + ToStd(path) + " cannot be written";
    if (QFileInfo(path).isDir())
        return text + ": it is a folder.";
    if (error == ERROR_SUCCESS)
        return text + ".";
    return text + ": " + CErrorText(error).GetText();
}

void SetPageOrientation(QPagedPaintDevice& device, const CReportLayout& layout)
{
    device.setPageOrientation(CQtReportPainter::WantsLandscape(layout) ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
}

}  // namespace

BOOL CQtReportRenderer::Preview(const std::string& title, int left, int top, int width,
                                int height, std::shared_ptr<CReportLayout> layout,
                                std::string& error)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetPageOrientation(*printer, *layout);
    auto* preview = new CQtReportPreview(std::move(printer), std::move(layout), m_parent);
    preview->setWindowTitle(FromReportText(title));
    preview->setObjectName(QStringLiteral("ReportPreview"));
    preview->resize(width == CReportJob::kUseDefault ? kDefaultWidth : width,
                    height == CReportJob::kUseDefault ? kDefaultHeight : height);
    preview->move(left, top);
    preview->show();
    return TRUE;
}

BOOL CQtReportRenderer::Print(WORD copies, const std::string& documentName,
                              CReportLayout& layout, std::string& error)
{
    const QString name = FromReportText(documentName);
    if (!m_pdfFile.isEmpty())
        return WritePdf(m_pdfFile, copies, name, layout, error);
    if (m_pdfDirectory.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
        return PrintToPrinter(copies, name, layout, error);
    const QString path = MakePdfPath(name);
    if (path.isEmpty()) {
        error = "No directory for the report's PDF file can be made.";
        return FALSE;
    }
    if (!WritePdf(path, copies, name, layout, error))
        return FALSE;
    const std::string message = "Report written to " + ToStd(QDir::toNativeSeparators(path));
    Platform::GetUserInterface().SetStatusText(message.c_str());
    return TRUE;
}

BOOL CQtReportRenderer::PrintToPrinter(WORD copies, const QString& documentName,
                                       CReportLayout& layout, std::string& error)
{
    m_lastPdfFile.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    SetPageOrientation(printer, layout);
    printer.setCopyCount(copies);
    const bool printerCopies = printer.supportsMultipleCopies();
    if (!printerCopies)
        printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "The printer " + ToStd(printer.printerName()) + " cannot be used.";
        return FALSE;
    }
    const BOOL painted = CQtReportPainter::Paint(layout, printer, painter, printerCopies ? 1 : copies);
    if (!painter.end() || !painted) {
        error = "The report could not be printed on " + ToStd(printer.printerName()) + ".";
        return FALSE;
    }
    return TRUE;
}

BOOL CQtReportRenderer::WritePdf(const QString& path, WORD copies, const QString& documentName,
                                 CReportLayout& layout, std::string& error)
{
    m_lastPdfFile.clear();
    // Qt's PDF writer reports no failed write: it writes into a device that keeps the first
    // one, and the file takes the target's place only when all of it was written.
    CQtWholeFileDevice file;
    if (!file.Begin(path)) {
        error = CannotWritePdf(path, Platform::GetLastError());
        return FALSE;
    }
    BOOL painted = FALSE;
    bool ended = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(documentName);
        writer.setCreator(QStringLiteral("Orvane"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        SetPageOrientation(writer, layout);
        QPainter painter;
        if (painter.begin(&writer)) {
            // A PDF file has no copy count: each copy is painted.
            painted = CQtReportPainter::Paint(layout, writer, painter, copies);
            ended = painter.end();
        }
    }
    if (!painted || !ended) {
        error = CannotWritePdf(path, ERROR_SUCCESS);
        return FALSE;
    }
    if (!file.Commit()) {
        error = CannotWritePdf(path, Platform::GetLastError());
        return FALSE;
    }
    m_lastPdfFile = path;
    return TRUE;
}

QString CQtReportRenderer::MakePdfPath(const QString& documentName) const
{
    QString directory = m_pdfDirectory;
    if (directory.isEmpty()) {
        char setting[1024] = {};
        Platform::GetProfileString(Platform::GetSettingsFilePath().c_str(), "Reports",
                                   "PdfDirectory", "", setting, sizeof setting);
        directory = QString::fromUtf8(setting);
    }
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (directory.isEmpty() || !QDir().mkpath(directory))
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString base = FileNameOf(documentName) + QLatin1Char(' ') + stamp;
    QString path = QDir(directory).filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(directory).filePath(base + QStringLiteral(" (%1).pdf").arg(n));
    return path;
}
