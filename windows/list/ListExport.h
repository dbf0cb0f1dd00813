// File, "Export List...": the rows the record list shows, in the order it shows them, written
// to a file with the writer orvane-query prints with (tsv, csv or json, UTF-8), so that the
// file is what orvane-query gives for the same query and order.
#pragma once

#include <QString>

#include "browser/ResultPrinter.h"
#include "platform/Types.h"

class CPxQueueDoc;
class CQueueListModel;

class CListExport {
public:
    // The format a file name asks for by its suffix (.csv, .json, else tsv).
    static CResultPrinter::Format FormatOfPath(const QString& path);
    // Writes the shown rows to path, whole: FALSE with the error code when the file cannot be
    // made or written, and the file that was at path stays as it was.
    static BOOL Write(const CQueueListModel& model, const CPxQueueDoc& document, const QString& path,
                      CResultPrinter::Format format, DWORD& error);
};
