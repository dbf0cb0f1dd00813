#include "query/ExtractFile.h"

#include <new>

#include "platform/LastError.h"
#include "storage/DbfTable.h"
#include "storage/KeepError.h"

namespace {

// Records are written in pieces of about this size.
constexpr size_t kBufferBytes = 1u << 20;

}  // namespace

CExtractFile::CExtractFile(CQueueTable& headerTable) : m_header(headerTable) {}

CExtractFile::~CExtractFile()
{
    if (m_file.IsOpen() || m_writer.IsOpen())
        Abandon();
}

BOOL CExtractFile::Open(const char* path)
{
    if (!m_header.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (!m_file.Open(path, Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                     Platform::Disposition::OpenExisting))
        return FALSE;
    if (!m_writer.Begin(path, Platform::CWholeFileWriter::kOwnerOnly))
        return Abandon();
    try {
        m_buffer.reserve(kBufferBytes + m_header.GetRecordLength());
    } catch (const std::bad_alloc&) {
        FailWith(ERROR_OUTOFMEMORY);
        return Abandon();
    }
    // The count is not known yet: the header is written again when the extract is finished.
    if (!m_header.WriteHeaderCopy(m_writer.GetFile(), 0))
        return Abandon();
    return TRUE;
}

BOOL CExtractFile::Add(const CQueueTable& table)
{
    const BYTE* record = table.GetRecordBuffer();
    const DWORD length = m_header.GetRecordLength();
    if (!m_writer.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (!record || table.GetRecordLength() != length) {
        FailWith(ERROR_INVALID_DATA);
        return Abandon();
    }
    // Room for one more record was reserved beyond the piece: no reallocation here.
    m_buffer.insert(m_buffer.end(), record, record + length);
    ++m_count;
    return m_buffer.size() < kBufferBytes || WriteBuffer();
}

BOOL CExtractFile::Finish()
{
    if (!m_writer.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (!WriteBuffer())
        return FALSE;
    if (!m_writer.GetFile().Seek(0) || !m_header.WriteHeaderCopy(m_writer.GetFile(), m_count))
        return Abandon();
    // The caller's file is let go just before the new one takes its place, which a handle that
    // does not share deletion would stop.
    m_file.Close();
    if (!m_writer.Commit())
        return Abandon();
    return TRUE;
}

BOOL CExtractFile::WriteBuffer()
{
    if (!m_buffer.empty() && !m_writer.Write(m_buffer.data(), m_buffer.size()))
        return Abandon();
    m_buffer.clear();
    return TRUE;
}

BOOL CExtractFile::Abandon()
{
    const DWORD error = Platform::GetLastError();
    m_writer.Discard();
    m_buffer.clear();
    m_file.Close();
    Platform::SetLastError(error);
    return FALSE;
}
