/*
 * Prints the request journal as a table, one row for each entry. Run reads the entries, has
 * CRequestStates find what became of them, fills a CTextTable and gives it to the printer. Entries
 * and states are matched by position alone, so neither list may be reordered in between. Messages
 * go to standard error, apart from the table, and the exit code tells unreadable input from failed
 * output.
 */
#include "cli/JournalCommand.h"

#include <cerrno>
#include <cstdio>

#include "browser/PxQueueDoc.h"
#include "browser/RequestJournal.h"
#include "browser/RequestStates.h"
#include "cli/QueryCommand.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "storage/DateTimeFormat.h"
#include "storage/ErrorText.h"
#include "storage/FileTime.h"
#include "storage/Utf8Text.h"

namespace {

// The length is passed along, so the conversion does not depend on a terminator.
std::string Utf8(const std::string& ansi)
{
    std::string text;
    CUtf8Text::AppendAnsi(text, ansi.c_str(), ansi.size());
    return text;
}

// The local time of seconds since 1970 (UTC) as "YYYY-MM-DD HH:MM:SS".
std::string LocalTime(int64_t seconds)
{
    CFileTime time;
    time.SetFromSeconds1970(static_cast<DWORD>(seconds));
    SYSTEMTIME local{};
    if (!time.ToLocalSystemTime(local))
        return std::string();
    return FormatSortableDateTime(local, FALSE);
}

// A negative number means that there is no record; the empty cell keeps the later cells under
// their columns.
void AddRecord(CTextTable& table, long record)
{
    if (record < 0)
        table.AddEmptyNumber();
    else
        table.AddNumber(record);
}

}  // namespace

int CJournalCommand::Run(CResultPrinter& printer, const char* program)
{
    CRequestJournal journal(m_path, m_keepDays);
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    std::vector<CJournalEntry> entries;
    std::string problem;
    std::string note;
    const BOOL read = journal.Read(now.GetSecondsSince1970(), entries, problem, note);
    // Printed before the result is checked, so a note appears whether or not the read succeeded.
    if (!note.empty())
        fprintf(stderr, "%s: %s\n", program, note.c_str());
    if (!read) {
        fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return CQueryCommand::EXIT_INPUT_UNREADABLE;
    }
    // An outgoing folder's status texts, for records of the queues and the send logs.
    CPxQueueDoc document;
    const std::vector<CRequestStates::CState> states = CRequestStates::Find(entries, document);
    CTextTable table("journal");
    // The order here is binding: the loop below adds one cell for each column in the same order,
    // and cells carry no column name.
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"written", "Written"}, {"user", "User"}, {"source", "Source"}, {"sourceRecord", "Source record"},
             {"pending", "Pending queue"}, {"record", "Record"}, {"number", "Number"}, {"subject", "Subject"},
             {"documents", "Documents"}, {"state", "State"}, {"status", "Status"}, {"completed", "Completed"},
             {"results", "Results"}, {"foundIn", "Found in"}})
        table.AddColumn(name, caption);
    for (size_t i = 0; i < entries.size(); ++i) {
        const CJournalEntry& entry = entries[i];
        const CRequestStates::CState& state = states[i];
        table.AddRow();
        table.AddText(LocalTime(entry.written));
        // The user goes in as it is, while the table names, number and subject are converted to
        // UTF-8 first.
        table.AddText(entry.user);
        table.AddText(Utf8(entry.sourceTable));
        AddRecord(table, entry.sourceRecord);
        table.AddText(Utf8(entry.pendingTable));
        AddRecord(table, entry.record);
        table.AddText(Utf8(entry.number));
        table.AddText(Utf8(entry.subject));
        std::vector<std::string> documents;
        for (const std::string& path : entry.documents)
            documents.push_back(Utf8(path));
        table.AddList(std::move(documents));
        table.AddText(CRequestStates::GetStateText(state.state));
        table.AddText(Utf8(state.status));
        table.AddText(state.completed);
        table.AddNumber(state.results);
        // The last column holds the reason for an unknown state, otherwise the place of the
        // record: table PEND.DBF and record 12 give "PEND.DBF #12". With neither, an empty text
        // keeps the row complete.
        if (state.state == CRequestStates::State::Unknown)
            table.AddText(state.reason);
        else if (state.record >= 0)
            table.AddText(Utf8(state.table) + " #" + std::to_string(state.record));
        else
            table.AddText(std::string());
    }
    // The error text comes from errno, so nothing that may change it should run between the failed
    // print and the message.
    if (!printer.PrintTable(table, nullptr)) {
        fprintf(stderr, "%s: cannot write the output: %s\n", program,
                CErrorText(Platform::ErrorFromErrno(errno)).GetText());
        return CQueryCommand::EXIT_OUTPUT_FAILED;
    }
    return CQueryCommand::EXIT_DONE;
}
