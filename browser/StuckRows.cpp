/*
 * Works out which requests in a query result are stuck. Find has Read collect the rows still open,
 * each with its facts, and then puts every one of them to CStuckRule::Judge with the same moment.
 * Read drops rows first by what the result shows, then by the state of their record, and leaves
 * the rest to ReadRequest. The table object carries the current record between these steps, so
 * GoTo must have succeeded before a field is read. The rows are passed through as plain pointers
 * and must outlive both output lists.
 */
#include "browser/StuckRows.h"

#include <cstring>
#include <map>
#include <memory>

#include "browser/SendRecord.h"
#include "browser/TableFields.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/FileSystem.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/FileTime.h"
#include "storage/MessageEscape.h"
#include "storage/Path.h"
#include "storage/TextList.h"
#include "storage/Utf8Text.h"

namespace {

// File times count 100-nanosecond intervals from the start of 1601; 1970 began 11,644,473,600
// seconds later, which times 10,000,000 gives this number.
constexpr uint64_t kFileTime1970 = 116444736000000000ull;
constexpr uint64_t kIntervalsPerSecond = 10000000ull;

int64_t FieldTime(const CQueueTable& table, const char* name)
{
    SYSTEMTIME time;
    if (!table.GetDate(table.FindField(name), time))
        return CStuckRule::NO_TIME;
    return CStuckRows::ToUtcSeconds(time);
}

// The cell of the column named name with the type code, or an absent cell.
CResultCell FindCell(const CResultRow& row, const char* name, int typeCode)
{
    // Name and type code must both match, and the first such column wins. The absent cell at the
    // end lets callers test IsPresent instead of handling a missing column separately.
    const CQueryResult& result = *row.GetResult();
    for (int i = 0; i < result.GetColumnCount(); ++i) {
        const CResultColumn& column = *result.GetColumn(i);
        if (column.GetTypeCode() == typeCode && strcmp(column.GetName(), name) == 0)
            return row.GetCell(i);
    }
    return CResultCell();
}

}  // namespace

// The subtraction is signed, so a moment before 1970 gives a negative count instead of wrapping. A
// utc of 116444736600000000 leaves 600000000 intervals, which is 60 seconds.
int64_t CStuckRows::ToUtcSeconds(const SYSTEMTIME& local)
{
    uint64_t localTime = 0;
    uint64_t utc = 0;
    if (!Platform::SystemTimeToFileTime(local, localTime) || !Platform::LocalFileTimeToFileTime(localTime, utc))
        return CStuckRule::NO_TIME;
    return (static_cast<int64_t>(utc) - static_cast<int64_t>(kFileTime1970)) / static_cast<int64_t>(kIntervalsPerSecond);
}

// For \\srv\docs\a.tif the first pass stops at the separator after srv and steps over it, the
// second stops after docs, and the result is \\srv\docs\. A path that ends early, such as \\srv,
// gives what there is plus the backslash.
std::string CStuckRows::GetRoot(const std::string& path)
{
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        // \\server\share: the end of the share's name.
        size_t end = 2;
        for (int part = 0; part < 2 && end < path.size(); ++part) {
            while (end < path.size() && !separator(path[end]))
                ++end;
            // Only the separator between server and share is stepped over; without this the second
            // pass would stop where it starts and the share's name would be lost.
            if (part == 0 && end < path.size())
                ++end;
        }
        return path.substr(0, end) + "\\";
    }
    // The backslash matters: a bare X: means the current directory of that drive, not its root.
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2) + "\\";
    return !path.empty() && separator(path[0]) ? std::string("/") : std::string(".");
}

