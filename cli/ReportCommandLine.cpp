/*
 * Turns one command line into one PDF report and an exit status. The arguments are first parsed
 * into members; only when they are complete does the run open the query file, run the query
 * through a document without a window, and hand that document to the report command, which draws
 * through the caller's renderer. The result list, the prompt objects and the progress teller are
 * locals of the run, attached to the document before the query starts. A stage that fails returns
 * its status at once, so later stages can count on the earlier ones. Parsed answers and flags are
 * not reset, so an object serves a single Run.
 */
#include "cli/ReportCommandLine.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <QString>

#include "browser/PxQueueDoc.h"
#include "cli/ConsolePrompt.h"
#include "cli/ConsoleProgress.h"
#include "cli/AnswerPrompter.h"
#include "cli/QueryCommand.h"
#include "cli/ResultListSink.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "query/LoadText.h"
#include "query/QueryDefinition.h"
#include "reportengine/QtReportRenderer.h"
#include "reportengine/ReportEngine.h"
#include "reports/ReportCommand.h"
#include "reports/TemporaryFiles.h"
#include "storage/ErrorText.h"
#include "storage/ProgramFolders.h"

namespace {

constexpr const char* PROGRAM = "orvane-report";

}  // namespace

int CReportCommandLine::Run(int argc, char** argv, CQtReportRenderer& renderer)
{
    const int parsed = ParseArguments(argc, argv);
    // Help also parses as EXIT_DONE, so the flag is what keeps a --help run from going on to a
    // report without any paths.
    if (parsed != EXIT_DONE || m_helpShown)
        return parsed;
    return MakeReport(renderer);
}

// Walks the arguments once from left to right and checks for required ones only after the loop, so
// options and files may be mixed in any order. The first bad argument ends the parse, and so does
// --help, whatever follows it. A repeated --sort, --copies or --pdf keeps the last value, while
// each --answer is added to the list.
int CReportCommandLine::ParseArguments(int argc, char** argv)
{
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        std::string value;
        bool missing = false;
        // A lone "-" and an empty argument count as file names. After "--" everything does, so "--
        // -old.qry list.rpt" gives two files and no unknown option.
        if (optionsEnded || argument[0] != '-' || strcmp(argument, "-") == 0) {
            files.push_back(argument);
        } else if (strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            PrintUsage(stdout);
            m_helpShown = true;
            return EXIT_DONE;
        } else if (strcmp(argument, "--progress") == 0) {
            m_progress = true;
        } else if (CQueryCommand::TakeOptionValue(argc, argv, i, "--answer", value, missing)) {
            CAnswerPrompter::CAnswer answer;
            // The missing test comes first, so ParseAnswer is not called for an option without a
            // value.
            if (missing || !CAnswerPrompter::ParseAnswer(value, answer))
                return UsageError("--answer needs FIELD=VALUE");
            m_answers.push_back(answer);
        } else if (CQueryCommand::TakeOptionValue(argc, argv, i, "--sort", value, missing)) {
            if (missing || value.empty())
                return UsageError("--sort needs a field name");
            m_sortField = value;
            m_sorted = true;
        } else if (CQueryCommand::TakeOptionValue(argc, argv, i, "--copies", value, missing)) {
            char* end = nullptr;
            // A missing value leaves end null, so the condition below must test missing before it
            // reads *end. With "3x" the conversion stops at the x and *end refuses it; "1000"
            // converts in full and fails the range, as does a number too large for long, which
            // strtol clamps.
            const long copies = missing ? 0 : strtol(value.c_str(), &end, 10);
            if (missing || value.empty() || *end || copies < 1 || copies > 999)
                return UsageError("--copies needs a number from 1 to 999");
            // At most 999 by now, so neither this cast nor the later one to WORD loses anything.
            m_copies = static_cast<int>(copies);
        } else if (CQueryCommand::TakeOptionValue(argc, argv, i, "--pdf", value, missing)) {
            if (missing || value.empty())
                return UsageError("--pdf needs the path of the PDF file to write");
            m_pdfPath = value;
        } else {
            return UsageError(std::string("unknown option ") + argument);
        }
    }
    if (m_pdfPath.empty())
        return UsageError("no --pdf output file given");
    // The position alone tells the two files apart: the query comes first, the template second.
    if (files.size() != 2)
        return UsageError("give one query file and one report template");
    m_queryPath = files[0];
    m_templatePath = files[1];
    return EXIT_DONE;
}

