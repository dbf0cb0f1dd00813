/*
 * Carries a command line through to an exit status: parsing fills the members, and the later steps
 * read them. The journal takes a short path of its own; a query has its file opened, its
 * definition built, its sort column found and its address book loaded before a document loads the
 * rows into a list sink, from which they are printed. The steps that can end the run return an
 * int, where EXIT_DONE means go on, and print their own message first, so a caller simply returns
 * any other status. Results go to standard output and messages to standard error, which keeps
 * piped output free of notes.
 */
#include "cli/QueryCommand.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "browser/AddressBookFile.h"
#include "browser/ContactColumns.h"
#include "browser/PxQueueDoc.h"
#include "browser/RequestJournal.h"
#include "browser/StuckRows.h"
#include "cli/ConsolePrompt.h"
#include "cli/ConsoleProgress.h"
#include "cli/JournalCommand.h"
#include "cli/ResultListSink.h"
#include "cli/UnansweredPrompter.h"
#include "platform/LastError.h"
#include "platform/StandardDescriptors.h"
#include "query/LoadText.h"
#include "query/QueryDefinition.h"
#include "platform/NativePath.h"
#include "storage/ErrorText.h"
#include "storage/FileTime.h"
#include "storage/MessageEscape.h"
#include "storage/ProgramFolders.h"
#include "storage/SettingsFile.h"

namespace {

// Speaks for the program in the messages below; the usage text spells the name out itself, so a
// change here must be made there too.
constexpr const char* PROGRAM = "orvane-query";
// The most minutes --stuck takes: a year.
constexpr long kMostStuckMinutes = 525600;
// Damaged lines of an address book named one by one before the rest are counted.
constexpr size_t kShownProblems = 20;

// The report templates' names of the two date columns, which the list also takes as sort names.
struct CSortAlias {
    // Compared exactly, so the leading @ and the case of the letters count.
    const char* alias;
    const char* name;
};
// FindSortColumn walks the whole table, so another alias needs just another pair here.
constexpr CSortAlias SORT_ALIASES[] = {
    {"@SubmitDateTime", "SUB_DATE/TIME"},
    {"@ReceiveDateTime", "RECV_DATE/TIME"},
};

}  // namespace

