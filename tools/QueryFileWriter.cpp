/*
 * Assembles the bytes of a query file in memory and writes them out in one go. The Add methods
 * append finished pieces to separate buffers for tables, columns and criteria, so calls for
 * different sections may be mixed freely while the order within a section is kept. BuildImage
 * joins the buffers behind a header whose offsets follow from their sizes, and Write stores that
 * image.
 */
#include "tools/QueryFileWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/FileHandle.h"
#include "storage/KeepError.h"

namespace {

constexpr DWORD MAGIC = 1234567;
constexpr size_t HEADER_SIZE = 24;
constexpr size_t NAME_SLOT = 30;
constexpr size_t CAPTION_SLOT = 42;
constexpr size_t NAME_LENGTH = 28;
constexpr size_t CAPTION_LENGTH = 38;

// Written byte by byte, lowest first, so the file does not depend on the machine's byte order: 300
// becomes 2C 01 00 00.
void AppendLittleEndian32(std::string& bytes, DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(char(BYTE(value >> shift)));
    }
}

// text cut to maxLength characters, zero-filled to slotSize bytes.
void AppendSlot(std::string& bytes, const char* text, size_t maxLength, size_t slotSize)
{
    // A null text gives an all-zero slot. Since the lengths are smaller than the slots, a name is
    // followed by at least two zeros and a caption by at least four.
    std::string slot(text ? text : "", 0, maxLength);
    slot.resize(slotSize, '\0');
    bytes += slot;
}

void AppendString(std::string& bytes, const std::string& text)
{
    bytes += text;
    bytes.push_back('\0');
}

}  // namespace

CQueryFileWriter::CQueryFileWriter(DWORD fileType) : m_fileType(fileType) {}

void CQueryFileWriter::AddTable(const char* path)
{
    if (path && *path) {
        AppendString(m_tables, path);
    }
}

void CQueryFileWriter::AddColumn(BYTE typeCode, BYTE shown, DWORD width, DWORD textLength,
                                 const char* name, const char* caption)
{
    // Two type bytes, two of padding, two 4-byte numbers and slots of 30 and 42 make the 84 bytes
    // of a record; changing any piece shifts every later column.
    m_columns.push_back(char(typeCode));
    m_columns.push_back(char(shown));
    m_columns.append(2, '\0');
    AppendLittleEndian32(m_columns, width);
    AppendLittleEndian32(m_columns, textLength);
    AppendSlot(m_columns, name, NAME_LENGTH, NAME_SLOT);
    AppendSlot(m_columns, caption, CAPTION_LENGTH, CAPTION_SLOT);
}

void CQueryFileWriter::AddCriterion(const char* name, const char* operatorText,
                                    const char* value)
{
    std::string nameText(name ? name : "");
    std::string valueText(value ? value : "");
    AppendString(m_criteria, nameText + (operatorText ? operatorText : "") + valueText);
    AppendString(m_criteria, "+");
    // The strings take name, operator and value plus 3 bytes for two zeros and the "+". A name of
    // 4, a value of 3 and a two-character operator use 12 of the 13 bytes counted.
    m_criteriaSize += nameText.size() + valueText.size() + 6;
}

std::string CQueryFileWriter::BuildImage() const
{
    std::string tables = m_tables.empty() ? std::string() : m_tables + '\0';
    // A criterion with an operator text longer than two characters would not fit the program's
    // section size; the section then simply holds what was added.
    std::string criteria = m_criteria;
    // The larger size is taken so that resize can only pad, never cut off a criterion.
    criteria.resize(std::max(m_criteriaSize, m_criteria.size()), '\0');

    // One table path of 5 characters takes 7 bytes with its two zeros, so columns start at 31 and,
    // after one column, criteria at 115.
    size_t columnOffset = HEADER_SIZE + tables.size();
    size_t criteriaOffset = columnOffset + m_columns.size();
    size_t size = criteriaOffset + criteria.size();

    std::string image;
    image.reserve(size);
    AppendLittleEndian32(image, MAGIC);
    AppendLittleEndian32(image, DWORD(size));
    AppendLittleEndian32(image, m_fileType);
    AppendLittleEndian32(image, DWORD(HEADER_SIZE));
    AppendLittleEndian32(image, DWORD(columnOffset));
    AppendLittleEndian32(image, DWORD(criteriaOffset));
    image += tables;
    image += m_columns;
    image += criteria;
    return image;
}

BOOL CQueryFileWriter::Write(const char* path) const
{
    std::string image = BuildImage();
    Platform::CFileHandle file;
    if (!file.Open(path, Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                   Platform::Disposition::CreateAlways)) {
        return FALSE;
    }
    size_t total = 0;
    while (total < image.size()) {
        DWORD done = 0;
        // A write may store only part, so the loop goes on from total. Stopping at 0 bytes keeps
        // it from running for ever.
        if (!file.Write(image.data() + total, DWORD(image.size() - total), &done) || done == 0) {
            return CloseKeepError(file);
        }
        total += done;
    }
    if (!file.Flush()) {
        return CloseKeepError(file);
    }
    // Closing can fail as well, so its result decides whether the file counts as written.
    return file.Close();
}