void CStuckRows::LookFor(const std::string& path, const char* what, std::vector<std::string>& missing)
{
    // The error examined below is the one this check leaves, so no call that can set the last
    // error may come between them.
    if (CPath(path.c_str()).Exists())
        return;
    // Only a file that is certainly not there is missing: a share or drive that this machine
    // does not reach (no mount or drive mapping, a server that does not answer) says nothing
    // about the server's, whichever error the system gives for it.
    const DWORD error = Platform::GetLastError();
    // The root is probed only after a not-found error. For \\srv\docs\a.tif that is \\srv\docs\:
    // if its attributes can be read, the share is reachable and the file really is absent.
    if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ||
        Platform::GetFileAttributes(GetRoot(path).c_str()) == Platform::INVALID_FILE_ATTRIBUTES)
        return;
    std::string shown;
    CUtf8Text::AppendAnsi(shown, path.c_str());
    // The text has neither a capital nor a full stop, because Judge adds both when it joins the
    // reasons.
    missing.push_back(std::string("the ") + what + " " + EscapeForMessage(shown) + " is missing");
}

CStuckRule::CRequest CStuckRows::ReadRequest(const CQueueTable& table)
{
    CStuckRule::CRequest request;
    request.status = table.GetInteger(table.FindField("STATUS"));
    SYSTEMTIME time;
    // Only whether the field holds a date counts here; the date itself is not used, and the
    // variable serves no other purpose.
    request.completed = table.GetDate(table.FindField("COMP_DATE/TIME"), time);
    request.cancelled = CTableFields::GetText(table, "PRIORITY") == "0";
    request.deferred = table.GetLogical(table.FindField("DEFERRED"));
    request.deferredUntil = FieldTime(table, "DEF_DATE/TIME");
    request.submitted = FieldTime(table, "SUB_DATE/TIME");
    request.accepted = FieldTime(table, "ACC_DATE/TIME");
    request.tried = FieldTime(table, "TRY_1_DATE/TIME");
    // Looking for files can mean slow access to a share, so a finished or cancelled request
    // returns here with its missing list empty.
    if (!CStuckRule::IsOutstanding(request))
        return request;
    const std::string sendFile = CTableFields::GetText(table, "SEND_FILE");
    if (!sendFile.empty() && CSendRecord::IsSendList(sendFile.c_str())) {
        CTextList list;
        // A list that exists but fails to load adds no reason, since LookFor reports only absent
        // files; its documents then stay unchecked.
        if (!list.LoadTextFile(sendFile.c_str())) {
            LookFor(sendFile, "send list", request.missing);
        } else {
            for (size_t i = 0; i < list.GetCount(); ++i) {
                // Empty lines and lines of nothing but spaces name no document and are skipped.
                const std::string document = list.GetAt(i);
                if (document.find_first_not_of(' ') != std::string::npos)
                    LookFor(document, "document", request.missing);
            }
        }
    } else if (!sendFile.empty()) {
        LookFor(sendFile, "document", request.missing);
    }
    const std::string keyFile = CTableFields::GetText(table, "KEY_FILE");
    if (!keyFile.empty())
        LookFor(keyFile, "key file", request.missing);
    return request;
}

// A column that the result does not show decides nothing, so a result without all three gives
// FALSE and the record itself is read.
BOOL CStuckRows::ShowsFinished(const CResultRow& row)
{
    const CResultCell completed = FindCell(row, "COMP_DATE/TIME", 3);
    const CResultCell status = FindCell(row, "STATUS", 0);
    const CResultCell priority = FindCell(row, "PRIORITY", 0);
    return (completed.IsPresent() && completed.GetValue() != 0) || (status.IsPresent() && status.GetValue() != 0) ||
           (priority.IsPresent() && strcmp(priority.GetText(), "0") == 0);
}

// A null path still takes its place as an empty string, because rows refer to their table by its
// position in this list.
std::vector<std::string> CStuckRows::GetTablePaths(const CQueryDefinition& definition)
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < definition.GetTableCount(); ++i) {
        const char* path = definition.GetTablePath(i);
        paths.push_back(path ? path : "");
    }
    return paths;
}

