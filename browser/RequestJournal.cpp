/*
 * Keeps sent requests in a text file of one JSON object per line, where the final line break marks
 * an entry as complete. Append and Read each take a separate lock file before they open the
 * journal, and the private helpers that read, cut and replace the file count on that lock being
 * held. FormatLine and ParseLine mirror each other: table texts go from cp1252 to UTF-8 and back,
 * so a field added to one must be added to the other. Old entries are skipped by Read at once, but
 * leave the file only when Append finds pruning due.
 */
#include "browser/RequestJournal.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/WholeFileWriter.h"
#include "storage/ErrorText.h"
#include "storage/JsonValue.h"
#include "storage/KeepError.h"
#include "storage/LockFile.h"
#include "storage/MessageEscape.h"
#include "storage/Path.h"
#include "storage/SettingsFile.h"
#include "storage/Utf8Text.h"

// Two strings in one array, section and key, parted by the embedded zero. Treated as an ordinary C
// string it would end after "Requests".
const char CRequestJournal::KEEP_DAYS_SETTING[] = "Requests\0JournalDays";

namespace {

// 64 bits wide so that days times seconds is computed in 64 bits: in 32 bits the product would
// overflow from 24856 days on.
constexpr int64_t kSecondsPerDay = 86400;
// The file time of 1 January 1970 and the intervals of one second.
constexpr uint64_t kFileTime1970 = 116444736000000000ull;
constexpr uint64_t kIntervalsPerSecond = 10000000ull;
// Blocks in which the journal is read, and the most of its start looked at for the first line.
constexpr DWORD kBlock = 64 * 1024;
constexpr DWORD kReadWrite = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
// Readers and writers leave the journal to be replaced while it is open.
constexpr DWORD kShare = Platform::SHARE_READ_WRITE | Platform::SHARE_DELETE;

std::string SystemText(DWORD error)
{
    return CErrorText(error).GetText();
}

// Table text (cp1252) as the UTF-8 of the file.
std::string FromAnsi(const std::string& text)
{
    std::string utf8;
    CUtf8Text::AppendAnsi(utf8, text.c_str(), text.size());
    return utf8;
}

// Begins with the comma, so it cannot write the first member of an object; FormatLine writes
// "written" and "table" by hand for that reason. The value must already be UTF-8, so cp1252 text
// goes through FromAnsi first.
void AppendMember(std::string& line, const char* name, const std::string& utf8)
{
    line += ", ";
    CJsonValue::AppendQuoted(line, name);
    line += ": ";
    CJsonValue::AppendQuoted(line, utf8);
}

void AppendNumber(std::string& line, const char* name, long value)
{
    line += ", ";
    CJsonValue::AppendQuoted(line, name);
    line += ": " + std::to_string(value);
}

// A string member back in cp1252; FALSE when it is missing, no string, or holds a character that
// cp1252 cannot: the file then was not written by this program as it stands.
BOOL TakeAnsi(const CJsonValue& object, const char* name, std::string& text)
{
    const CJsonValue* member = object.Find(name);
    if (!member || !member->IsString())
        return FALSE;
    return CUtf8Text::ToAnsi(member->GetString().c_str(), text);
}

// Accepts -1, the number of a record object without a listed record, up to the largest 32-bit
// signed value, so the cast loses nothing where long has 32 bits. On failure record keeps its
// value.
BOOL TakeRecord(const CJsonValue& object, const char* name, long& record)
{
    const CJsonValue* member = object.Find(name);
    int64_t value = 0;
    if (!member || !member->GetInteger(value) || value < -1 || value > 0x7FFFFFFF)
        return FALSE;
    record = static_cast<long>(value);
    return TRUE;
}

}  // namespace

// A keepDays of zero or less becomes the default. A negative one would move the age limit into the
// future, and IsOld would then drop entries just written.
CRequestJournal::CRequestJournal(std::string path, int keepDays)
    : m_path(std::move(path)), m_keepDays(keepDays > 0 ? keepDays : DEFAULT_KEEP_DAYS)
{
}

int CRequestJournal::ReadKeepDays(const CSettingsFile& settings)
{
    int days = 0;
    if (!settings.ReadInt(KEEP_DAYS_SETTING, days) || days < 1)
        return DEFAULT_KEEP_DAYS;
    return days;
}

