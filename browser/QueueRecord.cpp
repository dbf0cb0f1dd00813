#include "browser/QueueRecord.h"


#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "query/QueryDefinition.h"
#include "query/ResultRow.h"
#include "storage/DateTimeFormat.h"
#include "storage/FileTime.h"
#include "storage/KeepError.h"
#include "storage/TextFunctions.h"

namespace {

// Field texts are read into 255 characters, dates formatted into 256.
constexpr int kTextLength = 255;
constexpr int kDateArea = 256;
constexpr int kStatusArea = 256;
constexpr size_t kUncArea = 255;

const char* TablePathOf(const CPxQueueDoc* document, const CResultRow& row)
{
    const CQueryDefinition* definition = document ? document->GetDefinition() : nullptr;
    return definition ? definition->GetTablePath(row.GetTableIndex()) : nullptr;
}

// Leading blanks, an optional sign, then digits up to the first non-digit; saturates instead of
// overflowing.
long long ParseSigned(const char* text)
{
    text = SkipBlanks(text ? text : "");
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < LLONG_MAX / 10 - 10)
            value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

// The components of an absolute native path.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> components;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

}  // namespace

CQueueRecord::CQueueRecord(CPxQueueDoc* document, const CResultRow& row)
    : CQueueRecord(document, TablePathOf(document, row), static_cast<long>(row.GetRecordNumber()))
{
    m_listed = CListedFax(row);
}

CQueueRecord::CQueueRecord(CPxQueueDoc* document, const char* tablePath, long record)
    : m_document(document), m_tablePath(tablePath), m_record(record)
{
    OpenTable();
    // A record that cannot be read (gone from the table, or locked past the retries) leaves a
    // buffer of stale bytes; the object keeps no table rather than act on them.
    if (m_table && !m_table->GoTo(record)) {
        m_tableError = Platform::GetLastError();
        m_table.reset();
    }
}

CQueueRecord::CQueueRecord(const char* tablePath) : m_document(nullptr), m_tablePath(tablePath)
{
    OpenTable();
}

CQueueRecord::~CQueueRecord() = default;

