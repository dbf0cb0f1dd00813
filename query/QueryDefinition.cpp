/*
 * Keeps a query file as one byte image and turns it into typed values and back. Construction reads
 * the file, checks the header's offsets against the length, and parses the table list into its own
 * member; columns and criteria are decoded from the image on each call. The rewrites funnel into
 * one routine that builds a complete new image from the replaced section and the present ones,
 * swaps it in and writes it out. An empty image is the mark of an invalid definition, and the
 * section getters rely on that mark. Once run columns are added, the image differs from the file
 * on purpose and rewriting is refused.
 */
#include "query/QueryDefinition.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/LastError.h"
#include "query/ByteOrder.h"
#include "query/CriteriaGroup.h"
#include "query/QueryColumn.h"

namespace {

// Byte positions of the six 32-bit header fields. The last starts at 20 and ends at 24, which is
// HEADER_SIZE, where the first section begins.
constexpr size_t MAGIC_POSITION = 0;
constexpr size_t SIZE_POSITION = 4;
constexpr size_t FILE_TYPE_POSITION = 8;
constexpr size_t TABLE_OFFSET_POSITION = 12;
constexpr size_t COLUMN_OFFSET_POSITION = 16;
constexpr size_t CRITERIA_OFFSET_POSITION = 20;

const char GROUP_SEPARATOR[] = "+";

void AppendBytes(std::vector<BYTE>& image, std::span<const BYTE> bytes)
{
    image.insert(image.end(), bytes.begin(), bytes.end());
}

}  // namespace

CQueryDefinition::CQueryDefinition(Platform::CFileHandle* file) : m_file(file)
{
    if (!m_file) {
        Platform::SetLastError(ERROR_INVALID_HANDLE);
        return;
    }
    if (!ReadImage() || !LoadTables()) {
        // Swapping with a temporary frees the buffer as well as emptying it. The empty image is
        // what makes IsValid return FALSE, so a file that was read but failed the check must not
        // stay here.
        std::vector<BYTE>().swap(m_image);
        m_tables.Clear();
    }
}

BOOL CQueryDefinition::WriteEmpty(Platform::CFileHandle& file, DWORD fileType)
{
    // The unread definition has an empty image, which can never equal the 24-byte one that Replace
    // builds, so the write is not skipped as unchanged. Size and all three offsets come out as 24.
    CQueryDefinition empty(&file, CUnread{});
    return empty.Replace(fileType, {}, {}, {});
}