// A time before 1970 is written as 1970-01-01T00:00:00Z, since a negative number would wrap in the
// unsigned sum; 86400 gives 1970-01-02T00:00:00Z. With a four-digit year the text has the 20
// characters ParseUtc insists on.
std::string CRequestJournal::FormatUtc(int64_t seconds)
{
    SYSTEMTIME time{};
    const uint64_t fileTime = kFileTime1970 + static_cast<uint64_t>(std::max<int64_t>(seconds, 0)) * kIntervalsPerSecond;
    Platform::FileTimeToSystemTime(fileTime, time);
    char text[48];
    snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute, time.wSecond);
    return text;
}

BOOL CRequestJournal::ParseUtc(const std::string& text, int64_t& seconds)
{
    unsigned year, month, day, hour, minute, second;
    char zone = 0;
    int used = 0;
    // Seven is the count of converted values, as %n does not add to it. The length test and used
    // together make sure that the whole text was consumed, so 2024-01-02T03:04:05Z passes and the
    // same text with anything after the Z does not.
    if (text.size() != 20 ||
        sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c%n", &year, &month, &day, &hour, &minute, &second, &zone, &used) !=
            7 ||
        zone != 'Z' || used != 20)
        return FALSE;
    // The third value is the day of the week, left 0. Month, day and time ranges are not tested
    // here; whether they form a date is left to the conversion below.
    const SYSTEMTIME time = {WORD(year), WORD(month), 0, WORD(day), WORD(hour), WORD(minute), WORD(second), 0};
    uint64_t fileTime = 0;
    // Times before 1970 are refused because the unsigned subtraction below would wrap.
    if (!Platform::SystemTimeToFileTime(time, fileTime) || fileTime < kFileTime1970)
        return FALSE;
    seconds = static_cast<int64_t>((fileTime - kFileTime1970) / kIntervalsPerSecond);
    return TRUE;
}

// The whole entry must stay on one line: a line break inside a text has to come out as a JSON
// escape, or readers would see two damaged lines. User, sourceTime and submitted are written as
// they are and so must be UTF-8 already; the other texts are converted from cp1252. "record" and
// "number" occur twice, kept apart by the nested source object.
std::string CRequestJournal::FormatLine(const CJournalEntry& entry)
{
    std::string line = "{";
    CJsonValue::AppendQuoted(line, "written");
    line += ": ";
    CJsonValue::AppendQuoted(line, FormatUtc(entry.written));
    AppendMember(line, "user", entry.user);
    line += ", \"source\": {";
    CJsonValue::AppendQuoted(line, "table");
    line += ": ";
    CJsonValue::AppendQuoted(line, FromAnsi(entry.sourceTable));
    AppendNumber(line, "record", entry.sourceRecord);
    AppendMember(line, "time", entry.sourceTime);
    AppendMember(line, "number", FromAnsi(entry.sourceNumber));
    line += "}";
    AppendMember(line, "pending", FromAnsi(entry.pendingTable));
    AppendNumber(line, "record", entry.record);
    AppendMember(line, "submitted", entry.submitted);
    AppendMember(line, "number", FromAnsi(entry.number));
    AppendMember(line, "subject", FromAnsi(entry.subject));
    AppendMember(line, "sendFile", FromAnsi(entry.sendFile));
    AppendMember(line, "keyFile", FromAnsi(entry.keyFile));
    line += ", \"documents\": [";
    for (size_t i = 0; i < entry.documents.size(); ++i) {
        if (i > 0)
            line += ", ";
        CJsonValue::AppendQuoted(line, FromAnsi(entry.documents[i]));
    }
    // The line break comes last on purpose: as long as it is missing, CutTornLine and Read take
    // the text for an unfinished entry.
    line += "]}\n";
    return line;
}

