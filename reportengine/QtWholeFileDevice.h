// A QIODevice over the platform's whole-file writer, for Qt writers that take a device (the PDF
// writer): what they write goes to a temporary file beside the target, every write checked, and
// the target is replaced only by a Commit after a device none of whose writes failed. Qt's
// writers do not report a failed write; this device keeps the first one for Commit to refuse.
#pragma once

#include <QIODevice>
#include <QString>

#include "platform/Types.h"
#include "platform/WholeFileWriter.h"

class CQtWholeFileDevice : public QIODevice {
public:
    CQtWholeFileDevice() = default;
    ~CQtWholeFileDevice() override;

    // Opens the device for writing into a temporary file for path (options: the writer's).
    // FALSE with the last error.
    BOOL Begin(const QString& path, DWORD options = Platform::CWholeFileWriter::kDefaultPermissions);
    // Closes the device and puts the file in the target's place; FALSE with the last error
    // (the target then stays as it was). A device that is dropped uncommitted leaves no file.
    BOOL Commit();
    // A new file's Commit under another name (Platform::CWholeFileWriter::CommitAs).
    BOOL CommitAs(const QString& path);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    Platform::CWholeFileWriter m_writer;
};
