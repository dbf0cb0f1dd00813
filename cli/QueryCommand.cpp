#include "cli/QueryCommand.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "browser/PxQueueDoc.h"
#include "cli/ConsoleProgress.h"
#include "cli/ResultListSink.h"
#include "cli/UnansweredPrompter.h"
#include "platform/LastError.h"
#include "platform/StandardDescriptors.h"
#include "query/LoadText.h"
#include "query/QueryDefinition.h"
#include "storage/MessageEscape.h"

namespace {

constexpr const char* PROGRAM = "orvane-query";

// The report templates' names of the two date columns, which the list also takes as sort names.
struct CSortAlias {
    const char* alias;
    const char* name;
};
constexpr CSortAlias SORT_ALIASES[] = {
    {"@SubmitDateTime", "SUB_DATE/TIME"},
    {"@ReceiveDateTime", "RECV_DATE/TIME"},
};

}  // namespace

int CQueryCommand::Run(int argc, char** argv)
{
    const int parsed = ParseArguments(argc, argv);
    if (parsed != EXIT_DONE || m_helpShown)
        return parsed;

    if (!OpenQueryFile(m_queryPath, m_queryFile)) {
        const DWORD error = Platform::GetLastError();
        const std::string shown = EscapeForMessage(m_queryPath);
        fprintf(stderr, "%s - is an invalid query file.\n", shown.c_str());
        fprintf(stderr, "%s: cannot open %s: %s\n", PROGRAM, shown.c_str(), CLoadText::Reason(error).c_str());
        return EXIT_INVALID_QUERY;
    }
    auto definition = std::make_unique<CQueryDefinition>(&m_queryFile);
    if (!definition->IsValid()) {
        fprintf(stderr, "%s - is an invalid query file.\n", EscapeForMessage(m_queryPath).c_str());
        return EXIT_INVALID_QUERY;
    }
    int sortColumn = CResultList::NO_COLUMN;
    if (m_sorted) {
        sortColumn = FindSortColumn(*definition, m_sortField);
        if (sortColumn < 0)
            return UsageError("the query has no column " + m_sortField);
    }
    return RunQuery(definition.release(), sortColumn);
}

int CQueryCommand::ParseArguments(int argc, char** argv)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        std::string value;
        bool missing = false;
        if (optionsEnded || argument[0] != '-' || strcmp(argument, "-") == 0) {
            if (!m_queryPath.empty())
                return UsageError("only one query file can be run");
            m_queryPath = argument;
        } else if (strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            PrintUsage(stdout);
            m_helpShown = true;
            return EXIT_DONE;
        } else if (strcmp(argument, "--progress") == 0) {
            m_progress = true;
        } else if (strcmp(argument, "--reverse") == 0) {
            m_reversed = true;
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
            m_answers.push_back(answer);
        } else {
            return UsageError(std::string("unknown option ") + argument);
        }
    }
    if (m_queryPath.empty())
        return UsageError("no query file given");
    if (m_reversed && !m_sorted)
        return UsageError("--reverse needs --sort: it reverses the order of that column");
    return EXIT_DONE;
}

int CQueryCommand::UsageError(const std::string& message)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM,
            EscapeForMessage(message).c_str(), PROGRAM);
    return EXIT_USAGE;
}

BOOL CQueryCommand::OpenQueryFile(const std::string& path, Platform::CFileHandle& file)
{
    const DWORD share = Platform::SHARE_READ_WRITE;
    if (file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, share,
                  Platform::Disposition::OpenExisting))
        return TRUE;
    if (Platform::GetLastError() != ERROR_ACCESS_DENIED)
        return FALSE;
    return file.Open(path.c_str(), Platform::ACCESS_READ, share, Platform::Disposition::OpenExisting);
}

