/*
 * Sends the shown rows through CResultPrinter into a stdio file and reports a failure as an error
 * code; error is left untouched on success.
 */
#include "windows/ListExport.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include <QFile>
#include <QFileInfo>

#include "browser/PxQueueDoc.h"
#include "platform/LastError.h"
#include "query/QueryDefinition.h"
#include "windows/QueueListModel.h"

CResultPrinter::Format CListExport::FormatOfPath(const QString& path)
{
    // Only the part after the last dot counts, in either case: "list.old.CSV" is csv, "list" is
    // tsv.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return CResultPrinter::Format::Csv;
    if (suffix == QLatin1String("json"))
        return CResultPrinter::Format::Json;
    return CResultPrinter::Format::Tsv;
}

BOOL CListExport::Write(const CQueueListModel& model, const CPxQueueDoc& document, const QString& path,
                        CResultPrinter::Format format, DWORD& error)
{
    const CResultList& list = model.GetResultList();
    // Checked before fopen, whose "wb" would empty an existing file.
    if (!list.GetResult()) {
        error = ERROR_INVALID_DATA;
        return FALSE;
    }
    const QByteArray nativePath = QFile::encodeName(path);
    FILE* output = fopen(nativePath.constData(), "wb");
    if (!output) {
        error = Platform::ErrorFromErrno(errno);
        return FALSE;
    }
    const CQueryDefinition* definition = document.GetDefinition();
    BOOL written;
    try {
        written = CResultPrinter(output, format)
                      .Print(list, list.GetRows(), document.GetTitle(), definition ? definition->GetFileType() : 0);
    } catch (const std::bad_alloc&) {
        // Lets a lack of memory take the same errno path as a write failure.
        errno = ENOMEM;
        written = FALSE;
    }
    // Saved first, because fclose can change errno.
    const int writeErrno = errno;
    // Buffered data may reach the disk only here, so a full disk can show up this late. If
    // printing had already failed, its own error is kept.
    if (fclose(output) != 0 && written) {
        written = FALSE;
        error = Platform::ErrorFromErrno(errno);
    } else if (!written) {
        error = Platform::ErrorFromErrno(writeErrno);
    }
    if (!written)
        remove(nativePath.constData());
    return written;
}
