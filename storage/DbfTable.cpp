#include "storage/DbfTable.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "storage/ByteWord.h"
#include "storage/DateTimeFormat.h"
#include "storage/KeepError.h"

namespace {

// Waits between attempts of a read, write or lock; 0 closes the list.
constexpr DWORD kRetrySchedule[] = {100, 200, 400, 1000, 0};
constexpr int kRetryEntries = sizeof kRetrySchedule / sizeof kRetrySchedule[0];
constexpr DWORD kLockPollMs = 10;
// An append's search under the lock starts with a block this small, so that the lock is held
// only as long as the search needs.
constexpr DWORD kLockedSearchBytes = 16 * 1024;

constexpr DWORD kHeaderSize = 32;
constexpr DWORD kDescriptorSize = 32;
constexpr DWORD kMinHeaderLength = 32;
constexpr DWORD kMaxHeaderLength = 3000;
constexpr DWORD kMinRecordLength = 2;
constexpr DWORD kMaxRecordLength = 20000;
constexpr BYTE kVersion = 3;
constexpr BYTE kLiveFlag = ' ';
constexpr BYTE kDeletedFlag = '*';
constexpr BYTE kHeaderTerminator = 0x0D;
constexpr int kTimeLength = 6;

// The whole file as far as any table can reach.
constexpr uint64_t kLockOffset = 0;
constexpr uint64_t kLockLength = 0xFFFFFFFFu;


DWORD ReadWord(const BYTE* bytes)
{
    return bytes[0] | (DWORD(bytes[1]) << 8);
}

DWORD ReadDword(const BYTE* bytes)
{
    return bytes[0] | (DWORD(bytes[1]) << 8) | (DWORD(bytes[2]) << 16) | (DWORD(bytes[3]) << 24);
}

void PutWord(BYTE* bytes, DWORD value)
{
    bytes[0] = BYTE(value);
    bytes[1] = BYTE(value >> 8);
}

void PutDword(BYTE* bytes, DWORD value)
{
    PutWord(bytes, value);
    PutWord(bytes + 2, value >> 16);
}

bool IsDigit(BYTE c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits from at most count bytes, of which only available exist; stops at the first
// non-digit. A number past what 32 bits hold reads as the largest they hold.
unsigned ReadDigits(const BYTE* text, int count, int available)
{
    const int length = std::min(count, std::max(available, 0));
    uint64_t value = 0;
    for (int i = 0; i < length && IsDigit(text[i]); ++i)
        value = std::min<uint64_t>(value * 10 + unsigned(text[i] - '0'), UINT32_MAX);
    return unsigned(value);
}

// Writes value as width zero-padded digits at position, right to left, keeping its lowest
// digits; positions at or beyond available are not touched.
void PutDigits(BYTE* field, int available, int position, int width, unsigned value)
{
    for (int i = position + width - 1; i >= position; --i) {
        if (i < available)
            field[i] = BYTE('0' + value % 10);
        value /= 10;
    }
}

constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of each byte above 0x20. The low seven bits plus 0x5F reach the high bit only
// above 0x20 and never carry into the next byte.
uint64_t TextBytes(uint64_t word)
{
    return (((word & kLowBits) + 0x5F5F5F5F5F5F5F5FULL) | word) & kHighBits;
}

// The high bit of each NUL byte.
uint64_t NulBytes(uint64_t word)
{
    return ~(((word & kLowBits) + kLowBits) | word) & kHighBits;
}

// The count (1-7) bytes at bytes as a word, the bytes beyond them zero. The load takes eight
// bytes inside the record buffer, which ends at last: those from bytes on, or else the eight
// that end with the count bytes; as the buffer holds at least the 32-byte minimum header, these
// start inside it.
uint64_t LoadPart(const BYTE* bytes, size_t count, const BYTE* last)
{
    static_assert(kMinHeaderLength >= 16);
    const unsigned unused = unsigned(8 - count) * 8;
    if (last - bytes >= 8)
        return LoadByteWord(bytes) << unused >> unused;
    return LoadByteWord(bytes + count - 8) >> unused;
}

// The first byte above 0x20 in [text, end), or end.
const BYTE* SkipLeadingBlanks(const BYTE* text, const BYTE* end, const BYTE* last)
{
    for (; end - text >= 8; text += 8) {
        if (const uint64_t found = TextBytes(LoadByteWord(text)))
            return text + __builtin_ctzll(found) / 8;
    }
    if (text == end)
        return end;
    // The zero bytes beyond the part are not text.
    const uint64_t found = TextBytes(LoadPart(text, size_t(end - text), last));
    return found ? text + __builtin_ctzll(found) / 8 : end;
}

// The end of the last byte above 0x20 in [text, end), or text; searched from the end, as the
// blanks that fill a field follow its text.
const BYTE* TextEnd(const BYTE* text, const BYTE* end, const BYTE* last)
{
    for (; end - text >= 8; end -= 8) {
        if (const uint64_t found = TextBytes(LoadByteWord(end - 8)))
            return end - 8 + (63 - __builtin_clzll(found)) / 8 + 1;
    }
    if (end == text)
        return text;
    const uint64_t found = TextBytes(LoadPart(text, size_t(end - text), last));
    return found ? text + (63 - __builtin_clzll(found)) / 8 + 1 : text;
}

// The first NUL in [text, end), or end.
const BYTE* FindNul(const BYTE* text, const BYTE* end, const BYTE* last)
{
    for (; end - text >= 8; text += 8) {
        if (const uint64_t nul = NulBytes(LoadByteWord(text)))
            return text + __builtin_ctzll(nul) / 8;
    }
    if (text == end)
        return end;
    // The zero bytes that LoadPart puts beyond the part are no NULs of the field.
    const size_t count = size_t(end - text);
    const uint64_t nul = NulBytes(LoadPart(text, count, last)) & (kHighBits >> ((8 - count) * 8));
    return nul ? text + __builtin_ctzll(nul) / 8 : end;
}

// Whether index names a field of an open table. CheckField, a member of position-independent
// code, is called rather than inlined, so the getters that scans call for every field test here.
bool IsField(const std::vector<BYTE>& buffer, int index, int count)
{
    return !buffer.empty() && index >= 0 && index < count;
}

// Whether all eight bytes of a word are the digits 0-9: each has 3 in its high half, and adding
// 6 leaves it there (which no byte then carries out of).
bool AllDigits(uint64_t word)
{
    return (word & 0xF0F0F0F0F0F0F0F0ULL) == 0x3030303030303030ULL &&
           ((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) == 0x3030303030303030ULL;
}

unsigned TwoDigits(const BYTE* text)
{
    return unsigned(text[0] - '0') * 10 + unsigned(text[1] - '0');
}

// Copies count bytes with moves of 16, 8, 4 or 1 bytes that may overlap, all inside both
// ranges: texts are short and of every length, and a call into the C library for each costs
// more than the copy.
void CopyText(char* to, const BYTE* from, size_t count)
{
    if (count >= 16) {
        for (size_t at = 0; at + 16 < count; at += 16)
            memcpy(to + at, from + at, 16);
        memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        memcpy(to, from, 8);
        memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        memcpy(to, from, 4);
        memcpy(to + count - 4, from + count - 4, 4);
    } else if (count > 0) {
        to[0] = char(from[0]);
        to[count / 2] = char(from[count / 2]);
        to[count - 1] = char(from[count - 1]);
    }
}

// Leading blanks and control bytes skipped, then digits up to the first non-digit.
DWORD ReadUnsigned(const BYTE* text, int length)
{
    int i = 0;
    while (i < length && text[i] <= 0x20)
        ++i;
    return ReadDigits(text + i, length - i, length - i);
}

// The descriptor's 11 name bytes up to the first NUL, trailing blanks and control bytes removed.
void DecodeName(const BYTE* descriptor, char* name)
{
    size_t length = 0;
    while (length < 11 && descriptor[length] != 0)
        ++length;
    while (length > 0 && descriptor[length - 1] <= 0x20)
        --length;
    memcpy(name, descriptor, length);
    name[length] = 0;
}

// A date field and the descriptor after it form one date/time field when the second is a
// 6-character text field named like the first with TIME in place of DATE.
bool IsTimePartner(const char* dateName, const BYTE* next)
{
    const size_t length = strlen(dateName);
    if (length <= 4 || strcasecmp(dateName + length - 4, "DATE") != 0)
        return false;
    if (next[11] != 'C' || next[16] != kTimeLength || next[17] != 0)
        return false;
    char timeName[32];
    DecodeName(next, timeName);
    return strlen(timeName) == length && strncasecmp(timeName, dateName, length - 4) == 0 &&
           strcasecmp(timeName + length - 4, "TIME") == 0;
}

BOOL WriteAll(Platform::CFileHandle& output, const BYTE* bytes, DWORD count)
{
    DWORD done = 0;
    if (!output.Write(bytes, count, &done))
        return FALSE;
    return done == count ? TRUE : FailWith(ERROR_CAN_NOT_COMPLETE);
}

}  // namespace

CDbfTable::CDbfTable(const char* fileName, DWORD access, DWORD share)
    : m_fileName(fileName ? fileName : ""), m_access(access), m_share(share)
{
}

CDbfTable::~CDbfTable()
{
    Close();
}

BOOL CDbfTable::Open(const char* fileName, DWORD access, DWORD share)
{
    if (IsOpen() || !m_buffer.empty())
        Close();
    if (fileName) {
        m_fileName = std::string(fileName);
        m_access = access;
        m_share = share;
    }
    if (!m_file.Open(m_fileName.c_str(), m_access, m_share, Platform::Disposition::OpenExisting))
        return FALSE;
    if (!ReadHeader() || !CheckHeader() || !ReadDescriptors() || !BuildFieldTable()) {
        Close();
        return FALSE;
    }
    CheckTerminator();
    m_current = -1;
    return TRUE;
}

BOOL CDbfTable::Close()
{
    const DWORD error = Platform::GetLastError();
    // The record goes with the table: nothing to keep of it.
    m_record = m_buffer.data();
    DropReadAhead();
    std::vector<BYTE>().swap(m_ahead);
    std::vector<BYTE>().swap(m_buffer);
    m_record = nullptr;
    m_last = nullptr;
    std::vector<DbfFieldInfo>().swap(m_fields);
    m_fieldCount = 0;
    if (m_flushAtUnlock)
        m_file.Flush();
    m_flushAtUnlock = FALSE;
    m_file.Close();  // releases the handle's lock with it
    m_lockCount = 0;
    m_current = -1;
    Platform::SetLastError(error);
    return TRUE;
}

BOOL CDbfTable::ReadHeader()
{
    BYTE header[kHeaderSize];
    if (!ReadAt(0, header, kHeaderSize))
        return FALSE;
    const DWORD headerLength = ReadWord(header + 8);
    const DWORD recordLength = ReadWord(header + 10);
    if (recordLength == 0)
        return FailWith(ERROR_INVALID_DATA);
    // The buffer and the field table were laid out for the lengths read at Open; a header that
    // now says otherwise cannot be used with them.
    if (!m_buffer.empty() && (headerLength != m_headerLength || recordLength != m_recordLength))
        return FailWith(ERROR_INVALID_DATA);
    uint64_t size = 0;
    if (!m_file.GetSize(&size))
        return FALSE;

    m_version = header[0];
    m_updateYear = header[1];
    m_updateMonth = header[2];
    m_updateDay = header[3];
    m_headerLength = headerLength;
    m_recordLength = recordLength;
    // Only complete records count; a file shorter than its header holds none.
    const uint64_t complete = size > headerLength ? (size - headerLength) / recordLength : 0;
    m_recordCount = std::min<uint64_t>(ReadDword(header + 4), complete);
    return TRUE;
}

BOOL CDbfTable::CheckHeader()
{
    if (m_version != kVersion || (m_updateYear >= 11 && m_updateYear <= 94) ||
        m_headerLength < kMinHeaderLength || m_headerLength > kMaxHeaderLength ||
        m_recordLength < kMinRecordLength || m_recordLength > kMaxRecordLength)
        return FailWith(ERROR_INVALID_DATA);
    // A file that ends inside its own header is damaged, not merely short of records.
    uint64_t size = 0;
    if (!m_file.GetSize(&size))
        return FALSE;
    return size >= m_headerLength ? TRUE : FailWith(ERROR_INVALID_DATA);
}

BOOL CDbfTable::ReadDescriptors()
{
    m_buffer.assign(std::max(m_recordLength, m_headerLength), 0);
    m_record = m_buffer.data();
    m_last = m_buffer.data() + m_buffer.size();
    return ReadAt(kHeaderSize, m_buffer.data(), m_headerLength - kHeaderSize);
}

BOOL CDbfTable::BuildFieldTable()
{
    const DWORD descriptors = (m_headerLength - kHeaderSize) / kDescriptorSize;
    m_fields.assign(descriptors, DbfFieldInfo{});
    DWORD offset = 1;
    int entries = 0;
    for (DWORD d = 0; d < descriptors; ++d) {
        const BYTE* descriptor = m_buffer.data() + d * kDescriptorSize;
        DbfFieldInfo& field = m_fields[entries];
        DecodeName(descriptor, field.name);
        field.type = char(descriptor[11]);
        field.length = descriptor[16];
        field.decimals = descriptor[17];
        field.offset = int(offset);
        field.index = entries;
        offset += DWORD(field.length);
        // A T letter stored in the file is read as a merged field is, with the six characters
        // after it as its time part, so those must lie inside the record as well.
        DWORD end = field.type == 'T' ? offset + kTimeLength : offset;
        if (d + 1 < descriptors && IsTimePartner(field.name, descriptor + kDescriptorSize)) {
            strcpy(field.name + strlen(field.name) - 4, "DATE/TIME");
            field.type = 'T';
            offset += kTimeLength;
            end = offset;
            ++d;
        }
        // Every byte a field's getters and setters reach must lie inside the record.
        if (end > m_recordLength)
            return FailWith(ERROR_INVALID_DATA);
        ++entries;
    }
    m_fields.resize(entries);
    m_fieldCount = entries;
    return TRUE;
}

void CDbfTable::CheckTerminator()
{
    if (!m_repairTerminator)
        return;
    // Only a header of the standard length 32 * (n + 1) + 1 has a terminator to repair; the
    // buffer holds the header from offset 32 on.
    if (m_headerLength % 8 != 1)
        m_repairTerminator = FALSE;
    else
        m_repairTerminator = m_buffer[m_headerLength - 1 - kHeaderSize] != kHeaderTerminator;
}

uint64_t CDbfTable::RecordOffset(DWORD record) const
{
    return m_headerLength + uint64_t(record) * m_recordLength;
}

BOOL CDbfTable::GoTo(long record)
{
    const BOOL fromScan = m_inScan;
    m_inScan = FALSE;
    if (!fromScan)
        DropReadAhead();
    if (m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    if (record < 0 || uint64_t(record) >= m_recordCount) {
        MarkNoRecord();
        return FailWith(ERROR_NO_MORE_ITEMS);
    }
    if (!fromScan) {
        m_record = m_buffer.data();
        m_last = m_buffer.data() + m_buffer.size();
    }
    const BOOL read = fromScan ? ReadFromScan(record)
                               : ReadAt(RecordOffset(DWORD(record)), m_buffer.data(), m_recordLength);
    if (!read) {
        MarkNoRecord();
        return FALSE;
    }
    m_current = record;
    return TRUE;
}

void CDbfTable::MarkNoRecord()
{
    OwnRecord();
    m_buffer[0] = kDeletedFlag;
}

BOOL CDbfTable::ReadFromScan(long record)
{
    if (record < m_aheadFirst || record >= m_aheadFirst + m_aheadCount) {
        if (!ReadRecordBlock(DWORD(record), m_recordCount))
            return FALSE;
    }
    // The record is read where it lies: criteria and images read it there, and only what
    // changes it copies it (OwnRecord).
    m_record = m_ahead.data() + size_t(record - m_aheadFirst) * m_recordLength;
    m_last = m_ahead.data() + m_ahead.size();
    return TRUE;
}

void CDbfTable::OwnRecord()
{
    if (m_buffer.empty() || m_record == m_buffer.data())
        return;
    memcpy(m_buffer.data(), m_record, m_recordLength);
    m_record = m_buffer.data();
    m_last = m_buffer.data() + m_buffer.size();
}

BYTE* CDbfTable::GetRecordBuffer()
{
    if (m_buffer.empty())
        return nullptr;
    OwnRecord();
    return m_buffer.data();
}

DWORD CDbfTable::GetBlockRecords() const
{
    return std::max<DWORD>(1, READ_AHEAD_BYTES / std::max<DWORD>(m_recordLength, 1));
}

BOOL CDbfTable::ReadRecordBlock(DWORD first, DWORD end)
{
    DropReadAhead();
    const DWORD records = std::min(GetBlockRecords(), end - first);
    const DWORD bytes = records * m_recordLength;
    if (m_ahead.size() < bytes + BLOCK_PADDING)
        m_ahead.resize(bytes + BLOCK_PADDING);
    // The block that the scan reads next, whose look for locks before its read this read's
    // look after it makes in the same request.
    const DWORD next = std::min(GetBlockRecords(), end - first - records) * m_recordLength;
    // A block cut short by the end of the file still hands out its complete records.
    DWORD done = 0;
    if (!Transfer(FALSE, RecordOffset(first), m_ahead.data(), bytes, m_recordLength, &done, next))
        return FALSE;
    m_aheadFirst = long(first);
    m_aheadCount = long(done / m_recordLength);
    return TRUE;
}

BOOL CDbfTable::ReadBlock(DWORD first, DWORD end)
{
    if (m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    if (first >= end) {
        DropReadAhead();
        return FailWith(ERROR_NO_MORE_ITEMS);
    }
    return ReadRecordBlock(first, end);
}

void CDbfTable::SelectBlockRecord(DWORD i)
{
    m_record = GetBlockRecord(i);
    m_last = m_ahead.data() + m_ahead.size();
    m_current = m_aheadFirst + long(i);
}

void CDbfTable::DropReadAhead()
{
    OwnRecord();
    m_aheadFirst = 0;
    m_aheadCount = 0;
}

BOOL CDbfTable::First()
{
    DropReadAhead();
    if (!ReadHeader())
        return FALSE;
    m_current = -1;
    return Next();
}

BOOL CDbfTable::Next()
{
    for (;;) {
        m_inScan = TRUE;
        const BOOL moved = GoTo(m_current + 1);
        m_inScan = FALSE;
        if (!moved)
            return FALSE;
        if (m_record[0] == kLiveFlag)
            return TRUE;
    }
}

BOOL CDbfTable::Blank()
{
    if (m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    m_record = m_buffer.data();
    m_last = m_buffer.data() + m_buffer.size();
    std::fill(m_buffer.begin(), m_buffer.end(), kLiveFlag);
    return TRUE;
}

BOOL CDbfTable::Append()
{
    if (!IsOpen() || m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    DropReadAhead();
    // The free record is looked for before the lock is taken, and only checked under it: other
    // processes are kept out for a few records' reads, not for a read of the whole table. A
    // handle that holds the lock already looks under it.
    DWORD candidate = 0;
    if (m_lockCount == 0 && !FindCandidate(candidate))
        candidate = 0;
    if (!Lock())
        return FALSE;
    BOOL done = ReadHeader();
    if (done) {
        // Records that were freed before the candidate since it was found are left for the
        // next append; none that is in use is taken.
        DWORD target = m_recordCount;
        if (!FindFreeRecord(std::min(candidate, m_recordCount), kLockedSearchBytes, target))
            target = m_recordCount;
        done = WriteAt(RecordOffset(target), m_buffer.data(), m_recordLength);
        if (done && target == m_recordCount)
            done = WriteHeaderWithCount(m_recordCount + 1);
        if (done)
            m_current = long(target);
    }
    Unlock();
    // Flushed after the lock is released, so that other processes wait for the transfer only,
    // never for the disk.
    if (done)
        m_file.Flush();
    return done;
}

BOOL CDbfTable::FindCandidate(DWORD& candidate)
{
    const DWORD error = Platform::GetLastError();
    const BOOL found = ReadHeader() && FindFreeRecord(0, READ_AHEAD_BYTES, candidate);
    Platform::SetLastError(error);
    return found;
}

BOOL CDbfTable::FindFreeRecord(DWORD from, DWORD blockBytes, DWORD& found)
{
    // Flag bytes are read a block of records at a time, each block twice the last up to the
    // read-ahead size: a free record near the start costs one small read, a long search few.
    found = m_recordCount;
    DWORD perBlock = std::max<DWORD>(1, blockBytes / m_recordLength);
    const DWORD largest = std::max<DWORD>(perBlock, READ_AHEAD_BYTES / m_recordLength);
    BOOL read = TRUE;
    for (DWORD first = from; read && first < m_recordCount && found == m_recordCount;
         perBlock = std::min(perBlock * 2, largest)) {
        const DWORD bytes = std::min(perBlock, m_recordCount - first) * m_recordLength;
        if (m_ahead.size() < bytes)
            m_ahead.resize(bytes);
        // A block cut short by the end of the file still holds its complete records.
        DWORD done = 0;
        read = Transfer(FALSE, RecordOffset(first), m_ahead.data(), bytes, m_recordLength, &done);
        const DWORD records = read ? done / m_recordLength : 0;
        for (DWORD i = 0; i < records; ++i) {
            if (m_ahead[size_t(i) * m_recordLength] != kLiveFlag) {
                found = first + i;
                break;
            }
        }
        first += records;
    }
    DropReadAhead();
    return read;
}

BOOL CDbfTable::Update()
{
    if (!IsOpen() || m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    if (m_current < 0 || uint64_t(m_current) >= m_recordCount)
        return FailWith(ERROR_INVALID_FUNCTION);
    DropReadAhead();
    m_buffer[0] = kLiveFlag;
    if (!WriteAt(RecordOffset(DWORD(m_current)), m_buffer.data(), m_recordLength))
        return FALSE;
    // Under a caller's lock (a request filled under it) the flush waits for the last Unlock,
    // so that other processes wait for the write only, never for the disk.
    if (m_lockCount > 0)
        m_flushAtUnlock = TRUE;
    else
        m_file.Flush();
    return TRUE;
}

BOOL CDbfTable::Delete()
{
    if (m_current < 0 || m_recordCount == 0)
        return FailWith(ERROR_INVALID_FUNCTION);
    if (!IsOpen() || m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    DropReadAhead();
    if (!Lock())
        return FALSE;
    BOOL done = ReadHeader();
    // Another process may have cut the record off the end since it was read; writing its flag
    // would put bytes beyond the table's end.
    if (done && uint64_t(m_current) >= m_recordCount)
        done = FailWith(ERROR_INVALID_FUNCTION);
    if (done)
        done = DWORD(m_current) == m_recordCount - 1 ? TruncateFrom(DWORD(m_current)) : MarkDeleted();
    if (done)
        Blank();
    Unlock();
    if (done)
        m_file.Flush();
    return done;
}

BOOL CDbfTable::MarkDeleted()
{
    m_buffer[0] = kDeletedFlag;
    if (WriteAt(RecordOffset(DWORD(m_current)), m_buffer.data(), m_recordLength))
        return TRUE;
    m_buffer[0] = kLiveFlag;
    return FALSE;
}

BOOL CDbfTable::TruncateFrom(DWORD record)
{
    // The deleted records just before the cut go with it; a flag that cannot be read ends the run.
    DWORD count = record;
    while (count > 0) {
        BYTE flag = 0;
        if (!ReadAt(RecordOffset(count - 1), &flag, 1) || flag == kLiveFlag)
            break;
        --count;
    }
    if (!WriteHeaderWithCount(count))
        return FALSE;
    // Once the header holds the shorter count the record is gone; a cut that fails only leaves
    // uncounted bytes, which the next append at the end overwrites.
    m_file.SetEndOfFile(RecordOffset(count));
    return TRUE;
}

BOOL CDbfTable::WriteHeaderWithCount(DWORD count)
{
    const BYTE year = m_updateYear, month = m_updateMonth, day = m_updateDay;
    const DWORD previous = m_recordCount;
    m_recordCount = count;
    if (WriteHeader())
        return TRUE;
    m_updateYear = year;
    m_updateMonth = month;
    m_updateDay = day;
    m_recordCount = previous;
    return FALSE;
}

void CDbfTable::EncodeHeader(BYTE* header, DWORD count) const
{
    memset(header, 0, kHeaderSize);
    header[0] = m_version;
    header[1] = m_updateYear;
    header[2] = m_updateMonth;
    header[3] = m_updateDay;
    PutDword(header + 4, count);
    PutWord(header + 8, m_headerLength);
    PutWord(header + 10, m_recordLength);
}

BOOL CDbfTable::WriteHeader()
{
    if (m_repairTerminator) {
        const BYTE terminator = kHeaderTerminator;
        WriteAt(m_headerLength - 1, &terminator, 1);
        m_repairTerminator = FALSE;
    }
    SYSTEMTIME today{};
    Platform::GetLocalTime(today);
    m_updateYear = BYTE(today.wYear - 1900);
    m_updateMonth = BYTE(today.wMonth);
    m_updateDay = BYTE(today.wDay);
    BYTE header[kHeaderSize];
    EncodeHeader(header, m_recordCount);
    return WriteAt(0, header, kHeaderSize);
}

BOOL CDbfTable::Lock()
{
    if (!IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (m_lockCount > 0) {
        ++m_lockCount;
        return TRUE;
    }
    m_retryPosition = 0;
    m_retryWaited = 0;
    // A handle that may not lock never will: no waiting for that.
    while (!m_file.Lock(kLockOffset, kLockLength)) {
        if (Platform::GetLastError() == ERROR_ACCESS_DENIED || !RetryWait())
            return FALSE;
    }
    m_lockCount = 1;
    return TRUE;
}

BOOL CDbfTable::Unlock()
{
    const DWORD error = Platform::GetLastError();
    BOOL unlocked = FALSE;
    if (m_lockCount > 0) {
        --m_lockCount;
        unlocked = m_lockCount > 0 ? TRUE : m_file.Unlock(kLockOffset, kLockLength);
        if (m_lockCount == 0 && m_flushAtUnlock) {
            m_flushAtUnlock = FALSE;
            m_file.Flush();
        }
    }
    Platform::SetLastError(error);
    return unlocked;
}

int CDbfTable::FindField(const char* name) const
{
    if (name) {
        for (int i = 0; i < m_fieldCount; ++i) {
            if (strcasecmp(m_fields[i].name, name) == 0)
                return i;
        }
    }
    FailWith(ERROR_INVALID_PARAMETER);
    return -1;
}

const char* CDbfTable::GetFieldName(int index) const
{
    return index >= 0 && index < m_fieldCount ? m_fields[index].name : "";
}

char CDbfTable::GetFieldType(int index) const
{
    return index >= 0 && index < m_fieldCount ? m_fields[index].type : 0;
}

const DbfFieldInfo* CDbfTable::GetFieldInfo(int index) const
{
    return index >= 0 && index < m_fieldCount ? &m_fields[index] : nullptr;
}

int CDbfTable::GetFieldDisplayWidth(int index) const
{
    switch (GetFieldType(index)) {
    case 'C':
        return m_fields[index].length;
    case 'D':
    case 'T':
        return 40;
    case 'L':
        return 6;
    case 'N':
        return 20;
    default:
        return 0;
    }
}

BOOL CDbfTable::CheckField(int index) const
{
    return IsField(m_buffer, index, m_fieldCount) ? TRUE : FailWith(ERROR_INVALID_FUNCTION);
}

BOOL CDbfTable::GetText(int index, char* buffer, int maxLength) const
{
    if (!buffer || maxLength <= 0)
        return FailWith(ERROR_INVALID_PARAMETER);
    buffer[0] = 0;
    if (!IsField(m_buffer, index, m_fieldCount))
        return FailWith(ERROR_INVALID_FUNCTION);
    const DbfFieldInfo& field = m_fields[index];
    if (field.type == 'D' || field.type == 'T') {
        // An empty date gives an empty text without asking the locale.
        SYSTEMTIME time;
        if (ReadDate(field, time)) {
            constexpr int kDateTextSize = 100;
            if (maxLength >= kDateTextSize) {
                // Room for any text of that size: it is written in place.
                FormatDateTime(time, buffer, kDateTextSize, field.type == 'D');
            } else {
                char work[kDateTextSize];
                FormatDateTime(time, work, sizeof work, field.type == 'D');
                const size_t length = std::min(strlen(work), size_t(maxLength - 1));
                memcpy(buffer, work, length);
                buffer[length] = 0;
            }
        }
    } else {
        const BYTE* text;
        size_t length;
        FindText(field, maxLength, text, length);
        CopyText(buffer, text, length);
        buffer[length] = 0;
    }
    Platform::SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void CDbfTable::FindText(const DbfFieldInfo& field, int maxLength, const BYTE*& text,
                         size_t& length) const
{
    // Scans run through every field of every record: the text is found a word at a time.
    const BYTE* start = m_record + field.offset;
    const BYTE* end = start + field.length;
    text = SkipLeadingBlanks(start, end, m_last);
    const BYTE* textEnd = TextEnd(text, text + std::min(size_t(end - text), size_t(maxLength)), m_last);
    // A NUL ends the text for every reader: one before the end of the text cuts it short.
    if (const BYTE* nul = FindNul(text, textEnd, m_last); nul != textEnd)
        textEnd = TextEnd(text, nul, m_last);
    length = size_t(textEnd - text);
}

BOOL CDbfTable::GetTextSpan(int index, int maxLength, const char*& text, size_t& length) const
{
    text = "";
    length = 0;
    if (maxLength <= 0 || !IsField(m_buffer, index, m_fieldCount) ||
        m_fields[index].type == 'D' || m_fields[index].type == 'T')
        return FALSE;
    const BYTE* start;
    FindText(m_fields[index], maxLength, start, length);
    text = reinterpret_cast<const char*>(start);
    return TRUE;
}

BOOL CDbfTable::GetFieldBytes(int index, const char*& bytes, size_t& length) const
{
    bytes = "";
    length = 0;
    if (!IsField(m_buffer, index, m_fieldCount) || m_fields[index].type == 'D' || m_fields[index].type == 'T')
        return FALSE;
    bytes = reinterpret_cast<const char*>(m_record + m_fields[index].offset);
    length = size_t(m_fields[index].length);
    return TRUE;
}

BOOL CDbfTable::GetDateBytes(int index, const char*& bytes, size_t& length) const
{
    bytes = "";
    length = 0;
    if (!IsField(m_buffer, index, m_fieldCount) || (m_fields[index].type != 'D' && m_fields[index].type != 'T'))
        return FALSE;
    bytes = reinterpret_cast<const char*>(m_record + m_fields[index].offset);
    length = size_t(m_fields[index].length);
    return TRUE;
}

DWORD CDbfTable::GetInteger(int index) const
{
    if (!IsField(m_buffer, index, m_fieldCount)) {
        FailWith(ERROR_INVALID_FUNCTION);
        return 0;
    }
    const DbfFieldInfo& field = m_fields[index];
    const DWORD value = ReadUnsigned(m_record + field.offset, field.length);
    Platform::SetLastError(ERROR_SUCCESS);
    return value;
}

BOOL CDbfTable::GetLogical(int index) const
{
    if (!CheckField(index))
        return FALSE;
    const DbfFieldInfo& field = m_fields[index];
    const BYTE* text = m_record + field.offset;
    const BYTE first = field.length > 0 ? text[0] : 0;
    const BOOL value = first == 'T' || first == 't' || first == 'Y' || first == 'y' ||
                       ReadUnsigned(text, field.length) != 0;
    Platform::SetLastError(ERROR_SUCCESS);
    return value;
}

BOOL CDbfTable::GetDate(int index, SYSTEMTIME& time) const
{
    time = SYSTEMTIME{};
    if (!IsField(m_buffer, index, m_fieldCount))
        return FailWith(ERROR_INVALID_FUNCTION);
    const DbfFieldInfo& field = m_fields[index];
    if (field.type != 'D' && field.type != 'T')
        return FailWith(ERROR_INVALID_FUNCTION);
    // Empty is not a failure: FALSE with the last error cleared.
    const BOOL found = ReadDate(field, time);
    Platform::SetLastError(ERROR_SUCCESS);
    return found;
}

BOOL CDbfTable::ReadDate(const DbfFieldInfo& field, SYSTEMTIME& time) const
{
    time = SYSTEMTIME{};
    const BYTE* text = m_record + field.offset;
    const BYTE* last = m_last;
    const int length = field.length;
    unsigned year;
    unsigned month;
    unsigned day;
    if (length == 8 && AllDigits(LoadByteWord(text))) {
        // A complete date, as scans mostly meet: no number ends early.
        year = std::min(TwoDigits(text) * 100 + TwoDigits(text + 2), 2099u);
        month = std::min(TwoDigits(text + 4), 12u);
        day = std::min(TwoDigits(text + 6), 31u);
    } else {
        int position;
        if (length == 8) {
            year = std::min(ReadDigits(text, 4, length), 2099u);
            position = 4;
        } else {
            year = 1900 + std::min(ReadDigits(text, 2, length), 99u);
            position = 2;
        }
        month = std::min(ReadDigits(text + position, 2, length - position), 12u);
        day = std::min(ReadDigits(text + position + 2, 2, length - position - 2), 31u);
    }
    if (year == 0 || month == 0 || day == 0 || (year == 1899 && month == 12 && day == 30))
        return FALSE;
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    if (field.type == 'T') {
        // The time part follows the date part; Open made sure it lies inside the record. The
        // two bytes after it are taken as digits for the test of a complete time.
        const BYTE* clock = text + length;
        if (AllDigits(LoadPart(clock, kTimeLength, last) | 0x3030000000000000ULL)) {
            time.wHour = WORD(std::min(TwoDigits(clock), 59u));
            time.wMinute = WORD(std::min(TwoDigits(clock + 2), 59u));
            time.wSecond = WORD(std::min(TwoDigits(clock + 4), 59u));
        } else {
            time.wHour = WORD(std::min(ReadDigits(clock, 2, 2), 59u));
            time.wMinute = WORD(std::min(ReadDigits(clock + 2, 2, 2), 59u));
            time.wSecond = WORD(std::min(ReadDigits(clock + 4, 2, 2), 59u));
        }
    }
    return TRUE;
}

BOOL CDbfTable::SetText(int index, const char* text)
{
    if (!CheckField(index))
        return FALSE;
    OwnRecord();
    const DbfFieldInfo& field = m_fields[index];
    BYTE* target = m_buffer.data() + field.offset;
    memset(target, ' ', size_t(field.length));
    if (text)
        memcpy(target, text, std::min(strlen(text), size_t(field.length)));
    return TRUE;
}

BOOL CDbfTable::SetLogical(int index, BOOL value)
{
    if (!CheckField(index))
        return FALSE;
    OwnRecord();
    const DbfFieldInfo& field = m_fields[index];
    BYTE* target = m_buffer.data() + field.offset;
    memset(target, ' ', size_t(field.length));
    if (field.length > 0)
        target[0] = value ? 'T' : 'F';
    return TRUE;
}

BOOL CDbfTable::SetDate(int index, const SYSTEMTIME& time)
{
    if (!CheckField(index))
        return FALSE;
    OwnRecord();
    const DbfFieldInfo& field = m_fields[index];
    if (field.type != 'D' && field.type != 'T')
        return FailWith(ERROR_INVALID_FUNCTION);
    BYTE* text = m_buffer.data() + field.offset;
    const int length = field.length;
    int position = 0;
    if (length == 8) {
        PutDigits(text, length, 0, 4, time.wYear);
        position = 4;
    } else {
        PutDigits(text, length, 0, 2, time.wYear % 100u);
        position = 2;
    }
    PutDigits(text, length, position, 2, time.wMonth);
    PutDigits(text, length, position + 2, 2, time.wDay);
    if (field.type == 'T') {
        BYTE* clock = text + length;
        PutDigits(clock, kTimeLength, 0, 2, time.wHour);
        PutDigits(clock, kTimeLength, 2, 2, time.wMinute);
        PutDigits(clock, kTimeLength, 4, 2, time.wSecond);
    }
    return TRUE;
}

BOOL CDbfTable::ReadAt(uint64_t offset, void* buffer, DWORD count)
{
    DWORD done = 0;
    return Transfer(FALSE, offset, buffer, count, count, &done);
}

BOOL CDbfTable::WriteAt(uint64_t offset, const void* buffer, DWORD count)
{
    DWORD done = 0;
    return Transfer(TRUE, offset, const_cast<void*>(buffer), count, count, &done);
}

BOOL CDbfTable::Transfer(BOOL write, uint64_t offset, void* buffer, DWORD count, DWORD minimum,
                         DWORD* done, DWORD ahead)
{
    m_retryPosition = 0;
    m_retryWaited = 0;
    *done = 0;
    if (!m_file.IsOpen())
        return FailWith(ERROR_INVALID_HANDLE);
    if (count == 0)
        return TRUE;
    for (;;) {
        DWORD moved = 0;
        const BOOL transferred = write ? m_file.WriteAt(offset, buffer, count, &moved)
                                       : m_file.ReadAt(offset, buffer, count, &moved, ahead);
        if (transferred) {
            if (moved == count || (moved >= minimum && moved > 0)) {
                *done = moved;
                return TRUE;
            }
            if (!write && moved == 0)
                return FailWith(ERROR_HANDLE_EOF);
            Platform::SetLastError(ERROR_CAN_NOT_COMPLETE);
        } else if (Platform::GetLastError() == ERROR_ACCESS_DENIED) {
            return FALSE;
        }
        if (!RetryWait())
            return FALSE;
    }
}

// A lock violation is tried again every kLockPollMs during the wait, within the same 1.7 s
// in all: a lock that another process takes and drops again and again (a writer appending
// records) would otherwise be free at none of five attempts, and the waiting side would fail
// however short each of the other's locks is. Other errors wait each entry whole.
BOOL CDbfTable::RetryWait()
{
    const DWORD wait = m_retryPosition < kRetryEntries ? kRetrySchedule[m_retryPosition] : 0;
    if (wait == 0) {
        m_retryPosition = 0;
        m_retryWaited = 0;
        return FALSE;
    }
    const DWORD error = Platform::GetLastError();
    const DWORD slice = error == ERROR_LOCK_VIOLATION ? std::min(kLockPollMs, wait - m_retryWaited)
                                                      : wait - m_retryWaited;
    Platform::Sleep(slice);
    Platform::SetLastError(error);
    m_retryWaited += slice;
    if (m_retryWaited >= wait) {
        m_retryWaited = 0;
        if (m_retryPosition + 1 < kRetryEntries)
            ++m_retryPosition;
    }
    return TRUE;
}

BOOL CQueueTable::WriteHeaderCopy(Platform::CFileHandle& output, DWORD recordCount)
{
    if (!IsOpen() || m_buffer.empty())
        return FailWith(ERROR_INVALID_HANDLE);
    // The descriptors and the terminator as they stand in the table; the header length was
    // limited to 3000 bytes at Open.
    std::vector<BYTE> descriptors(m_headerLength - kHeaderSize);
    if (!ReadAt(kHeaderSize, descriptors.data(), DWORD(descriptors.size())))
        return FALSE;
    BYTE header[kHeaderSize];
    EncodeHeader(header, recordCount);
    if (!WriteAll(output, header, kHeaderSize))
        return FALSE;
    return descriptors.empty() || WriteAll(output, descriptors.data(), DWORD(descriptors.size()));
}
