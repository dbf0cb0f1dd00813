#include "windows/list/ListExport.h"

#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <QFile>
#include <QFileInfo>

#include "browser/PxQueueDoc.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/WholeFileWriter.h"
#include "query/QueryDefinition.h"
#include "windows/list/QueueListModel.h"

CResultPrinter::Format CListExport::FormatOfPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return CResultPrinter::Format::Csv;
    if (suffix == QLatin1String("json"))
        return CResultPrinter::Format::Json;
    return CResultPrinter::Format::Tsv;
}

namespace {

#ifdef _WIN32
// Windows has no stream over functions of one's own: the printer writes to a temporary file of
// the user's (deleted when closed), whose bytes then go to the whole-file writer.
FILE* OpenPrinterStream(Platform::CWholeFileWriter&)
{
    char* name = _tempnam(Platform::GetTempDirectory().c_str(), "orvx");
    FILE* output = name ? fopen(name, "w+bTD") : nullptr;
    free(name);
    return output;
}

BOOL PassPrintedBytes(FILE* output, Platform::CWholeFileWriter& writer)
{
    if (fflush(output) != 0 || fseek(output, 0, SEEK_SET) != 0)
        return FALSE;
    char block[64 * 1024];
    size_t got;
    while ((got = fread(block, 1, sizeof block, output)) > 0) {
        if (!writer.Write(block, got))
            return FALSE;
    }
    return !ferror(output);
}
#else
// The printer writes to a stream; the stream's bytes go to the whole-file writer, whose failure
// the printer sees as a failed write (errno EIO).
ssize_t WriteToWriter(void* cookie, const char* data, size_t size)
{
    if (!static_cast<Platform::CWholeFileWriter*>(cookie)->Write(data, size)) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

FILE* OpenPrinterStream(Platform::CWholeFileWriter& writer)
{
    cookie_io_functions_t functions = {};
    functions.write = WriteToWriter;
    return fopencookie(&writer, "w", functions);
}

BOOL PassPrintedBytes(FILE*, Platform::CWholeFileWriter&)
{
    return TRUE;  // they went to the writer as they were printed
}
#endif

}  // namespace

BOOL CListExport::Write(const CQueueListModel& model, const CPxQueueDoc& document, const QString& path,
                        CResultPrinter::Format format, DWORD& error)
{
    const CResultList& list = model.GetResultList();
    if (!list.GetResult()) {
        error = ERROR_INVALID_DATA;
        return FALSE;
    }
    // Written whole: an export that fails half-way leaves the file that was there.
    Platform::CWholeFileWriter writer;
    if (!writer.Begin(QFile::encodeName(path).constData())) {
        error = Platform::GetLastError();
        return FALSE;
    }
    FILE* output = OpenPrinterStream(writer);
    if (!output) {
        error = ERROR_OUTOFMEMORY;
        return FALSE;
    }
    const CQueryDefinition* definition = document.GetDefinition();
    BOOL printed;
    try {
        CResultPrinter printer(output, format);
        // The query's own contact columns as the list shows them; none added.
        printer.SetContactBook(document.GetContactBook(), FALSE);
        printed = printer.Print(list, list.GetRows(), document.GetTitle(), definition ? definition->GetFileType() : 0);
    } catch (const std::bad_alloc&) {
        writer.Fail(ERROR_OUTOFMEMORY);
        printed = FALSE;
    }
    if (printed && !PassPrintedBytes(output, writer))
        printed = FALSE;
    const bool closed = fclose(output) == 0;
    if (!printed || !closed) {
        // The writer holds the reason of a failed write; anything else the printer met.
        writer.Fail(ERROR_WRITE_FAULT);
        error = Platform::GetLastError();
        writer.Discard();
        return FALSE;
    }
    if (!writer.Commit()) {
        error = Platform::GetLastError();
        return FALSE;
    }
    return TRUE;
}