// Puts the steps in order of cost and dependency: arguments, journal or address book, query file,
// definition, sort column, and last the run itself. A failing step ends the run with its own
// status, so with several things wrong the earliest one decides the exit status.
int CQueryCommand::Run(int argc, char** argv)
{
    // EXIT_DONE comes back both for a command line to carry out and for --help, so m_helpShown is
    // needed to tell them apart. Without it, --help alone would go on to open an empty query path.
    const int parsed = ParseArguments(argc, argv);
    if (parsed != EXIT_DONE || m_helpShown)
        return parsed;
    // Has to come before the query file is opened: ParseArguments lets --journal through only
    // without one, so m_queryPath is empty here.
    if (m_journal) {
        const std::string path = m_journalPath.empty()
                                     ? CProgramFolders::FromEnvironment(Platform::GetProgramPath()).GetJournalFile()
                                     : m_journalPath;
        CResultPrinter printer(stdout, m_format, GetControls());
        printer.SetHeader(m_header);
        // The journal's keep days come from the settings file even when --journal=FILE names
        // another journal.
        CJournalCommand journal(path, CRequestJournal::ReadKeepDays(CSettingsFile()));
        return journal.Run(printer, PROGRAM);
    }
    // The book of --contacts is read before the query file, so when neither can be read the exit
    // status is 5, not 2.
    if (!m_contactsPath.empty()) {
        const int loaded = LoadContacts(m_contactsPath);
        if (loaded != EXIT_DONE)
            return loaded;
    }

    if (!OpenQueryFile(m_queryPath, m_queryFile)) {
        // Taken right after the failed open, before the calls that build and print the message can
        // replace the last error.
        const DWORD error = Platform::GetLastError();
        const std::string shown = EscapeForMessage(m_queryPath);
        // The same sentence is printed for a file that opens but holds no valid query; here a
        // second line adds the system's reason, which that case does not have.
        fprintf(stderr, "%s - is an invalid query file.\n", shown.c_str());
        fprintf(stderr, "%s: cannot open %s: %s\n", PROGRAM, shown.c_str(), CLoadText::Reason(error).c_str());
        return EXIT_INVALID_QUERY;
    }
    // The definition keeps working on m_queryFile through the pointer, so the handle must stay
    // open for the whole run. The unique_ptr frees the definition on the early returns that
    // follow.
    auto definition = std::make_unique<CQueryDefinition>(&m_queryFile);
    if (!definition->IsValid()) {
        fprintf(stderr, "%s - is an invalid query file.\n", EscapeForMessage(m_queryPath).c_str());
        return EXIT_INVALID_QUERY;
    }
    // The statistics read columns the query may not show or hold.
    if (m_statistics)
        definition->AddRunColumns(CQueryStatistics::GetColumns(definition->GetFileType()));
    // NO_COLUMN stands for a run without --sort and leaves the default order. The lookup comes
    // after AddRunColumns, so the index is found in the set of columns that the run uses, and a
    // column added for the statistics can be named as well.
    int sortColumn = CResultList::NO_COLUMN;
    if (m_sorted) {
        sortColumn = FindSortColumn(*definition, m_sortField);
        if (sortColumn < 0)
            return UsageError("the query has no column " + m_sortField);
    }
    // Without --contacts the query's own contact columns show the names of the window's
    // address book, as its list and Export do; a query without them reads no book.
    if (m_contactsPath.empty() && !m_statistics && HasContactColumns(*definition)) {
        // An empty setting means that no book is configured, and the run goes on without names. A
        // book that is configured but cannot be read ends the run with status 5, just as one given
        // by --contacts does.
        const std::string book = CAddressBookFile::ReadSetting(CSettingsFile());
        if (!book.empty()) {
            const int loaded = LoadContacts(book);
            if (loaded != EXIT_DONE)
                return loaded;
        }
    }
    // release() ends the unique_ptr's ownership: from here the definition belongs to the run, and
    // Run must not touch it again.
    return RunQuery(definition.release(), sortColumn);
}

