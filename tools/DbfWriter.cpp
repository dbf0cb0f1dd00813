/*
 * Builds a dBase table front to back. Fields and overrides are set first, Create writes a header
 * with count 0 to hold the place, AddRecord encodes rows into m_pending, which goes out in large
 * blocks, and Close appends the rest and writes the header again at offset 0. Fields and lengths
 * must not change between Create and Close, because a second header of another length would no
 * longer fit the records behind it.
 */
#include "tools/DbfWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "storage/KeepError.h"

namespace {

constexpr size_t kFlushSize = 256 * 1024;
constexpr size_t kNameBytes = 11;

// Low byte first: 321 with width 2 becomes the bytes 41 01 in hexadecimal.
void PutLittle(std::string& bytes, size_t offset, DWORD value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

BOOL WriteAll(Platform::CFileHandle& file, const std::string& bytes)
{
    DWORD done = 0;
    if (!file.Write(bytes.data(), DWORD(bytes.size()), &done))
        return FALSE;
    // A short write that the platform reports as success still counts as a failure.
    return done == bytes.size() ? TRUE : FailWith(ERROR_CAN_NOT_COMPLETE);
}

}  // namespace

CDbfWriter::CDbfWriter()
{
    SYSTEMTIME today{};
    Platform::GetLocalTime(today);
    // One byte holds the years since 1900, so 2026 is stored as 126.
    m_updateYear = BYTE(today.wYear - 1900);
    m_updateMonth = BYTE(today.wMonth);
    m_updateDay = BYTE(today.wDay);
}

CDbfWriter::~CDbfWriter()
{
    if (m_file.IsOpen())
        Close();
}

void CDbfWriter::AddField(const char* name, char type, int length, int decimals)
{
    m_fields.push_back({std::string(name).substr(0, kNameBytes - 1), type, length, decimals});
}

void CDbfWriter::SetUpdateDate(BYTE year, BYTE month, BYTE day)
{
    m_updateYear = year;
    m_updateMonth = month;
    m_updateDay = day;
}

WORD CDbfWriter::GetHeaderLength() const
{
    return m_headerLength ? *m_headerLength : WORD(32 * (m_fields.size() + 1) + 1);
}

WORD CDbfWriter::GetRecordLength() const
{
    if (m_recordLength)
        return *m_recordLength;
    // Starts at 1 for the deletion flag, so fields of 8, 6 and 20 give 35.
    int length = 1;
    for (const CField& field : m_fields)
        length += field.length;
    return WORD(length);
}

std::string CDbfWriter::EncodeHeader(DWORD count) const
{
    // Descriptors and terminator as they would naturally stand, then cut or zero-padded to the
    // header length.
    std::string bytes(32, '\0');
    bytes[0] = char(m_version);
    bytes[1] = char(m_updateYear);
    bytes[2] = char(m_updateMonth);
    bytes[3] = char(m_updateDay);
    // An override also wins over the real count that Close passes in.
    PutLittle(bytes, 4, m_storedCount ? *m_storedCount : count, 4);
    PutLittle(bytes, 8, GetHeaderLength(), 2);
    PutLittle(bytes, 10, GetRecordLength(), 2);
    for (const CField& field : m_fields) {
        std::string descriptor(32, '\0');
        memcpy(descriptor.data(), field.name.data(), field.name.size());
        descriptor[11] = field.type;
        descriptor[16] = char(field.length);
        descriptor[17] = char(field.decimals);
        bytes += descriptor;
    }
    // The default header length counts this byte either way; without it the padding below puts a
    // zero there.
    if (m_terminator)
        bytes += '\x0D';
    bytes.resize(GetHeaderLength(), '\0');
    return bytes;
}

std::string CDbfWriter::EncodeRecord(const std::vector<std::string>& values, bool deleted) const
{
    std::string record(1, deleted ? '*' : ' ');
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const CField& field = m_fields[i];
        std::string text = i < values.size() ? values[i] : std::string();
        text.resize(std::min(text.size(), size_t(field.length)));
        // Taken after the cut, so it cannot fall below zero; 42 in a numeric field of 6 gets four
        // blanks in front.
        const size_t pad = size_t(field.length) - text.size();
        if (field.type == 'N')
            record += std::string(pad, ' ') + text;
        else
            record += text + std::string(pad, ' ');
    }
    record.resize(GetRecordLength(), ' ');
    return record;
}

BOOL CDbfWriter::Create(const char* path)
{
    m_records = 0;
    m_pending.clear();
    if (!m_file.Open(path, Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                     Platform::SHARE_READ_WRITE,
                     Platform::Disposition::CreateAlways))
        return FALSE;
    if (!WriteAll(m_file, EncodeHeader(0)))
        return CloseKeepError(m_file);
    return TRUE;
}

BOOL CDbfWriter::AddRecord(const std::vector<std::string>& values, bool deleted)
{
    if (!m_file.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    m_pending += EncodeRecord(values, deleted);
    ++m_records;
    // Below the block size nothing is written yet, so a disk error may show up at a later record
    // or in Close.
    return m_pending.size() < kFlushSize || FlushPending();
}

BOOL CDbfWriter::FlushPending()
{
    const BOOL written = WriteAll(m_file, m_pending);
    // Emptied even after a failure, so a block is not written twice.
    m_pending.clear();
    return written;
}

BOOL CDbfWriter::Close()
{
    if (!m_file.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (m_endOfFileMarker)
        m_pending += '\x1A';
    const std::string header = EncodeHeader(m_records);
    DWORD done = 0;
    // The records go first: if they fail, the header on disk keeps the count Create gave it.
    if (!FlushPending() || !m_file.WriteAt(0, header.data(), DWORD(header.size()), &done))
        return CloseKeepError(m_file);
    if (done != header.size()) {
        FailWith(ERROR_CAN_NOT_COMPLETE);
        return CloseKeepError(m_file);
    }
    return m_file.Close();
}

BOOL CDbfWriter::Write(const char* path, const std::vector<std::vector<std::string>>& records)
{
    if (!Create(path))
        return FALSE;
    for (const std::vector<std::string>& values : records) {
        if (!AddRecord(values)) {
            // Closed without the final header, so the destructor has nothing left to finish.
            CloseKeepError(m_file);
            return FALSE;
        }
    }
    return Close();
}