// Fills a local entry and moves it out only at the end, so the caller's entry is unchanged on
// failure.
BOOL CRequestJournal::ParseLine(const std::string& line, CJournalEntry& entry, std::string& error)
{
    CJsonValue object;
    if (!CJsonValue::Parse(line, object, error))
        return FALSE;
    CJournalEntry parsed;
    const CJsonValue* source = object.Find("source");
    const CJsonValue* documents = object.Find("documents");
    if (object.GetKind() != CJsonValue::Kind::Object || !source || !documents ||
        documents->GetKind() != CJsonValue::Kind::Array) {
        error = "not a request of the journal";
        return FALSE;
    }
    // These three stay in UTF-8 and take no part in the check below, so they do not by themselves
    // make a line count as damaged.
    parsed.user = object.GetMemberString("user");
    parsed.sourceTime = source->GetMemberString("time");
    parsed.submitted = object.GetMemberString("submitted");
    // The chain stops at the first field that fails and leaves the later ones unset, which does no
    // harm because the partly filled entry is then thrown away.
    BOOL read = ParseUtc(object.GetMemberString("written"), parsed.written) &&
                TakeAnsi(*source, "table", parsed.sourceTable) && TakeRecord(*source, "record", parsed.sourceRecord) &&
                TakeAnsi(*source, "number", parsed.sourceNumber) && TakeAnsi(object, "pending", parsed.pendingTable) &&
                TakeRecord(object, "record", parsed.record) && TakeAnsi(object, "number", parsed.number) &&
                TakeAnsi(object, "subject", parsed.subject) && TakeAnsi(object, "sendFile", parsed.sendFile) &&
                TakeAnsi(object, "keyFile", parsed.keyFile);
    for (const CJsonValue& document : documents->GetItems()) {
        std::string text;
        if (!document.IsString() || !CUtf8Text::ToAnsi(document.GetString().c_str(), text))
            read = FALSE;
        parsed.documents.push_back(text);
    }
    if (!read) {
        error = "a field of the request is missing or wrong";
        return FALSE;
    }
    entry = std::move(parsed);
    return TRUE;
}

// An entry exactly at the limit is still kept. With 30 days and now at 10000000 the limit is
// 7408000: an entry written then stays, one written a second earlier is old.
BOOL CRequestJournal::IsOld(const CJournalEntry& entry, int64_t now) const
{
    return entry.written < now - m_keepDays * kSecondsPerDay;
}

// Fails with ERROR_INVALID_DATA for a journal above MAX_SIZE, which Read tells apart from other
// errors for its message. The size is tested before memory is reserved and again while reading, in
// case more bytes arrive than the size announced.
BOOL CRequestJournal::ReadAll(Platform::CFileHandle& file, std::string& bytes)
{
    uint64_t size = 0;
    if (!file.GetSize(&size))
        return FALSE;
    // No journal of this program grows so large; reading it all could exhaust the memory.
    if (size > MAX_SIZE)
        return FailWith(ERROR_INVALID_DATA);
    bytes.clear();
    bytes.reserve(static_cast<size_t>(size));
    char block[kBlock];
    // Read to the end as it stands, which under the lock is the size just read.
    for (uint64_t offset = 0;;) {
        DWORD done = 0;
        if (!file.ReadAt(offset, block, sizeof block, &done))
            return FALSE;
        if (done == 0)
            return TRUE;
        bytes.append(block, done);
        offset += done;
        if (bytes.size() > MAX_SIZE)
            return FailWith(ERROR_INVALID_DATA);
    }
}

