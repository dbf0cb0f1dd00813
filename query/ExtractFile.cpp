/*
 * Writes an extract into an existing file: a header copied from the header table, then the raw
 * records added one at a time through a buffer. The order of calls is Open, any number of Add,
 * then Finish, which puts the final count into the header. A failure once the file is open goes
 * through Abandon, which empties and closes it, so later calls of Add and Finish fail with
 * ERROR_INVALID_HANDLE.
 */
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
    // Finish closes the file, so only an unfinished extract is emptied here.
    if (m_file.IsOpen())
        Abandon();
}

BOOL CExtractFile::Open(const char* path)
{
    if (!m_header.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (!m_file.Open(path, Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                     Platform::Disposition::OpenExisting))
        return FALSE;
    try {
        // Before each Add the buffer holds at most 1048575 bytes, so this capacity always takes
        // one more record.
        m_buffer.reserve(kBufferBytes + m_header.GetRecordLength());
    } catch (const std::bad_alloc&) {
        FailWith(ERROR_OUTOFMEMORY);
        return Abandon();
    }
    // The count is not known yet: the header is written again when the extract is finished.
    if (!m_header.WriteHeaderCopy(m_file, 0))
        return Abandon();
    return TRUE;
}

BOOL CExtractFile::Add(const CQueueTable& table)
{
    const BYTE* record = table.GetRecordBuffer();
    const DWORD length = m_header.GetRecordLength();
    if (!m_file.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (!record || table.GetRecordLength() != length) {
        FailWith(ERROR_INVALID_DATA);
        return Abandon();
    }
    // Room for one more record was reserved beyond the piece: no reallocation here.
    m_buffer.insert(m_buffer.end(), record, record + length);
    ++m_count;
    // Below the limit nothing is written, so a write error may show only at a later Add or in
    // Finish.
    return m_buffer.size() < kBufferBytes || WriteBuffer();
}

BOOL CExtractFile::Finish()
{
    if (!m_file.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    // The last piece must go out before the seek, or it would land at the start of the file.
    if (!WriteBuffer())
        return FALSE;
    if (!m_file.Seek(0) || !m_header.WriteHeaderCopy(m_file, m_count))
        return Abandon();
    return m_file.Close() ? TRUE : Abandon();
}

BOOL CExtractFile::WriteBuffer()
{
    DWORD done = 0;
    const DWORD size = DWORD(m_buffer.size());
    if (size > 0 && !m_file.Write(m_buffer.data(), size, &done))
        return Abandon();
    // A short write that reports success sets no error of its own, so one is set here. With an
    // empty buffer both numbers are 0 and this passes.
    if (done != size) {
        FailWith(ERROR_CAN_NOT_COMPLETE);
        return Abandon();
    }
    m_buffer.clear();
    return TRUE;
}

BOOL CExtractFile::Abandon()
{
    // Taken first, because emptying the file may replace the error that the caller should see.
    const DWORD error = Platform::GetLastError();
    m_file.SetEndOfFile(0);
    Platform::SetLastError(error);
    m_buffer.clear();
    return CloseKeepError(m_file);
}