// Reads the arguments from left to right into the members, then checks the combinations once all
// are known, so the order of the options does not matter for those checks. When an option with a
// value is repeated, the last one counts, except --answer, which collects.
int CQueryCommand::ParseArguments(int argc, char** argv)
{
    // Set by "--", after which an argument is a file name even with a leading dash: "-- -old" runs
    // the file "-old".
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        std::string value;
        bool missing = false;
        // A lone "-" counts as a file name, not as an option. An empty argument lands here too, as
        // its first character is the terminating null; it leaves m_queryPath empty and so ends in
        // "no query file given".
        if (optionsEnded || argument[0] != '-' || strcmp(argument, "-") == 0) {
            if (!m_queryPath.empty())
                return UsageError("only one query file can be run");
            m_queryPath = argument;
        } else if (strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            // Help ends the parsing at once, so arguments after it are not looked at: "--help
            // --bogus" prints the help, while "--bogus --help" is a usage error.
            PrintUsage(stdout);
            m_helpShown = true;
            return EXIT_DONE;
        } else if (strcmp(argument, "--progress") == 0) {
            m_progress = true;
        } else if (strcmp(argument, "--reverse") == 0) {
            m_reversed = true;
        } else if (strcmp(argument, "--no-header") == 0) {
            m_header = FALSE;
        } else if (strcmp(argument, "--journal") == 0) {
            // Without "=" no file is taken from the next argument: "--journal FILE" makes FILE the
            // query path, which the check after the loop refuses.
            m_journal = TRUE;
        } else if (strncmp(argument, "--journal=", 10) == 0) {
            m_journal = TRUE;
            // 10 is the length of "--journal=", the same count that strncmp compares. An empty
            // name is refused because an empty m_journalPath already stands for the program's own
            // journal.
            m_journalPath = argument + 10;
            if (m_journalPath.empty())
                return UsageError("--journal= needs a journal file");
        } else if (TakeOptionValue(argc, argv, i, "--contacts", value, missing)) {
            // An empty path is refused because Run and PrintResult take an empty m_contactsPath to
            // mean that --contacts was not given.
            if (missing || value.empty())
                return UsageError("--contacts needs an address book file (CSV or vCard)");
            m_contactsPath = value;
        } else if (TakeOptionValue(argc, argv, i, "--stuck", value, missing)) {
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an old ERANGE
            // would otherwise refuse a good number.
            errno = 0;
            const long minutes = missing ? -1 : strtol(value.c_str(), &end, 10);
            // The order of the tests matters: end is still null when the value is missing, and the
            // first test then keeps *end from being read. The digit test refuses what strtol would
            // accept, such as " 5", "+5" and "-5"; the test of *end refuses "30x", where strtol
            // stops at the x. 0 and 525600 pass, 525601 does not. The cast is needed because
            // isdigit is undefined for negative char values.
            if (missing || value.empty() || !isdigit(static_cast<unsigned char>(value[0])) || *end != '\0' ||
                errno == ERANGE || minutes > kMostStuckMinutes)
                return UsageError("--stuck needs the minutes a request may wait (0 to " +
                                  std::to_string(kMostStuckMinutes) + ")");
            m_stuck = TRUE;
            // The limit checked above makes the narrowing to int lossless.
            m_stuckMinutes = static_cast<int>(minutes);
        } else if (TakeOptionValue(argc, argv, i, "--stats", value, missing)) {
            if (missing || !CQueryStatistics::ParseTable(value.c_str(), m_statisticsTable))
                return UsageError("--stats needs the table to print: day, line, user or number");
            m_statistics = TRUE;
        } else if (TakeOptionValue(argc, argv, i, "--format", value, missing)) {
            if (missing)
                return UsageError("--format needs a value: tsv, csv or json");
            if (!CResultPrinter::ParseFormat(value.c_str(), m_format))
                return UsageError("unknown format " + value + " (tsv, csv or json)");
        } else if (TakeOptionValue(argc, argv, i, "--sort", value, missing)) {
            if (missing || value.empty())
                return UsageError("--sort needs a field name");
            m_sortField = value;
            m_sorted = true;
        } else if (TakeOptionValue(argc, argv, i, "--answer", value, missing)) {
            CAnswerPrompter::CAnswer answer;
            if (missing || !CAnswerPrompter::ParseAnswer(value, answer))
                return UsageError("--answer needs FIELD=VALUE");
            // Kept in the order given, since several answers to one field fill its prompts in that
            // order.
            m_answers.push_back(answer);
        } else {
            return UsageError(std::string("unknown option ") + argument);
        }
    }
    if (m_journal) {
        if (!m_queryPath.empty())
            return UsageError("--journal lists the journal of requests and runs no query file");
        // The options that mean nothing for a journal; --format and --no-header are not among them
        // because the journal's printer uses both. The BOOL flags are converted explicitly, as a
        // braced list takes no narrowing conversion.
        const struct {
            bool given;
            const char* option;
        } others[] = {{m_sorted, "--sort"},
                      {m_reversed, "--reverse"},
                      {!m_answers.empty(), "--answer"},
                      {m_progress, "--progress"},
                      {!m_contactsPath.empty(), "--contacts"},
                      {bool(m_stuck), "--stuck"},
                      {bool(m_statistics), "--stats"}};
        // Names the first conflict in table order, not in the order typed: "--journal --stats day
        // --sort SUBJECT" complains about --sort.
        for (const auto& other : others) {
            if (other.given)
                return UsageError(std::string("--journal cannot be combined with ") + other.option);
        }
        // Leaves before the checks below, which would demand a query file.
        return EXIT_DONE;
    }
    if (m_stuck && m_statistics)
        return UsageError("--stuck and --stats cannot be combined");
    if (m_statistics && !m_contactsPath.empty())
        return UsageError("--contacts adds columns to rows, which --stats does not print");
    if (m_queryPath.empty())
        return UsageError("no query file given");
    // Tested after the loop, so "--reverse --sort SUBJECT" is as good as the other way round.
    if (m_reversed && !m_sorted)
        return UsageError("--reverse needs --sort: it reverses the order of that column");
    return EXIT_DONE;
}