// Needs the lock, since another program's half-written line would look torn as well. With 100
// bytes and the last line break at offset 79, the file is cut to 80. A file without a line break
// is emptied; one that is empty or ends in a line break is left alone, with cut FALSE.
BOOL CRequestJournal::CutTornLine(Platform::CFileHandle& file, BOOL& cut)
{
    cut = FALSE;
    uint64_t size = 0;
    if (!file.GetSize(&size))
        return FALSE;
    uint64_t end = size;
    char block[kBlock];
    // Back from the end to the last line end; everything after it is the torn line.
    while (end > 0) {
        // Blocks are taken from the back: a file of 150000 bytes without line breaks is searched
        // from 84464, then from 18928, then from 0.
        const uint64_t start = end > kBlock ? end - kBlock : 0;
        DWORD done = 0;
        if (!file.ReadAt(start, block, static_cast<DWORD>(end - start), &done))
            return FALSE;
        // A short read is no error to the system, so one is set here for the caller's message.
        // Going on would search only part of the block and could cut at the wrong place.
        if (done != end - start) {
            Platform::SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
        const char* found = nullptr;
        // p stands one past the byte tested, so found points just behind the line break, which is
        // the new length of the file.
        for (const char* p = block + done; p > block; --p) {
            if (p[-1] == '\n') {
                found = p;
                break;
            }
        }
        if (found) {
            end = start + static_cast<uint64_t>(found - block);
            break;
        }
        end = start;
    }
    if (end == size)
        return TRUE;
    if (!file.SetEndOfFile(end))
        return FALSE;
    cut = TRUE;
    return TRUE;
}

// Looks at the first line alone, since entries are appended and the oldest normally comes first.
// The extra day keeps Append from rewriting the file each time: with 30 days kept, pruning starts
// once the first entry is over 31 days old and removes those over 30, so the next rewrite is
// normally about a day away. A failed read just means no pruning now.
BOOL CRequestJournal::NeedsPruning(Platform::CFileHandle& file, int64_t now) const
{
    char block[kBlock];
    DWORD done = 0;
    if (!file.ReadAt(0, block, sizeof block, &done) || done == 0)
        return FALSE;
    const std::string start(block, done);
    const size_t end = start.find('\n');
    if (end == std::string::npos)
        return FALSE;
    CJournalEntry first;
    std::string error;
    // The age of a damaged first line is unknown. Pruning drops it; left in place, it would hide
    // the age of the entries behind it.
    if (!ParseLine(start.substr(0, end), first, error))
        return TRUE;
    return first.written < now - (m_keepDays + 1) * kSecondsPerDay;
}

// Rewrites the journal with the entries that are readable and not old; damaged lines are dropped
// for good and counted. Once the journal has been read, the caller's handle is closed whatever the
// result, so file must not be used afterwards.
BOOL CRequestJournal::Prune(Platform::CFileHandle& file, int64_t now, size_t& damaged)
{
    damaged = 0;
    std::string bytes;
    if (!ReadAll(file, bytes))
        return FALSE;
    std::string kept;
    kept.reserve(bytes.size());
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            break;
        const std::string line = bytes.substr(start, end - start);
        CJournalEntry entry;
        std::string error;
        if (!ParseLine(line, entry, error))
            ++damaged;
        else if (!IsOld(entry, now))
            kept.append(line).append(1, '\n');
        start = end + 1;
    }
    // The new journal replaces the old one whole (a crash leaves one or the other); the open
    // handle goes first, so that nothing holds the old file open while it is replaced.
    file.Close();
    // No handle is open on the journal now; the lock held by Append keeps other users of this
    // class out until the new file is in place. Commit is reached only after a complete write.
    Platform::CWholeFileWriter writer;
    return writer.Begin(m_path.c_str()) && writer.Write(kept.data(), kept.size()) && writer.Commit();
}

// TRUE means that the line is written and flushed. A failure goes into problem, while note carries
// what the user should learn although the request was recorded.
BOOL CRequestJournal::Append(const CJournalEntry& entry, int64_t now, std::string& problem, std::string& note)
{
    problem.clear();
    note.clear();
    const std::string shown = EscapeForMessage(m_path);
    const std::string line = FormatLine(entry);
    CPath folder(m_path.c_str());
    folder.RemoveFileName();
    // The result is not looked at: the folder usually exists, and if it cannot be made, the steps
    // below fail and report it.
    if (!folder.IsEmpty())
        Platform::CreateDirectory(folder.GetText());
    // The lock lies on a file of its own because Prune replaces the journal; a lock on the journal
    // itself would stay with the old file.
    CLockFile lock;
    if (!lock.Lock(GetLockPath().c_str(), LOCK_WAIT)) {
        problem = "the journal " + shown + " cannot be locked: " + SystemText(Platform::GetLastError());
        return FALSE;
    }
    Platform::CFileHandle file;
    if (!file.Open(m_path.c_str(), kReadWrite, kShare, Platform::Disposition::OpenAlways)) {
        problem = "the journal " + shown + " cannot be opened: " + SystemText(Platform::GetLastError());
        return FALSE;
    }
    BOOL cut = FALSE;
    uint64_t size = 0;
    // The cut must come before the size is taken, as size is the offset of the new line. Written
    // behind a torn tail, the new entry would merge with it into one damaged line.
    if (!CutTornLine(file, cut) || !file.GetSize(&size)) {
        problem = "the journal " + shown + " cannot be read: " + SystemText(Platform::GetLastError());
        return FALSE;
    }
    if (cut)
        note = "The last line of the journal " + shown +
               " was cut off by a program that stopped while writing it; it was removed.";
    DWORD written = 0;
    if (!file.WriteAt(size, line.data(), static_cast<DWORD>(line.size()), &written) || written != line.size() ||
        !file.Flush()) {
        // Saved first, because shortening the file may set another error.
        const DWORD error = Platform::GetLastError();
        // No half line stays behind for the next reader.
        file.SetEndOfFile(size);
        problem = "the journal " + shown + " cannot be written: " + SystemText(error);
        return FALSE;
    }
    // The entry is already on disk, so trouble in pruning goes only into note and the result stays
    // TRUE.
    if (NeedsPruning(file, now)) {
        size_t damaged = 0;
        if (!Prune(file, now, damaged))
            note += std::string(note.empty() ? "" : " ") + "Requests older than " + std::to_string(m_keepDays) +
                    " days could not be dropped from the journal " + shown + ": " +
                    SystemText(Platform::GetLastError());
        else if (damaged > 0)
            note += std::string(note.empty() ? "" : " ") + std::to_string(damaged) +
                    " damaged line(s) were dropped from the journal " + shown + ".";
    }
    return TRUE;
}