// Returns the status so that a caller can print and leave in one statement. MakeReport uses it
// too, for mistakes that show only with the query at hand, such as an unknown sort field or a
// refused answer.
int CReportCommandLine::UsageError(const std::string& message)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM, message.c_str(),
            PROGRAM);
    return EXIT_USAGE;
}

// The order of the steps matters: the definition must be valid before the sort column is looked up
// in it, the list needs that column when it is built, and the document needs its helpers before
// RunQuery.
int CReportCommandLine::MakeReport(CQtReportRenderer& renderer)
{
    // The extracts of reports that were killed half-way (a schedule's run stopped by force).
    CPxQueueDoc::RemoveLeftExtracts();
    if (!CQueryCommand::OpenQueryFile(m_queryPath, m_queryFile)) {
        // Taken before anything else is called, since a later platform call may replace the last
        // error.
        const DWORD error = Platform::GetLastError();
        fprintf(stderr, "%s: %s - is an invalid query file: %s\n", PROGRAM, m_queryPath.c_str(),
                CErrorText(error).GetText());
        return EXIT_INVALID_QUERY;
    }
    // The unique_ptr frees the definition on the early returns below, until RunQuery is given it.
    auto definition = std::make_unique<CQueryDefinition>(&m_queryFile);
    if (!definition->IsValid()) {
        fprintf(stderr, "%s: %s - is an invalid query file.\n", PROGRAM, m_queryPath.c_str());
        return EXIT_INVALID_QUERY;
    }
    // A negative column means no sort here, but an unknown field after a lookup, so the test for
    // it stays inside the branch for --sort.
    int sortColumn = -1;
    if (m_sorted) {
        sortColumn = CQueryCommand::FindSortColumn(*definition, m_sortField);
        if (sortColumn < 0)
            return UsageError("the query has no column " + m_sortField);
    }

    // The list, the prompter and the console are declared before the document, so they are
    // destroyed after it.
    CResultListSink list(sortColumn);
    CAnswerPrompter prompter(PROGRAM, m_answers, stderr);
    CConsolePrompt console(PROGRAM, stderr);
    CPxQueueDoc document;
    document.SetListView(&list);
    document.SetPrompt(&console);
    document.GetRecordSet().SetPrompter(&prompter);
    CConsoleProgress progress(PROGRAM, stderr);
    if (m_progress)
        document.GetRecordSet().SetProgress(&progress);
    // As a selection in the tree: prompt, reload criteria, rebuild columns.
    try {
        // release() gives up ownership, so this method must not use or free the definition from
        // here on.
        document.RunQuery(definition.release(), FALSE, TRUE, TRUE, TRUE);
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: the query gave no result: %s\n", PROGRAM,
                CErrorText(ERROR_OUTOFMEMORY).GetText());
        return EXIT_NO_RESULT;
    }
    // Asked before the missing result, so a refused answer is reported as wrong usage (1) even if
    // it also left the query without a result (3).
    if (!prompter.GetRefusal().empty())
        return UsageError(prompter.GetRefusal());
    // This tests for a result, not for rows: an empty row list alone is no failure here.
    if (!list.GetList().GetResult()) {
        CQueryCommand::ReportNoResult(PROGRAM, document.GetRecordSet());
        return EXIT_NO_RESULT;
    }
    // A report of part of the folder is not made: a schedule must not take it for the whole.
    if (document.GetRecordSet().GetLoadCut().cut) {
        fprintf(stderr, "%s: %s\n", PROGRAM, CLoadText::Cut(document.GetRecordSet()).c_str());
        return EXIT_NO_RESULT;
    }
    // The sort name of the click on the --sort column, as the list keeps it.
    const std::string sortName = list.GetList().GetSortName();

    CReportEngine engine;
    engine.Open();
    // The output path is set only now, so a query that failed or was cut short never gives the
    // renderer a file to write.
    renderer.SetPdfFile(QString::fromUtf8(m_pdfPath.c_str()));
    engine.SetRenderer(&renderer);
    engine.SetStatusSource(&document);
    // The extracts go when the report is written, as they go with the window's list.
    CTemporaryFiles temporaryFiles;
    CReportCommand command(document, engine, temporaryFiles);
    // A bare template name is one of the program's templates; a path names its own directory.
    const size_t slash = m_templatePath.find_last_of('/');
    // For "./my-report.rpt" the last slash is at 1, which gives directory "." and this name
    // "my-report.rpt". For "/a.rpt" it is at 0, where the part before it would be empty, so "/" is
    // passed instead.
    const std::string templateName =
        slash == std::string::npos ? m_templatePath : m_templatePath.substr(slash + 1);
    if (slash != std::string::npos)
        command.SetReportsDirectory(slash == 0 ? "/" : m_templatePath.substr(0, slash));
    else
        command.SetReportsDirectory(GetReportsDirectoryOf(templateName));
    const COutcome made = command.RunReport(TRUE, static_cast<WORD>(m_copies), templateName.c_str(),
                                            sortName.c_str());
    if (made.IsFailed()) {
        console.Tell(made);
        return EXIT_REPORT_FAILED;
    }
    return EXIT_DONE;
}