int CQueryCommand::FindSortColumn(const CQueryDefinition& definition, const std::string& field)
{
    std::string name = field;
    for (const CSortAlias& alias : SORT_ALIASES) {
        if (field == alias.alias)
            name = alias.name;
    }
    for (size_t i = 0; i < definition.GetColumnCount(); ++i) {
        if (definition.GetColumnName(i) == name)
            return static_cast<int>(i);
    }
    return -1;
}

int CQueryCommand::RunQuery(CQueryDefinition* definition, int sortColumn)
{
    CResultListSink list(sortColumn, m_reversed);
    CUnansweredPrompter unanswered(stderr);
    CAnswerPrompter answering(PROGRAM, m_answers, stderr);
    CPxQueueDoc document;
    document.SetListView(&list);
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
    if (!m_answers.empty()) {
        const int answered = CheckAnswers(answering);
        if (answered != EXIT_DONE)
            return answered;
    }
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
    // A terminal is shown the control bytes of the texts, not sent them.
    CResultPrinter printer(stdout, m_format,
                           Platform::IsTerminal(stdout) ? CResultPrinter::Controls::Escaped
                                                        : CResultPrinter::Controls::Kept);
    BOOL printed;
    try {
        printed = printer.Print(list.GetList(), document.GetTitle(), document.GetDefinition()->GetFileType());
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        printed = FALSE;
    }
    if (!printed) {
        const DWORD error = Platform::ErrorFromErrno(errno);
        fprintf(stderr, "%s: cannot write the output: %s\n", PROGRAM, CLoadText::Reason(error).c_str());
        return EXIT_OUTPUT_FAILED;
    }
    return EXIT_DONE;
}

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

int CQueryCommand::ReportNoMemory(const char* what)
{
    fprintf(stderr, "%s: %s: %s\n", PROGRAM, what, CLoadText::Reason(ERROR_OUTOFMEMORY).c_str());
    return EXIT_NO_RESULT;
}

void CQueryCommand::ReportNoResult(const char* program, const CRecordSet& recordSet)
{
    fprintf(stderr, "%s: %s\n", program, CLoadText::Failure(recordSet).c_str());
}

void CQueryCommand::PrintUsage(FILE* output)
{
    fputs(
        "Usage: orvane-query [--format tsv|csv|json] [--sort FIELD [--reverse]]\n"
        "                    [--answer FIELD=VALUE]... [--progress] QUERYFILE\n"
        "\n"
        "Runs a saved Orvane query and prints the records it finds, as the queue manager's\n"
        "record list shows them.\n"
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
        "  --sort FIELD           order the records as a click on the column of field FIELD\n"
        "                         orders them (SUBJECT, SUB_DATE/TIME, ...; @SubmitDateTime\n"
        "                         and @ReceiveDateTime name the two date columns). Without\n"
        "                         it: newest submission or receive time first\n"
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
        "  -h, --help             show this text\n"
        "\n"
        "Texts are printed in UTF-8; dates in the locale of the environment (LC_ALL, LC_TIME).\n"
        "On a terminal the control bytes of the texts are shown as \\xHH (in JSON as \\u00HH);\n"
        "into a file or a pipe they are written as they are.\n"
        "Prompted criteria without an --answer accept every record, and a note on standard\n"
        "error names them.\n"
        "\n"
        "Exit status: 0 done; 1 wrong usage or a refused answer; 2 the query file cannot be\n"
        "opened or is not a valid query file; 3 the query gave no result (a queue table cannot\n"
        "be opened); 4 the output cannot be written.\n",
        output);
}

bool CQueryCommand::TakeOptionValue(int argc, char** argv, int& index, const char* name,
                                    std::string& value, bool& missing)
{
    const char* argument = argv[index];
    const size_t length = strlen(name);
    if (strncmp(argument, name, length) != 0)
        return false;
    if (argument[length] == '=') {
        value = argument + length + 1;
        return true;
    }
    if (argument[length] != '\0')
        return false;
    if (index + 1 >= argc) {
        missing = true;
        return true;
    }
    value = argv[++index];
    return true;
}