// A missing journal is no failure: it gives no entries and TRUE. Damaged lines and a torn end do
// not fail the call either; they are told in note and the readable entries are returned.
BOOL CRequestJournal::Read(int64_t now, std::vector<CJournalEntry>& entries, std::string& problem, std::string& note)
{
    entries.clear();
    problem.clear();
    note.clear();
    const std::string shown = EscapeForMessage(m_path);
    if (Platform::GetFileAttributes(m_path.c_str()) == Platform::INVALID_FILE_ATTRIBUTES) {
        const DWORD error = Platform::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return TRUE;
        problem = "the journal " + shown + " cannot be read: " + SystemText(error);
        return FALSE;
    }
    CLockFile lock;
    if (!lock.Lock(GetLockPath().c_str(), LOCK_WAIT)) {
        problem = "the journal " + shown + " cannot be locked: " + SystemText(Platform::GetLastError());
        return FALSE;
    }
    Platform::CFileHandle file;
    // Write access is wanted only to remove a torn last line. A user who may only read the file
    // gets the second open, and the torn line is then left out but stays in the file.
    if (!file.Open(m_path.c_str(), kReadWrite, kShare, Platform::Disposition::OpenExisting) &&
        !file.Open(m_path.c_str(), Platform::ACCESS_READ, kShare, Platform::Disposition::OpenExisting)) {
        problem = "the journal " + shown + " cannot be opened: " + SystemText(Platform::GetLastError());
        return FALSE;
    }
    std::string bytes;
    if (!ReadAll(file, bytes)) {
        const DWORD error = Platform::GetLastError();
        problem = "the journal " + shown +
                  (error == ERROR_INVALID_DATA ? std::string(" is larger than any journal of this program")
                                               : " cannot be read: " + SystemText(error));
        return FALSE;
    }
    std::vector<size_t> damagedLines;
    size_t lineNumber = 0;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        // Counts old and damaged lines too, so the numbers in the note match the lines of the
        // file, starting at 1.
        ++lineNumber;
        CJournalEntry entry;
        std::string error;
        if (!ParseLine(bytes.substr(start, end - start), entry, error))
            damagedLines.push_back(lineNumber);
        else if (!IsOld(entry, now))
            entries.push_back(std::move(entry));
    }
    // Whatever follows the last line break was not parsed above: for bytes "A\nB" the loop ends
    // with start 2 of 3, and "B" is the torn line.
    if (start < bytes.size()) {
        BOOL cut = FALSE;
        if (file.CanWrite() && CutTornLine(file, cut) && cut)
            note = "The last line of the journal " + shown +
                   " was cut off by a program that stopped while writing it; it was removed.";
        else
            note = "The last line of the journal " + shown +
                   " was cut off by a program that stopped while writing it; it is left out.";
    }
    if (!damagedLines.empty()) {
        std::string lines;
        // At most ten numbers are listed, so that a badly damaged journal does not flood the
        // message; "..." stands for the rest.
        for (size_t i = 0; i < damagedLines.size() && i < 10; ++i)
            lines += (i ? ", " : "") + std::to_string(damagedLines[i]);
        if (damagedLines.size() > 10)
            lines += ", ...";
        note += std::string(note.empty() ? "" : " ") + "Line(s) " + lines + " of the journal " + shown +
                " are damaged and left out.";
    }
    return TRUE;
}