BOOL CStuckRows::Find(const CQueryDefinition& definition, const std::vector<const CResultRow*>& rows,
                      const CStuckRule& rule, int64_t now, std::vector<CStuckRow>& stuck, std::string& problem)
{
    // Cleared before anything can return, so the caller finds no rows of an earlier call after a
    // failure or for another file type.
    stuck.clear();
    if (definition.GetFileType() != 0)
        return TRUE;
    std::vector<COutstandingRow> outstanding;
    if (!Read(GetTablePaths(definition), rows, outstanding, problem))
        return FALSE;
    for (const COutstandingRow& row : outstanding) {
        std::string reason = rule.Judge(row.request, now);
        if (!reason.empty())
            stuck.push_back({row.row, std::move(reason)});
    }
    return TRUE;
}

BOOL CStuckRows::Read(const std::vector<std::string>& tablePaths, const std::vector<const CResultRow*>& rows,
                      std::vector<COutstandingRow>& outstanding, std::string& problem, const std::atomic<bool>* stop)
{
    outstanding.clear();
    // One table object for each table index, opened when the first row needs it and destroyed when
    // Read returns.
    std::map<DWORD, std::unique_ptr<CQueueTable>> tables;
    for (const CResultRow* row : rows) {
        // The flag is looked at between rows, so a row already begun is read to its end.
        if (stop && stop->load())
            return FALSE;
        if (ShowsFinished(*row))
            continue;
        // A reference to the map's slot: the object created below is stored there and found again
        // by later rows of the same table.
        std::unique_ptr<CQueueTable>& table = tables[row->GetTableIndex()];
        if (!table) {
            // The index is checked before it is used; one beyond the list goes to the failure
            // branch without an attempt to open.
            const BOOL known = row->GetTableIndex() < tablePaths.size();
            const std::string path = known ? tablePaths[row->GetTableIndex()] : std::string();
            // Sharing for reading and writing lets other programs keep the table open for writing
            // during the read.
            table = std::make_unique<CQueueTable>(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
            if (!known || !table->Open()) {
                std::string shown;
                CUtf8Text::AppendAnsi(shown, path.c_str());
                problem = "the queue table " + EscapeForMessage(shown) +
                          " cannot be opened: " + CErrorText(Platform::GetLastError()).GetText();
                return FALSE;
            }
        }
        // A record past the table's end or deleted (its flag no blank) is a request that has
        // left the queue; one that cannot be read (locked past the retries) is not judged, and
        // the caller is told, so that a monitor does not take it for a quiet queue.
        if (!table->GoTo(static_cast<long>(row->GetRecordNumber()))) {
            // Saved first, so that no later call can replace it before it is compared and put into
            // the message.
            const DWORD error = Platform::GetLastError();
            if (error == ERROR_NO_MORE_ITEMS)
                continue;
            std::string shown;
            CUtf8Text::AppendAnsi(shown, table->GetFileName());
            problem = "the queue table " + EscapeForMessage(shown) + " cannot be read: " + CErrorText(error).GetText();
            return FALSE;
        }
        if (table->GetRecordBuffer()[0] != ' ')
            continue;
        // The record must still be the listed request.
        const CResultCell listed = FindCell(*row, "SUB_DATE/TIME", 3);
        SYSTEMTIME submitted;
        // Without a submission column in the result the identity of the record cannot be checked,
        // and it is taken as it is.
        if (listed.IsPresent()) {
            CFileTime time;
            const BOOL dated = table->GetDate(table->FindField("SUB_DATE/TIME"), submitted);
            if (dated)
                time.SetFromSystemTime(&submitted);
            // A record without a date counts as 0, so it matches a listed value of 0 and differs
            // from a dated one.
            if ((dated ? time.ToSeconds1970() : 0) != listed.GetValue())
                continue;
        }
        // The request may have finished since the result was loaded: a row listed with STATUS 0
        // whose record now holds another status is left out here.
        CStuckRule::CRequest request = ReadRequest(*table);
        if (CStuckRule::IsOutstanding(request))
            outstanding.push_back({row, std::move(request)});
    }
    return TRUE;
}
