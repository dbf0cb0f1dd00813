/*
 * Passes a writer's bytes straight on to a whole-file writer: Begin opens the device for one path,
 * the writes follow, and either commit closes the device before it asks for the file to be put in
 * place.
 */
#include "reportengine/QtWholeFileDevice.h"

#include <QFile>

CQtWholeFileDevice::~CQtWholeFileDevice()
{
    if (isOpen())
        QIODevice::close();
}

BOOL CQtWholeFileDevice::Begin(const QString& path, DWORD options)
{
    if (isOpen())
        QIODevice::close();
    if (!m_writer.Begin(QFile::encodeName(path).constData(), options))
        return FALSE;
    // Unbuffered: each write reaches the writer, and its failure the caller, at once.
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered) ? TRUE : FALSE;
}

BOOL CQtWholeFileDevice::Commit()
{
    if (isOpen())
        QIODevice::close();
    return m_writer.Commit();
}

BOOL CQtWholeFileDevice::CommitAs(const QString& path)
{
    if (isOpen())
        QIODevice::close();
    return m_writer.CommitAs(QFile::encodeName(path).constData());
}

qint64 CQtWholeFileDevice::readData(char*, qint64)
{
    return -1;
}

qint64 CQtWholeFileDevice::writeData(const char* data, qint64 size)
{
    // A result of -1 is how a QIODevice tells its caller of a failed write.
    if (size < 0 || !m_writer.Write(data, static_cast<size_t>(size)))
        return -1;
    return size;
}