// The folder of a template named without one: the window's Reports folder (the user's own,
// installed) when it holds the template, else the templates as shipped.
std::string CReportCommandLine::GetReportsDirectoryOf(const std::string& templateName)
{
    const CProgramFolders folders = CProgramFolders::FromEnvironment(Platform::GetProgramPath());
    const std::string own = folders.GetReportsDirectory() + "/" + templateName;
    // Anything of that name counts as found. The shipped directory is returned without a look, so
    // a template that is in neither place raises no error here.
    if (Platform::GetFileAttributes(own.c_str()) != Platform::INVALID_FILE_ATTRIBUTES)
        return folders.GetReportsDirectory();
    return folders.GetShippedReportsDirectory();
}

// The text repeats facts kept elsewhere: the range of --copies tested in ParseArguments and the
// EXIT_ values. A change to either has to be made here too.
void CReportCommandLine::PrintUsage(FILE* output)
{
    fputs(
        "Usage: orvane-report [--answer FIELD=VALUE]... [--sort FIELD] [--copies N]\n"
        "                     [--progress] --pdf OUT QUERYFILE TEMPLATE\n"
        "\n"
        "Makes the folder report of a saved Orvane query as a PDF file, as the queue manager's\n"
        "Print command makes it, without a window: for scheduled reports (cron).\n"
        "\n"
        "  QUERYFILE            the query file to run\n"
        "  TEMPLATE             the report template: a bare name (outgoing.rpt, o-by-status.rpt)\n"
        "                       is taken from the Reports directory beside the program (installed:\n"
        "                       the user's Reports folder that the queue manager keeps, else the\n"
        "                       shipped templates), a path (./my-report.rpt) from its own directory\n"
        "\n"
        "Options:\n"
        "  --pdf OUT            the PDF file to write, whole: it replaces OUT only once every\n"
        "                       page is written (a full disk leaves OUT as it was and exits\n"
        "                       with 4); a FIFO, device or folder is refused, a link replaced\n"
        "  --answer FIELD=VALUE answers a prompted criterion of field FIELD, as the prompt\n"
        "                       dialog does and as orvane-query --answer does (repeat it for\n"
        "                       more; a date range takes From, then To; dates in the locale's\n"
        "                       short form or as YYYY-MM-DD); a refused answer exits with 1\n"
        "  --sort FIELD         sorts and groups the report as a click on the column of field\n"
        "                       FIELD does in the window (PRI_DEST, STATUS, @SubmitDateTime,\n"
        "                       @ReceiveDateTime, ...); without it the report groups by user\n"
        "  --copies N           copies of the report, one after the other in the file (1-999)\n"
        "  --progress           tell on standard error how far the query's tables are read:\n"
        "                       \"orvane-report: N of M records read\" at most once a second,\n"
        "                       and once when the reading ends; they are read twice, for the\n"
        "                       query and then for the report\n"
        "  -h, --help           show this text\n"
        "\n"
        "Dates are written in the locale of the environment (LC_ALL, LC_TIME). Prompted criteria\n"
        "without an answer accept every record; a note on standard error names them. Messages\n"
        "go to standard error in UTF-8.\n"
        "\n"
        "Exit status: 0 done; 1 wrong usage; 2 the query file cannot be opened or is not a\n"
        "valid query file; 3 the query gave no result (a queue table cannot be opened);\n"
        "4 the report could not be made (the message says why).\n",
        output);
}