// Fills m_contacts and reports its problems before looking at whether the load succeeded, so
// damaged lines are named in either case. Damaged lines alone do not fail the run; a failed Load
// does.
int CQueryCommand::LoadContacts(const std::string& path)
{
    std::string error;
    const BOOL loaded = m_contacts.Load(path.c_str(), error);
    const std::vector<CContactBook::CProblem>& problems = m_contacts.GetProblems();
    const std::string shown = EscapeForMessage(path);
    // With 25 damaged lines, 20 are named here and the message below counts the other 5; with
    // exactly 20 that message does not appear.
    for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i)
        fprintf(stderr, "%s: the address book %s, line %zu: %s (left out)\n", PROGRAM, shown.c_str(),
                problems[i].line, problems[i].text.c_str());
    if (problems.size() > kShownProblems)
        fprintf(stderr, "%s: the address book %s: %zu more damaged lines left out\n", PROGRAM, shown.c_str(),
                problems.size() - kShownProblems);
    if (!loaded) {
        fprintf(stderr, "%s: %s\n", PROGRAM, error.c_str());
        return EXIT_INPUT_UNREADABLE;
    }
    // RunQuery and PrintResult go by this flag to use the book, wherever it came from. Whether
    // Contact columns are added depends on m_contactsPath instead.
    m_contactsLoaded = true;
    return EXIT_DONE;
}

bool CQueryCommand::HasContactColumns(const CQueryDefinition& definition)
{
    for (size_t i = 0; i < definition.GetColumnCount(); ++i) {
        // GetNumberField gives an empty text for a column that is not a contact column, so the
        // first non-empty one settles the answer.
        if (!CContactColumns::GetNumberField(definition.GetColumnName(i).c_str()).empty())
            return true;
    }
    return false;
}

// Returns the status so that a caller can report and leave in one statement. The whole message is
// escaped here because it often carries text from the command line; callers pass that text as it
// is.
int CQueryCommand::UsageError(const std::string& message)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM,
            EscapeForMessage(message).c_str(), PROGRAM);
    return EXIT_USAGE;
}

// Tries twice at most. On failure the last error is that of the latest attempt, and Run reads it
// for its message, so nothing may be called after a failing Open that could change it.
BOOL CQueryCommand::OpenQueryFile(const std::string& path, Platform::CFileHandle& file)
{
    const DWORD share = Platform::SHARE_READ_WRITE;
    if (file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, share,
                  Platform::Disposition::OpenExisting))
        return TRUE;
    // Another error, such as a missing file, would not go away with fewer rights, so it is final
    // and stays the last error.
    if (Platform::GetLastError() != ERROR_ACCESS_DENIED)
        return FALSE;
    return file.Open(path.c_str(), Platform::ACCESS_READ, share, Platform::Disposition::OpenExisting);
}

