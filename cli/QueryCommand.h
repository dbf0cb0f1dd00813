// orvane-query: runs a saved query headless, through the document, record set and status texts
// of the window, and prints the rows the record list would show.
//
//   orvane-query [--format tsv|csv|json] [--no-header] [--sort FIELD [--reverse]]
//                [--answer FIELD=VALUE]... [--progress] [--contacts FILE]
//                [--stuck MINUTES | --stats TABLE] QUERYFILE
//   orvane-query [--format tsv|csv|json] [--no-header] --journal[=FILE]
//
// The query file is opened as the query tree opens it (reading and writing, or reading only
// when writing is denied; reading and writing shared), run as a selection in the tree runs it
// (prompt, rebuilt columns, reloaded criteria; no widths to save), and printed in the list's
// order: the default sort, or the column click on FIELD (two clicks with --reverse). Answers
// fill the query's prompted criteria as the prompt dialog's OK does; without them prompted
// criteria accept every record.
// --progress tells how far the load has come on standard error. The query's own Contact columns
// show the names of the address book of the settings file, or of --contacts, which also adds a
// Contact column after each fax number column; --stuck prints only the stuck requests (with
// why), --stats a table of statistics over the rows instead of them, --journal the journal of
// the requests the program wrote with their states.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "browser/ContactBook.h"
#include "browser/QueryStatistics.h"
#include "browser/ResultPrinter.h"
#include "cli/AnswerPrompter.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"

class CPxQueueDoc;
class CQueryDefinition;
class CRecordSet;
class CResultList;

class CQueryCommand {
public:
    enum : int {
        EXIT_DONE = 0,
        EXIT_USAGE = 1,
        EXIT_INVALID_QUERY = 2,
        EXIT_NO_RESULT = 3,
        EXIT_OUTPUT_FAILED = 4,
        EXIT_INPUT_UNREADABLE = 5,  // the address book or the journal
    };

    // argv[0] is the program; returns the exit status.
    int Run(int argc, char** argv);

    static void PrintUsage(FILE* output);

    // An option's value: "--name value" or "--name=value". FALSE when the option is not name;
    // missing is set when it is, but no value follows. Shared with orvane-report.
    static bool TakeOptionValue(int argc, char** argv, int& index, const char* name,
                                std::string& value, bool& missing);
    // Opens a query file as the query tree does: reading and writing, or reading only when
    // writing is denied; reading and writing shared.
    static BOOL OpenQueryFile(const std::string& path, Platform::CFileHandle& file);
    // The result column FIELD names (the report names of the date columns included), or -1.
    static int FindSortColumn(const CQueryDefinition& definition, const std::string& field);
    // Says on standard error why the record set's run gave nothing (which table of the query
    // cannot be opened, and why); program names the speaker.
    static void ReportNoResult(const char* program, const CRecordSet& recordSet);

private:
    // EXIT_DONE to go on; otherwise the status to exit with (a usage error, or --help done).
    int ParseArguments(int argc, char** argv);
    static int UsageError(const std::string& message);
    int RunQuery(CQueryDefinition* definition, int sortColumn);
    // EXIT_DONE when every answer was taken; otherwise says which was refused.
    int CheckAnswers(const CAnswerPrompter& prompter) const;
    // The message for memory that could not be had while what; returns EXIT_NO_RESULT.
    static int ReportNoMemory(const char* what);
    // Reads the address book at path (of --contacts, or of the settings file), naming its
    // damaged lines on stderr; EXIT_DONE or EXIT_INPUT_UNREADABLE.
    int LoadContacts(const std::string& path);
    // Whether the query holds a contact column of its own (CContactColumns).
    static bool HasContactColumns(const CQueryDefinition& definition);
    // The output of a run that has a whole result: rows, stuck rows or statistics.
    int PrintResult(CPxQueueDoc& document, const CResultList& list);
    int PrintStuck(CPxQueueDoc& document, const CResultList& list, CResultPrinter& printer);
    static int ReportOutputFailure();
    // Control bytes escaped for a terminal, kept for a file or a pipe.
    static CResultPrinter::Controls GetControls();

    CResultPrinter::Format m_format = CResultPrinter::Format::Tsv;
    std::string m_sortField;
    bool m_sorted = false;
    bool m_reversed = false;
    bool m_helpShown = false;
    bool m_progress = false;
    BOOL m_header = TRUE;
    std::string m_contactsPath;  // of --contacts
    CContactBook m_contacts;
    bool m_contactsLoaded = false;
    BOOL m_stuck = FALSE;
    int m_stuckMinutes = 0;
    BOOL m_statistics = FALSE;
    CQueryStatistics::Table m_statisticsTable = CQueryStatistics::Table::Day;
    BOOL m_journal = FALSE;
    std::string m_journalPath;  // "" for the program's own
    std::string m_queryPath;
    std::vector<CAnswerPrompter::CAnswer> m_answers;
    Platform::CFileHandle m_queryFile;  // outlives the document that refers to it
};
