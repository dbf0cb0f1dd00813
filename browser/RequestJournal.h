// The journal of the send requests this program wrote into pending queues (Resubmit and
// Copy & Send): requests.jsonl in the user's data folder, one JSON object a line (CJournalEntry):
//
//   {"written": "2024-05-19T10:11:12Z", "user": "alice",
//    "source": {"table": "...", "record": 12, "time": "...", "number": "..."},
//    "pending": "\\\\FAXSRV\\FAX\\pending.dbf", "record": 7, "submitted": "2024-05-19 12:11:12",
//    "number": "...", "subject": "...", "sendFile": "...", "keyFile": "...", "documents": [...]}
//
// Who takes which lock: every writer and reader of the journal holds the lock of the lock file
// beside it (requests.jsonl.lock, CLockFile) while it has the journal open, so lines never
// interleave, a reader never sees a line being written, and the journal can be replaced whole
// (when old lines are dropped) without losing a line that another process appends meanwhile:
// that process waits for the lock and opens the new file once it has it.
//
// A line is written whole with one positioned write at the end and flushed. A program that
// died in the middle of one leaves a last line without its line end: the next writer or reader
// that can write cuts it off and reports it, once; one that cannot write leaves it out. Lines
// older than the days to keep (the setting [Requests] JournalDays, 90 when unset) are not
// listed, and are dropped from the file by the first append that finds the oldest line a day
// past the bound, so that the file is rewritten at most about once a day. A damaged line in the
// middle (edited by hand) is reported and left out, and dropped with the old lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/JournalEntry.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"

class CSettingsFile;

class CRequestJournal {
public:
    static constexpr int DEFAULT_KEEP_DAYS = 90;
    // The setting of the days to keep: section "Requests", key "JournalDays".
    static const char KEEP_DAYS_SETTING[];
    // How long a writer or reader waits for another's lock: appends take milliseconds, the
    // rewrite that drops old lines a little more.
    static constexpr DWORD LOCK_WAIT = 10000;
    // A journal larger than this is not read: 90 days of a very busy server stay far below.
    static constexpr uint64_t MAX_SIZE = 256ull * 1024 * 1024;

    explicit CRequestJournal(std::string path, int keepDays = DEFAULT_KEEP_DAYS);

    // The days to keep from the settings file; the default when the key is missing or below 1.
    static int ReadKeepDays(const CSettingsFile& settings);

    const std::string& GetPath() const { return m_path; }
    std::string GetLockPath() const { return m_path + ".lock"; }
    int GetKeepDays() const { return m_keepDays; }

    // Appends the entry as one line, making the journal (and its folder) when missing; now
    // (seconds since 1970, UTC) decides which lines are old. FALSE with problem saying why
    // nothing was written. note tells what else happened (a cut-off last line removed, old
    // lines that could not be dropped), "" when nothing did; it never means the entry is lost.
    BOOL Append(const CJournalEntry& entry, int64_t now, std::string& problem, std::string& note);
    // The entries that are younger than the days to keep, in the order written; none when the
    // journal does not exist yet. FALSE with problem when it cannot be locked or read. note
    // tells of a cut-off last line or damaged lines that were left out.
    BOOL Read(int64_t now, std::vector<CJournalEntry>& entries, std::string& problem, std::string& note);

    // One line of the journal, line end included.
    static std::string FormatLine(const CJournalEntry& entry);
    // FALSE with error for a line that is not one of the journal's objects.
    static BOOL ParseLine(const std::string& line, CJournalEntry& entry, std::string& error);
    // "2024-05-19T10:11:12Z" of seconds since 1970 (UTC), and back; FALSE for another text.
    static std::string FormatUtc(int64_t seconds);
    static BOOL ParseUtc(const std::string& text, int64_t& seconds);

private:
    // Reads the whole open journal; FALSE with the last error.
    static BOOL ReadAll(Platform::CFileHandle& file, std::string& bytes);
    // Cuts a last line without its line end off the open journal; FALSE with the last error.
    // cut tells whether there was one.
    static BOOL CutTornLine(Platform::CFileHandle& file, BOOL& cut);
    // Whether the first line is damaged or a day older than the bound.
    BOOL NeedsPruning(Platform::CFileHandle& file, int64_t now) const;
    // Rewrites the journal without its old and damaged lines (the lock held); FALSE with the
    // last error.
    BOOL Prune(Platform::CFileHandle& file, int64_t now, size_t& damaged);
    BOOL IsOld(const CJournalEntry& entry, int64_t now) const;

    std::string m_path;
    int m_keepDays;
};