BOOL CQueryDefinition::ReadImage()
{
    uint64_t length = 0;
    if (!m_file->GetSize(&length)) {
        return FALSE;
    }
    // The lower bound keeps every header read inside the buffer; the upper one also keeps the
    // length within the DWORD counts used for reading.
    if (length < HEADER_SIZE || length > MAX_FILE_SIZE) {
        Platform::SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    try {
        m_image.assign(length, 0);
    } catch (const std::bad_alloc&) {
        Platform::SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
    if (!m_file->Seek(0)) {
        return FALSE;
    }
    size_t total = 0;
    // A read may deliver fewer bytes than asked for, so reading goes on from where the last one
    // ended. A read of zero bytes means the file became shorter after its length was taken; the
    // loop ends and the total no longer matches.
    while (total < m_image.size()) {
        DWORD done = 0;
        if (!m_file->Read(m_image.data() + total, DWORD(m_image.size() - total), &done)) {
            // A failed read counts as nothing read.
            return FALSE;
        }
        if (done == 0) {
            break;
        }
        total += done;
    }
    // The layout is looked at only when the total matches, as the bytes not read would still be
    // the zeros the buffer was filled with.
    if (total != m_image.size() || !HasValidLayout()) {
        Platform::SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return TRUE;
}

BOOL CQueryDefinition::HasValidLayout() const
{
    DWORD size = GetHeaderValue(SIZE_POSITION);
    DWORD tableOffset = GetHeaderValue(TABLE_OFFSET_POSITION);
    DWORD columnOffset = GetHeaderValue(COLUMN_OFFSET_POSITION);
    DWORD criteriaOffset = GetHeaderValue(CRITERIA_OFFSET_POSITION);
    // The later subtraction of one offset from the next depends on this ordering: without it, end
    // - start could wrap round to a huge span. Equal offsets are accepted and mean an empty
    // section.
    if (!(size == m_image.size() && tableOffset >= HEADER_SIZE && tableOffset <= columnOffset &&
          columnOffset <= criteriaOffset && criteriaOffset <= size))
        return FALSE;
    // A column's text length sizes a slot of every record image of a run; no field's display
    // text comes near the limit, so a larger one can only come from a damaged file.
    for (size_t at = columnOffset; at + CQueryColumn::RECORD_SIZE <= criteriaOffset;
         at += CQueryColumn::RECORD_SIZE) {
        if (ReadLittleEndian32(m_image.data() + at + CQueryColumn::TEXT_LENGTH_POSITION) >
            CQueryColumn::MAX_TEXT_LENGTH)
            return FALSE;
    }
    return TRUE;
}

DWORD CQueryDefinition::GetHeaderValue(size_t offset) const
{
    return ReadLittleEndian32(m_image.data() + offset);
}

// An empty section is a valid list of no tables, so it succeeds without a block being parsed.
BOOL CQueryDefinition::LoadTables()
{
    std::span<const BYTE> section = GetTableSection();
    m_tables.Clear();
    if (section.empty()) {
        return TRUE;
    }
    return m_tables.AssignBlock(reinterpret_cast<const char*>(section.data()), section.size());
}

// Takes the positions of two header fields, not the offsets themselves. With 24 stored at position
// 12 and 60 at position 16, the table section is the 36 bytes from 24 up to 60. The span points
// into the image and ends its life with the next swap of it.
std::span<const BYTE> CQueryDefinition::GetSection(size_t startOffset, size_t endOffset) const
{
    if (!IsValid()) {
        return {};
    }
    // The layout was checked when the image was read, and every rewrite builds a sound one.
    size_t start = GetHeaderValue(startOffset);
    size_t end = GetHeaderValue(endOffset);
    return std::span<const BYTE>(m_image.data() + start, end - start);
}

std::span<const BYTE> CQueryDefinition::GetTableSection() const
{
    return GetSection(TABLE_OFFSET_POSITION, COLUMN_OFFSET_POSITION);
}

std::span<const BYTE> CQueryDefinition::GetColumnSection() const
{
    return GetSection(COLUMN_OFFSET_POSITION, CRITERIA_OFFSET_POSITION);
}

std::span<const BYTE> CQueryDefinition::GetCriteriaSection() const
{
    // The criteria are the last section, so the size field serves as their end.
    return GetSection(CRITERIA_OFFSET_POSITION, SIZE_POSITION);
}

// An invalid definition gives 0, which is also a real file type; IsValid tells the two apart.
DWORD CQueryDefinition::GetFileType() const
{
    return IsValid() ? GetHeaderValue(FILE_TYPE_POSITION) : 0;
}

size_t CQueryDefinition::GetColumnCount() const
{
    // The division drops a partial record at the end: 200 bytes of 84-byte records count as 2.
    return GetColumnSection().size() / CQueryColumn::RECORD_SIZE;
}

std::string CQueryDefinition::GetColumnName(size_t index) const
{
    const BYTE* record = GetColumnRecord(index);
    return record ? std::string(CQueryColumn(record).GetName()) : std::string();
}

BOOL CQueryDefinition::IsColumnShown(size_t index) const
{
    const BYTE* record = GetColumnRecord(index);
    return record ? CQueryColumn(record).IsShown() : FALSE;
}

// The pointer leads into the image, so it must not be kept across a rewrite or AddRunColumns.
const BYTE* CQueryDefinition::GetColumnRecord(size_t index) const
{
    if (index >= GetColumnCount()) {
        return nullptr;
    }
    return GetColumnSection().data() + index * CQueryColumn::RECORD_SIZE;
}

std::vector<std::string> CQueryDefinition::GetCriteriaStrings() const
{
    std::span<const BYTE> section = GetCriteriaSection();
    std::vector<std::string> strings;
    size_t position = 0;
    while (position < section.size()) {
        const BYTE* start = section.data() + position;
        size_t rest = section.size() - position;
        const void* zero = std::memchr(start, 0, rest);
        // Without a zero byte the string runs to the end of the section; the step past it then
        // puts the position beyond the size, which ends the loop.
        size_t length = zero ? size_t(static_cast<const BYTE*>(zero) - start) : rest;
        if (length == 0) {
            break;
        }
        strings.emplace_back(reinterpret_cast<const char*>(start), length);
        position += length + 1;
    }
    return strings;
}

size_t CQueryDefinition::GetGroupCount() const
{
    std::vector<std::string> strings = GetCriteriaStrings();
    if (strings.empty()) {
        return 0;
    }
    // The first string is left out of the count, so a leading separator opens no extra group: "+",
    // "A" is one group, while "A", "+", "B" is two.
    return 1 + size_t(std::count(strings.begin() + 1, strings.end(), GROUP_SEPARATOR));
}

BOOL CQueryDefinition::SetFileTypeAndTables(DWORD fileType, const CTextList& tables)
{
    // Without this check an invalid definition would supply empty spans for the other sections,
    // and the write would replace the caller's file with them.
    if (!IsValid()) {
        Platform::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::span<const BYTE> section;
    // An empty list is stored as no bytes at all.
    if (tables.GetByteLength() > 0) {
        section = std::span<const BYTE>(reinterpret_cast<const BYTE*>(tables.GetBlock()),
                                        tables.GetByteLength());
    }
    const BOOL written = Replace(fileType, section, GetColumnSection(), GetCriteriaSection());
    m_tables = tables;
    return written;
}

BOOL CQueryDefinition::SetColumns(const std::vector<CQueryColumn*>& columns)
{
    if (!IsValid()) {
        Platform::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<BYTE> section(columns.size() * CQueryColumn::RECORD_SIZE);
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i]->ToRecord(section.data() + i * CQueryColumn::RECORD_SIZE);
    }
    return Replace(GetFileType(), GetTableSection(), section, GetCriteriaSection());
}

BOOL CQueryDefinition::SetCriteria(const std::vector<CCriteriaGroup*>& groups)
{
    if (!IsValid()) {
        Platform::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    size_t size = 0;
    for (const CCriteriaGroup* group : groups) {
        for (size_t i = 0; i < group->GetCount(); ++i) {
            const CCriterion* criterion = group->GetAt(i);
            // For a name of 4 and a value of 3 characters this reserves 13 bytes; at most 12 are
            // filled, which leaves a zero to end the section.
            size += std::strlen(criterion->GetName()) + std::strlen(criterion->GetValue()) + 6;
        }
    }
    // Each criterion takes at most name + value + 5 bytes (two-character operator, its zero,
    // "+" and its zero), so the strings and the closing empty string always fit.
    std::vector<BYTE> section(size, 0);
    size_t position = 0;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        for (size_t i = 0; i < (*group)->GetCount(); ++i) {
            std::string text = (*group)->GetAt(i)->GetText();
            if (text.empty()) {
                continue;
            }
            // The extra byte copied is the string's own zero; sizeof below likewise counts the
            // separator's zero, so it takes 2 bytes.
            std::memcpy(section.data() + position, text.c_str(), text.size() + 1);
            position += text.size() + 1;
            std::memcpy(section.data() + position, GROUP_SEPARATOR, sizeof(GROUP_SEPARATOR));
            position += sizeof(GROUP_SEPARATOR);
        }
    }
    return Replace(GetFileType(), GetTableSection(), GetColumnSection(), section);
}

// Computes the offsets from the section sizes alone. With 10 bytes of tables and two 84-byte
// columns, columns start at 34 and criteria at 202. The sections must be appended in this same
// order, or the offsets would point at the wrong bytes.
std::vector<BYTE> CQueryDefinition::BuildImage(DWORD fileType, std::span<const BYTE> tables,
                                               std::span<const BYTE> columns, std::span<const BYTE> criteria)
{
    std::vector<BYTE> image(HEADER_SIZE, 0);
    size_t columnOffset = HEADER_SIZE + tables.size();
    size_t criteriaOffset = columnOffset + columns.size();
    size_t size = criteriaOffset + criteria.size();
    image.reserve(size);
    WriteLittleEndian32(image.data() + MAGIC_POSITION, MAGIC);
    WriteLittleEndian32(image.data() + SIZE_POSITION, DWORD(size));
    WriteLittleEndian32(image.data() + FILE_TYPE_POSITION, fileType);
    WriteLittleEndian32(image.data() + TABLE_OFFSET_POSITION, DWORD(HEADER_SIZE));
    WriteLittleEndian32(image.data() + COLUMN_OFFSET_POSITION, DWORD(columnOffset));
    WriteLittleEndian32(image.data() + CRITERIA_OFFSET_POSITION, DWORD(criteriaOffset));
    AppendBytes(image, tables);
    AppendBytes(image, columns);
    AppendBytes(image, criteria);
    return image;
}

BOOL CQueryDefinition::Replace(DWORD fileType, std::span<const BYTE> tables,
                               std::span<const BYTE> columns, std::span<const BYTE> criteria)
{
    if (m_runColumns) {
        Platform::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The sections may lie in the old image, so the new one is built beside it.
    std::vector<BYTE> image = BuildImage(fileType, tables, columns, criteria);
    if (image == m_image) {
        return TRUE;
    }
    // After the swap the local vector holds the old image, so spans into it stay good until this
    // method returns.
    m_image.swap(image);
    return WriteFile();
}

BOOL CQueryDefinition::AddRunColumns(const std::vector<CQueryColumn>& columns)
{
    if (!IsValid()) {
        Platform::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Whole records only: bytes after the last one are no column.
    const std::span<const BYTE> own = GetColumnSection().first(GetColumnCount() * CQueryColumn::RECORD_SIZE);
    // Works on a copy, so the image stays as it was until the new one is complete.
    std::vector<BYTE> section(own.begin(), own.end());
    for (const CQueryColumn& column : columns) {
        bool present = false;
        // The bound is taken from the growing section, so a column that occurs twice in the
        // argument is also added once only.
        for (size_t i = 0; i < section.size() / CQueryColumn::RECORD_SIZE; ++i) {
            const CQueryColumn existing(section.data() + i * CQueryColumn::RECORD_SIZE);
            present = present || (existing.GetTypeCode() == column.GetTypeCode() &&
                                  std::strcmp(existing.GetName(), column.GetName()) == 0);
        }
        if (present)
            continue;
        // Hiding is done on a copy; the caller's descriptor keeps its own flag.
        CQueryColumn hidden = column;
        hidden.SetShown(FALSE);
        section.resize(section.size() + CQueryColumn::RECORD_SIZE);
        // The address is taken after the resize, which may have moved the buffer.
        hidden.ToRecord(section.data() + section.size() - CQueryColumn::RECORD_SIZE);
    }
    std::vector<BYTE> image = BuildImage(GetFileType(), GetTableSection(), section, GetCriteriaSection());
    m_image.swap(image);
    // Set even when every column was already present, so the rewrites refuse after any successful
    // call.
    m_runColumns = TRUE;
    return TRUE;
}

BOOL CQueryDefinition::WriteFile()
{
    // The length is set first, as the file is rewritten in place; a reader in between sees a
    // size field that disagrees with the length and takes the query as invalid for that read.
    if (!m_file->SetEndOfFile(m_image.size()) || !m_file->Seek(0)) {
        return FALSE;
    }
    size_t total = 0;
    while (total < m_image.size()) {
        DWORD done = 0;
        if (!m_file->Write(m_image.data() + total, DWORD(m_image.size() - total), &done)) {
            return FALSE;
        }
        // A write that succeeds but takes no bytes would repeat forever, so it is turned into an
        // error.
        if (done == 0) {
            Platform::SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        total += done;
    }
    return m_file->Flush();
}