// Turns an alias into its column name, then returns the first column with exactly that name:
// "@ReceiveDateTime" looks for "RECV_DATE/TIME", and "subject" does not find "SUBJECT". An alias
// whose column the query lacks gives -1 like any unknown name.
int CQueryCommand::FindSortColumn(const CQueryDefinition& definition, const std::string& field)
{
    std::string name = field;
    for (const CSortAlias& alias : SORT_ALIASES) {
        // Compares the field as given, not the name just replaced, so aliases do not chain.
        if (field == alias.alias)
            name = alias.name;
    }
    for (size_t i = 0; i < definition.GetColumnCount(); ++i) {
        if (definition.GetColumnName(i) == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Wires a document to a list sink, a prompter and, when asked, a progress display, runs the
// definition and then goes through what can have gone wrong, from the most specific cause to the
// most general. Printing starts only after all these checks pass.
int CQueryCommand::RunQuery(CQueryDefinition* definition, int sortColumn)
{
    // The list and the prompters are declared ahead of the document that is given pointers to
    // them, so they are destroyed after it.
    CResultListSink list(sortColumn, m_reversed);
    if (m_contactsLoaded)
        list.SetContactBook(&m_contacts);
    CUnansweredPrompter unanswered(stderr);
    CAnswerPrompter answering(PROGRAM, m_answers, stderr);
    CConsolePrompt console(PROGRAM, stderr);
    CPxQueueDoc document;
    document.SetListView(&list);
    document.SetPrompt(&console);
    // One prompter serves the whole run: with any --answer given it is the answering one, which
    // also has to deal with the prompts that no answer fits.
    if (m_answers.empty())
        document.GetRecordSet().SetPrompter(&unanswered);
    else
        document.GetRecordSet().SetPrompter(&answering);
    CConsoleProgress progress(PROGRAM, stderr);
    if (m_progress)
        document.GetRecordSet().SetProgress(&progress);
    // As a selection in the tree: prompt, reload criteria, rebuild columns. Nothing was shown
    // before, so there are no widths to save. Memory that cannot be had on the way is a run
    // without a result, as the record set's own allocations report it.
    try {
        document.RunQuery(definition, FALSE, TRUE, TRUE, TRUE);
    } catch (const std::bad_alloc&) {
        return ReportNoMemory("the query gave no result");
    }
    // Comes before the checks of the result: a refused answer is a usage error with status 1 even
    // when the run also gave no rows.
    if (!m_answers.empty()) {
        const int answered = CheckAnswers(answering);
        if (answered != EXIT_DONE)
            return answered;
    }
    // Asked before GetResult, so that a shortage of memory while listing the rows is reported as
    // such and not as a query without a result.
    if (list.ShowFailed())
        return ReportNoMemory("the rows of the result cannot be listed");
    if (!list.GetList().GetResult()) {
        ReportNoResult(PROGRAM, document.GetRecordSet());
        return EXIT_NO_RESULT;
    }
    // A partial list is not printed: a script must not take it for the whole one.
    if (document.GetRecordSet().GetLoadCut().cut) {
        fprintf(stderr, "%s: %s\n", PROGRAM, CLoadText::Cut(document.GetRecordSet()).c_str());
        return EXIT_NO_RESULT;
    }
    try {
        return PrintResult(document, list.GetList());
    } catch (const std::bad_alloc&) {
        // ReportOutputFailure takes its reason from errno, which a bad_alloc need not set. Running
        // out of memory while printing therefore ends with status 4, and part of the output may
        // already be written.
        errno = ENOMEM;
        return ReportOutputFailure();
    }
}

// Looks at standard output itself, so the same command line gives escaped texts on a screen and
// unchanged ones in a pipe. The journal's printer uses the same choice.
CResultPrinter::Controls CQueryCommand::GetControls()
{
    return Platform::IsTerminal(stdout) ? CResultPrinter::Controls::Escaped : CResultPrinter::Controls::Kept;
}

int CQueryCommand::ReportOutputFailure()
{
    // errno has to be read first, since the printing below may change it; for the same reason
    // callers must come here straight after the failed write.
    const DWORD error = Platform::ErrorFromErrno(errno);
    fprintf(stderr, "%s: cannot write the output: %s\n", PROGRAM, CLoadText::Reason(error).c_str());
    return EXIT_OUTPUT_FAILED;
}

// Sets up one printer for the three kinds of output, so header, format and control bytes follow
// the same options in each. ParseArguments has already ruled out --stuck together with --stats.
int CQueryCommand::PrintResult(CPxQueueDoc& document, const CResultList& list)
{
    // A terminal is shown the control bytes of the texts, not sent them.
    CResultPrinter printer(stdout, m_format, GetControls());
    printer.SetHeader(m_header);
    // --contacts also adds a Contact column after each fax number column; the settings' book
    // fills the query's own only.
    if (m_contactsLoaded)
        printer.SetContactBook(&m_contacts, !m_contactsPath.empty());
    const DWORD fileType = document.GetDefinition()->GetFileType();
    BOOL printed;
    if (m_stuck) {
        // Returned directly, because PrintStuck has outcomes that a printed flag cannot express:
        // nothing to print, which is a success, and rows that cannot be judged, which is status 3.
        return PrintStuck(document, list, printer);
    } else if (m_statistics) {
        CQueryStatistics statistics;
        // Counts over the rows already listed; m_statisticsTable then picks which table is made
        // from the counts.
        statistics.Count(*list.GetResult(), list.GetRows(), fileType);
        printed = printer.PrintTable(statistics.MakeTable(m_statisticsTable), document.GetTitle());
    } else {
        printed = printer.Print(list, document.GetTitle(), fileType);
    }
    return printed ? EXIT_DONE : ReportOutputFailure();
}

// Picks the stuck rows out of the finished list and prints them with the reasons as an extra
// column. The list itself is not changed; the printer gets it together with the chosen rows.
int CQueryCommand::PrintStuck(CPxQueueDoc& document, const CResultList& list, CResultPrinter& printer)
{
    // The time is taken once, so all rows are measured against the same moment however long the
    // search takes.
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    std::vector<CStuckRows::CStuckRow> stuck;
    std::string problem;
    if (!CStuckRows::Find(*document.GetDefinition(), list.GetRows(), CStuckRule(m_stuckMinutes),
                          now.GetSecondsSince1970(), stuck, problem)) {
        fprintf(stderr, "%s: %s\n", PROGRAM, problem.c_str());
        return EXIT_NO_RESULT;
    }
    // Nothing at all when nothing is stuck, not even a header: a monitoring script then has
    // nothing to send.
    if (stuck.empty())
        return EXIT_DONE;
    // These two run in parallel: reasons[i] belongs to rows[i], so both must be filled in the same
    // pass and neither reordered alone. The rows are pointers and stay owned by others.
    std::vector<const CResultRow*> rows;
    std::vector<std::string> reasons;
    for (const CStuckRows::CStuckRow& row : stuck) {
        rows.push_back(row.row);
        reasons.push_back(row.reason);
    }
    // The printer is given the address of reasons, not a text of its own, so the vector must stay
    // unchanged until Print has returned.
    printer.SetNotes("Stuck", "stuck", &reasons);
    if (!printer.Print(list, rows, document.GetTitle(), document.GetDefinition()->GetFileType()))
        return ReportOutputFailure();
    return EXIT_DONE;
}

// A refusal noted by the prompter comes first. If there is none but the query never prompted, the
// first answer is named instead: "--answer STATUS=Sent: the query prompts for no field STATUS".
// Needs at least one answer, because front() is undefined on an empty vector; RunQuery calls it
// only then.
int CQueryCommand::CheckAnswers(const CAnswerPrompter& prompter) const
{
    std::string refusal = prompter.GetRefusal();
    if (refusal.empty() && !prompter.WasAsked()) {
        const CAnswerPrompter::CAnswer& first = m_answers.front();
        refusal = "--answer " + first.field + "=" + first.value +
                  ": the query prompts for no field " + first.field;
    }
    if (refusal.empty())
        return EXIT_DONE;
    fprintf(stderr, "%s: %s\n", PROGRAM, refusal.c_str());
    return EXIT_USAGE;
}

// Uses the fixed code for lack of memory rather than the last error, which a bad_alloc does not
// have to set.
int CQueryCommand::ReportNoMemory(const char* what)
{
    fprintf(stderr, "%s: %s: %s\n", PROGRAM, what, CLoadText::Reason(ERROR_OUTOFMEMORY).c_str());
    return EXIT_NO_RESULT;
}

// Builds its text from the state the run left in the record set, so it must be called after the
// run and before another one.
void CQueryCommand::ReportNoResult(const char* program, const CRecordSet& recordSet)
{
    fprintf(stderr, "%s: %s\n", program, CLoadText::Failure(recordSet).c_str());
}

// Printed in full for --help; a usage error merely points to it. The options, limits and exit
// statuses are written out by hand, so a change in ParseArguments or in the EXIT_ values must be
// repeated here.
void CQueryCommand::PrintUsage(FILE* output)
{
    fputs(
        "Usage: orvane-query [--format tsv|csv|json] [--no-header] [--sort FIELD [--reverse]]\n"
        "                    [--answer FIELD=VALUE]... [--progress] [--contacts FILE]\n"
        "                    [--stuck MINUTES | --stats day|line|user|number] QUERYFILE\n"
        "       orvane-query [--format tsv|csv|json] [--no-header] --journal[=FILE]\n"
        "\n"
        "Runs a saved Orvane query and prints the records it finds, as the queue manager's\n"
        "record list shows them; or prints the stuck requests among them, statistics over\n"
        "them, or the journal of the requests the queue manager wrote.\n"
        "\n"
        "Options:\n"
        "  --format tsv|csv|json  the output format (default tsv):\n"
        "      tsv   a header line with the captions of the shown columns, then one line per\n"
        "            record; fields separated by tabs; tabs and line breaks inside a text\n"
        "            become blanks\n"
        "      csv   the same as comma-separated values with RFC 4180 quoting; lines end\n"
        "            with CR LF\n"
        "      json  one object: \"query\" (the query file's name), \"fileType\" (0 outgoing,\n"
        "            1 incoming), \"columns\" (every column of the query, shown and hidden, with\n"
        "            \"name\", \"caption\", \"type\" (0 text, 1 number, 2 logical, 3 date), \"shown\"\n"
        "            and \"width\") and \"rows\" (\"record\", \"table\" and \"cells\": one cell per\n"
        "            column, in the order of \"columns\", hidden columns included, each with\n"
        "            \"text\" and \"value\")\n"
        "  --no-header            leave out the header line of tsv and csv\n"
        "  --sort FIELD           order the records as a click on the column of field FIELD\n"
        "                         orders them (SUBJECT, SUB_DATE/TIME, ...; @SubmitDateTime\n"
        "                         and @ReceiveDateTime name the two date columns; a Contact\n"
        "                         column of the query's own, Contact(PRI_DEST), by its names).\n"
        "                         Without it: newest submission or receive time first\n"
        "  --reverse              with --sort: the opposite order, last first, as a second\n"
        "                         click on that column's header leaves them\n"
        "  --answer FIELD=VALUE   answer a prompted criterion of field FIELD, as the prompt\n"
        "                         dialog does; repeat it for more. Answers to one field fill its\n"
        "                         prompts in prompting order (a date range takes From, then\n"
        "                         To). A date is given in the locale's short form or as\n"
        "                         YYYY-MM-DD; STATUS takes All, Read or Unread (incoming) or\n"
        "                         All, Failed, Sent or Pending (outgoing), in any case, with the\n"
        "                         dialog's companion criteria; any other field a text, compared\n"
        "                         as given. Prompts left unanswered accept every record; a\n"
        "                         refused answer (no such prompted field, more answers than\n"
        "                         prompts, an invalid date, an unknown status, a character a\n"
        "                         query cannot hold) is named on standard error, with exit 1\n"
        "  --progress             tell on standard error how far the query's tables are read:\n"
        "                         \"orvane-query: N of M records read\" (records read of the\n"
        "                         tables' record counts) at most once a second, and once\n"
        "                         when the reading ends; standard output stays the same\n"
        "  --contacts FILE        add a Contact column after each fax number column (PRI_DEST,\n"
        "                         RECV_CSID) with the names of the address book FILE: a CSV\n"
        "                         file whose header names a name column (Name, Full Name,\n"
        "                         Display Name, Contact, First Name and Last Name, Company, ...)\n"
        "                         and number columns (Fax, Fax Number, Number, Business Fax,\n"
        "                         Home Fax, Other Fax, Primary Fax), or a vCard file; numbers\n"
        "                         compared by their digits, + or 00 as the country prefix.\n"
        "                         Damaged lines are named on standard error and left out.\n"
        "                         The query's own Contact columns show the names of FILE, or\n"
        "                         without --contacts of the address book of the settings file\n"
        "                         ([Contacts] AddressBook), as the queue manager's list does\n"
        "  --stuck MINUTES        print only the stuck requests, with a last column Stuck that\n"
        "                         says why (nothing when none is): due requests that waited\n"
        "                         longer than MINUTES since their submission or last try, and\n"
        "                         requests whose documents are missing\n"
        "  --stats TABLE          print statistics over the records instead of them: day (sent\n"
        "                         and failed per day), line and user (faxes, failures and the\n"
        "                         failure rate; pages and call costs by user), number (the ten\n"
        "                         numbers that failed most, with their last status)\n"
        "  --journal[=FILE]       print the journal of the requests that Resubmit and Copy &\n"
        "                         Send wrote (or the journal file FILE) with each request's\n"
        "                         state: Waiting, Taken, Sent, Failed, Not found or Unknown\n"
        "  -h, --help             show this text\n"
        "\n"
        "Texts are printed in UTF-8; dates in the locale of the environment (LC_ALL, LC_TIME);\n"
        "the days of the statistics and the times of the journal as YYYY-MM-DD HH:MM:SS.\n"
        "On a terminal the control bytes of the texts are shown as \\xHH (in JSON as \\u00HH);\n"
        "into a file or a pipe they are written as they are.\n"
        "Prompted criteria without an --answer accept every record, and a note on standard\n"
        "error names them.\n"
        "\n"
        "Exit status: 0 done; 1 wrong usage or a refused answer; 2 the query file cannot be\n"
        "opened or is not a valid query file; 3 the query gave no result (a queue table cannot\n"
        "be opened); 4 the output cannot be written; 5 the address book or the journal cannot\n"
        "be read.\n",
        output);
}

// Tells three cases apart by the character after the name. For "--stats", of length 7,
// "--stats=day" has '=' there and gives "day"; "--stats" ends there and takes the next argument;
// "--statsx" is another option. missing is never cleared here, so the caller must pass it as
// false.
bool CQueryCommand::TakeOptionValue(int argc, char** argv, int& index, const char* name,
                                    std::string& value, bool& missing)
{
    const char* argument = argv[index];
    const size_t length = strlen(name);
    if (strncmp(argument, name, length) != 0)
        return false;
    if (argument[length] == '=') {
        // "--sort=" gives an empty value with missing still false, so callers that need a text
        // must test for empty themselves.
        value = argument + length + 1;
        return true;
    }
    if (argument[length] != '\0')
        return false;
    if (index + 1 >= argc) {
        missing = true;
        return true;
    }
    // Moves the caller's loop index on, so the value is not read again as an argument. It is taken
    // whatever it looks like: "--sort --reverse" sorts by a field named "--reverse".
    value = argv[++index];
    return true;
}