// Reading and writing; where the user may only read the table (many may read the logs who
// may not change them), reading alone, so that the fax can still be shown and its files found,
// while every write fails with ERROR_ACCESS_DENIED.
void CQueueRecord::OpenTable()
{
    m_table = std::make_unique<CQueueTable>(m_tablePath.GetText(),
                                            Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                            Platform::SHARE_READ_WRITE);
    if (m_table->Open())
        return;
    if (Platform::GetLastError() == ERROR_ACCESS_DENIED &&
        m_table->Open(m_tablePath.GetText(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE))
        return;
    m_tableError = Platform::GetLastError();
    m_table.reset();
}

BOOL CQueueRecord::GetFieldText(const char*, std::string&)
{
    return TRUE;
}

BOOL CQueueRecord::SetFieldText(const char*, const char*)
{
    return FALSE;
}

BOOL CQueueRecord::Delete()
{
    return FALSE;
}

COutcome CQueueRecord::Submit(CUserPrompt&)
{
    return COutcome();
}

BOOL CQueueRecord::GetDisplayFile(std::string& path)
{
    path.clear();
    return TRUE;
}

BOOL CQueueRecord::Lock()
{
    return m_table ? m_table->Lock() : FALSE;
}

BOOL CQueueRecord::Unlock()
{
    return m_table ? m_table->Unlock() : FALSE;
}

BOOL CQueueRecord::WriteRecord()
{
    return m_table ? m_table->Update() : FALSE;
}

void CQueueRecord::GetPendingPath(CPath& path) const
{
    path.Assign(m_tablePath);
    path.RemoveFileName();
    path.Append("pending.dbf");
    char unc[kUncArea];
    if (path.GetUncPath(unc, sizeof unc))
        path.Assign(unc);
}

BOOL CQueueRecord::LiesInPendingQueue() const
{
    return CompareNoCase(m_tablePath.GetFileName(), "pending.dbf") == 0;
}

BOOL CQueueRecord::ReadDisplayText(const char* name, std::string& text, BOOL statusRule,
                                   BOOL showLogical)
{
    if (!m_table)
        return FALSE;
    const int index = m_table->FindField(name);
    switch (m_table->GetFieldType(index)) {
    case 'C': {
        char buffer[kTextLength + 1] = "";
        if (!m_table->GetText(index, buffer, kTextLength))
            buffer[0] = '\0';
        text = buffer;
        if (statusRule && strcmp(name, "STATUS") == 0)
            ApplyStatusRule(text);
        break;
    }
    case 'D':
    case 'T': {
        SYSTEMTIME time;
        char buffer[kDateArea] = "";
        text = m_table->GetDate(index, time) ? FormatDateTime(time, buffer, kDateArea, FALSE) : "";
        break;
    }
    case 'N': {
        char buffer[16];
        snprintf(buffer, sizeof buffer, "%d", static_cast<int>(m_table->GetInteger(index)));
        text = buffer;
        break;
    }
    case 'L':
        text = showLogical && m_table->GetLogical(index) ? "T" : "";
        break;
    default:
        text.clear();
        break;
    }
    return TRUE;
}

// The STATUS text becomes the document's status word, followed by the code in parentheses when
// the fax has a result. Without a document (a new-record object) the text stays as stored.
void CQueueRecord::ApplyStatusRule(std::string& text)
{
    if (!m_document)
        return;
    const DWORD code = static_cast<DWORD>(ParseSigned(text.c_str()));
    char status[kStatusArea] = "";
    m_document->GetStatusText(*m_table, status, sizeof status, code);
    std::string stored(text);
    text = status;
    if (code != 0) {
        text += " (";
        text += TrimBlanks(stored.data());
        text += ")";
    }
}

BOOL CQueueRecord::SetFieldValue(const char* name, const char* value, BOOL datesFromSeconds)
{
    if (!m_table)
        return FALSE;
    if (!value)
        value = "";
    const int index = m_table->FindField(name);
    switch (m_table->GetFieldType(index)) {
    case 'C':
        return m_table->SetText(index, value);
    case 'L':
        return m_table->SetLogical(index, value[0] == 'T');
    case 'D':
    case 'T': {
        if (!datesFromSeconds)
            return FALSE;
        CFileTime time;
        time.SetFromSeconds1970(static_cast<DWORD>(ParseSigned(value)));
        SYSTEMTIME local;
        return time.ToLocalSystemTime(local) && m_table->SetDate(index, local);
    }
    default:
        return FALSE;
    }
}

BOOL CQueueRecord::LockListedRecord()
{
    if (!m_table)
        return FailWith(m_tableError);
    if (m_record < 0)
        return FailWith(ERROR_INVALID_FUNCTION);
    if (!m_table->Lock())
        return FALSE;
    if (m_table->GoTo(m_record) && m_listed.IsCurrentRecord(*m_table))
        return TRUE;
    m_table->Unlock();
    return FALSE;
}

BOOL CQueueRecord::LiesInTableDirectory(const char* path) const
{
    CPath directory(m_tablePath);
    directory.RemoveFileName();
    std::string nativeDirectory;
    std::string nativePath;
    std::string resolvedDirectory;
    if (!Platform::ToNativePath(directory.GetText(), nativeDirectory) ||
        !Platform::ToNativePath(path, nativePath) ||
        !Platform::GetResolvedPath(nativeDirectory.c_str(), resolvedDirectory))
        return FALSE;

    // The entry's own name is kept as it stands (a link there is removed as a link); the
    // directories above it are resolved, so a link among them cannot lead outside.
    // Native separators: "/", and on Windows "\\" as well (a POSIX native path has none left).
    while (nativePath.size() > 1 && (nativePath.back() == '/' || nativePath.back() == '\\'))
        nativePath.pop_back();
    const size_t slash = nativePath.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return FALSE;
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? nativePath.substr(0, 1)
                                                          : nativePath.substr(0, slash);
    std::string resolvedParent;
    if (!Platform::GetResolvedPath(parent.c_str(), resolvedParent))
        return FALSE;

    const std::vector<std::string> outer = SplitComponents(resolvedDirectory);
    const std::vector<std::string> inner = SplitComponents(resolvedParent);
    if (inner.size() < outer.size())
        return FALSE;
    for (size_t i = 0; i < outer.size(); ++i) {
        if (inner[i] != outer[i])
            return FALSE;
    }
    return TRUE;
}

