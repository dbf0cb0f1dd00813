// A saved query: the whole query file held as one memory image, with typed accessors and three
// rewrites that each replace one section of the image and of the file.
//
// File layout (32-bit little-endian integers): a 24-byte header - magic 1234567, total size,
// file type (0 outgoing, 1 incoming), offsets of the table list (24), of the column records and
// of the criteria - then the three sections without gaps:
//   table list   paths each followed by a zero byte, closed by one more zero byte; empty: no bytes
//   columns      84-byte records (CQueryColumn), as many as fit
//   criteria     zero-terminated strings, criterion strings and "+" separators, ended by an
//                empty string; empty: no bytes
//
// The definition is valid when the file is at least 24 bytes long and at most MAX_FILE_SIZE
// (4 MiB), was read whole, its size field equals its length and its section offsets are in
// order inside the file (24 <= table offset <= column offset <= criteria offset <= size). The magic number is not
// checked. A file whose offsets point outside it or across one another is an invalid query
// file, so no accessor or rewrite ever works on bytes outside the image. Every accessor is
// bounded by its section: an unterminated last table path ends at the end of the table list,
// an unterminated criterion string at the end of the file, bytes after the last whole column
// record are no record.
//
// The file belongs to the caller, who opens it for reading and writing with all sharing; the
// definition never closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "storage/TextList.h"

class CCriteriaGroup;
class CQueryColumn;

class CQueryDefinition {
public:
    static constexpr DWORD MAGIC = 1234567;
    static constexpr size_t HEADER_SIZE = 24;
    // The longest query file taken: a few tables, a hundred columns and pages of criteria take a
    // few KiB, so anything near this is damaged, and is refused from its length before any of it
    // is read or memory is taken for it.
    static constexpr uint64_t MAX_FILE_SIZE = 4 * 1024 * 1024;

    // Reads the whole file; without a file, or with a file that is no valid query file, the
    // definition is invalid. Last error: ERROR_INVALID_HANDLE without a file, ERROR_INVALID_DATA
    // when the contents are wrong, the file's own error when it cannot be read.
    explicit CQueryDefinition(Platform::CFileHandle* file);
    CQueryDefinition(const CQueryDefinition&) = delete;
    CQueryDefinition& operator=(const CQueryDefinition&) = delete;

    // Writes an empty query of the file type (the header, and no tables, columns or criteria)
    // into file, a new file open for writing: the start of a query file that the program makes
    // (the query editor's new query), whose sections the editor's pages then write. FALSE with
    // the file's error.
    static BOOL WriteEmpty(Platform::CFileHandle& file, DWORD fileType);

    BOOL IsValid() const { return !m_image.empty(); }
    // The query file object this definition was made from (may be null).
    Platform::CFileHandle* GetFile() const { return m_file; }

    // The header's file type: 0 outgoing, 1 incoming (other values are kept as stored).
    DWORD GetFileType() const;

    size_t GetTableCount() const { return m_tables.GetCount(); }
    // Table path index, or null past the count.
    const char* GetTablePath(size_t index) const { return m_tables.GetAt(index); }

    size_t GetColumnCount() const;
    // Name and shown flag of column record index; empty and FALSE past the count.
    std::string GetColumnName(size_t index) const;
    BOOL IsColumnShown(size_t index) const;
    // The raw 84-byte record index inside the image, or null past the count.
    const BYTE* GetColumnRecord(size_t index) const;

    // The strings of the criteria section, in order, up to the first empty string or the end of
    // the file: criterion strings and "+" separators.
    std::vector<std::string> GetCriteriaStrings() const;
    // 0 when the first string is empty or missing; otherwise 1 plus the number of "+" strings
    // after the first string. The section this program writes for criteria A and B (A, "+",
    // B, "+") so reads as three groups, the last one empty.
    size_t GetGroupCount() const;

    // The rewrites build a new image with the one section replaced and the others copied, keep
    // it, then set the file's length, write the image from the start and flush. The image holds
    // the new contents whatever the file did; the result says whether the file holds them too
    // (FALSE with the file's error, so an editor can stay open on a failed save). A new image
    // equal to the old one writes nothing: a save that changes nothing leaves the file as it
    // is. An invalid definition has nothing to copy and is left as it is (FALSE,
    // ERROR_INVALID_HANDLE).
    //
    // Replaces file type and table list (the list's block is the new section).
    BOOL SetFileTypeAndTables(DWORD fileType, const CTextList& tables);
    // One record per descriptor (none null), in list order; the descriptors stay the caller's.
    BOOL SetColumns(const std::vector<CQueryColumn*>& columns);
    // The groups last to first, within a group its criteria in order, each criterion string
    // followed by "+"; the section takes (name length + value length + 6) bytes per criterion,
    // zeros after the last "+". A criterion whose string is empty is left out, as it would end
    // the section. The groups (none null) stay the caller's.
    BOOL SetCriteria(const std::vector<CCriteriaGroup*>& groups);

    // Adds hidden column records for the runs of this definition only (the columns that a
    // statistic or a check reads beside the query's own), after the query's columns; a column
    // of the same name and type code that the query has already is not added again. The image
    // holds them, the file never does: from then on the rewrites above refuse
    // (ERROR_ACCESS_DENIED), so that a save cannot write them into the query file. FALSE
    // (ERROR_INVALID_HANDLE) for an invalid definition.
    BOOL AddRunColumns(const std::vector<CQueryColumn>& columns);
    BOOL HasRunColumns() const { return m_runColumns; }

private:
    // A definition of file that reads nothing: its image is empty until a rewrite builds one.
    struct CUnread {};
    CQueryDefinition(Platform::CFileHandle* file, CUnread) : m_file(file) {}

    // The image of a query file with these sections.
    static std::vector<BYTE> BuildImage(DWORD fileType, std::span<const BYTE> tables, std::span<const BYTE> columns,
                                        std::span<const BYTE> criteria);
    BOOL ReadImage();
    BOOL HasValidLayout() const;
    DWORD GetHeaderValue(size_t offset) const;
    std::span<const BYTE> GetSection(size_t startOffset, size_t endOffset) const;
    std::span<const BYTE> GetTableSection() const;
    std::span<const BYTE> GetColumnSection() const;
    std::span<const BYTE> GetCriteriaSection() const;
    BOOL LoadTables();
    BOOL Replace(DWORD fileType, std::span<const BYTE> tables, std::span<const BYTE> columns,
                 std::span<const BYTE> criteria);
    BOOL WriteFile();

    Platform::CFileHandle* m_file;
    std::vector<BYTE> m_image;  // empty when invalid
    CTextList m_tables;         // the table list, parsed from the image
    BOOL m_runColumns = FALSE;  // the image holds columns the file must never get
};
