#include "reportengine/QtReportRenderer.h"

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

// Numbers given to a PDF file whose name is taken, after which something else is wrong.
constexpr int kMostNumbers = 9999;
// The bytes of a PDF file's name before its number and extension: far inside the 255 that a
// name may have, and inside what the whole-file writer's temporary name repeats of it.
constexpr qsizetype kNameBytes = 160;

qsizetype Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// A file name from the report's title: what a name cannot hold or another system on a share
// refuses (separators, control and format characters, : * ? " < > |) becomes a blank, runs of
// blanks one, leading dots and blanks go (no hidden file), and the name ends at a character's
// end within kNameBytes. A title that leaves nothing gives "Report".
QString FileNameOf(const QString& title)
{
    QString name;
    for (const char32_t c : title.toUcs4()) {
        const bool refused = !QChar::isPrint(c) ||
                             (c < 0x80 && QStringLiteral("\\/:*?\"<>|").contains(QChar(c)));
        if (refused)
            name += QLatin1Char(' ');
        else
            name += QString::fromUcs4(&c, 1);
    }
    name = name.simplified();
    qsizetype start = 0;
    while (start < name.size() && (name[start] == QLatin1Char('.') || name[start] == QLatin1Char(' ')))
        ++start;
    QString bounded;
    qsizetype bytes = 0;
    for (const char32_t c : QStringView(name).mid(start).toUcs4()) {
        bytes += Utf8Length(c);
        if (bytes > kNameBytes)
            break;
        bounded += QString::fromUcs4(&c, 1);
    }
    while (bounded.endsWith(QLatin1Char(' ')))
        bounded.chop(1);
    return bounded.isEmpty() ? QStringLiteral("Report") : bounded;
}

// "NAME (number).pdf" for the path "NAME.pdf".
QString NumberedPath(const QString& path, int number)
{
    return path.chopped(4) + QStringLiteral(" (%1).pdf").arg(number);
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
                                int height, std::shared_ptr<CReportLayout> layout, std::string&)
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
        return WritePdf(m_pdfFile, kExactly, copies, name, layout, error);
    if (m_pdfDirectory.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
        return PrintToPrinter(copies, name, layout, error);
    const QString directory = GetPdfDirectory();
    if (directory.isEmpty()) {
        error = "No directory for the report's PDF file can be made.";
        return FALSE;
    }
    const QString path = QDir(directory).filePath(FileNameOf(name) + QStringLiteral(".pdf"));
    if (!WritePdf(path, kNumbered, copies, name, layout, error))
        return FALSE;
    const std::string message = "Report written to " + ToStd(QDir::toNativeSeparators(m_lastPdfFile));
    Platform::GetUserInterface().SetStatusText(message.c_str());
    return TRUE;
}

BOOL CQtReportRenderer::PrintToPrinter(WORD copies, const QString& documentName,
                                       CReportLayout& layout, std::string& error)
{
    // Cleared before anything can fail, so that an earlier PDF is not taken for the result of this
    // job.
    m_lastPdfFile.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    SetPageOrientation(printer, layout);
    printer.setCopyCount(copies);
    // Copies are made either by the printer or by Paint, not by both. For three copies, a printer
    // that supports them gets a count of 3 and one painting; another gets a count of 1 and three
    // paintings.
    const bool printerCopies = printer.supportsMultipleCopies();
    if (!printerCopies)
        printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "The printer " + ToStd(printer.printerName()) + " cannot be used.";
        return FALSE;
    }
    const BOOL painted = CQtReportPainter::Paint(layout, printer, painter, printerCopies ? 1 : copies);
    // end has to come first in the condition: after a failed painting the other order would skip
    // it.
    if (!painter.end() || !painted) {
        error = "The report could not be printed on " + ToStd(printer.printerName()) + ".";
        return FALSE;
    }
    return TRUE;
}

BOOL CQtReportRenderer::WritePdf(const QString& path, Naming naming, WORD copies,
                                 const QString& documentName, CReportLayout& layout,
                                 std::string& error)
{
    m_lastPdfFile.clear();
    // Qt's PDF writer reports no failed write: it writes into a device that keeps the first
    // one, and the file takes its name only when all of it was written.
    CQtWholeFileDevice file;
    const bool numbered = naming == kNumbered;
    if (!file.Begin(path, numbered ? Platform::CWholeFileWriter::kNewFile
                                   : Platform::CWholeFileWriter::kDefaultPermissions)) {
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
    // A name that another report or anything else has, even one taken while the pages were
    // painted, gives the next number.
    QString placed = path;
    BOOL committed = file.Commit();
    for (int number = 2; !committed && numbered && number <= kMostNumbers &&
                         Platform::GetLastError() == ERROR_ALREADY_EXISTS;
         ++number) {
        placed = NumberedPath(path, number);
        committed = file.CommitAs(placed);
    }
    if (!committed) {
        error = CannotWritePdf(placed, Platform::GetLastError());
        return FALSE;
    }
    m_lastPdfFile = placed;
    return TRUE;
}

QString CQtReportRenderer::GetPdfDirectory() const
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
    return directory;
}
