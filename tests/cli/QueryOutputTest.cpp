// What orvane-query prints: each format's exact text for a send log and a receive log, the
// list's order with and without --sort, queries over two tables.
#include "tests/cli/CliFixture.h"

namespace {

// "Caf\xE9 \x80" of the send log in UTF-8.
#define CAFE "Caf\xC3\xA9 \xE2\x82\xAC"

// One format name, as --format takes it, with the complete output expected for it, line ends
// included.
struct CFormatCase {
    const char* format;
    const char* expected;
};

// TSV has to stay first, because TsvIsTheDefaultFormat reads element 0. The rows run from the
// newest submission to the oldest, so the record numbers read 3, 5, 0, 1, 4. The tab inside a
// subject becomes a space in TSV, stays as it is in CSV and is escaped in JSON. CSV ends its lines
// with CR LF and quotes just the field holding a comma and quotes, doubling the latter. JSON adds
// the hidden columns and the value behind each text: 2/13/1998 9:30:00 AM is 887328000 for
// midnight plus 34200, which makes 887362200, the clock time counted from 1970 with no time zone
// applied.
const CFormatCase SEND_LOG_OUTPUTS[] = {
    {"tsv",
     "Subject\tStatus\tFax Number\tPages\tSubmission Date/Time\n"
     "Price list\tDeferred\t555-0101\t1\t2/14/1998 12:00:00 PM\n"
     CAFE ", \"quoted\"\tfax protocol error\t555-0103\t0\t2/13/1998 3:00:00 PM\n"
     "Invoice 12\tPending\t+44 20 7946 0001\t3\t2/13/1998 9:30:00 AM\n"
     "weekly report\tSent\t555-0100\t12\t2/12/1998 8:00:00 AM\n"
     "Tab here\tCancelled\t555-0102\t3\t2/11/1998 5:00:00 PM\n"},
    {"csv",
     "Subject,Status,Fax Number,Pages,Submission Date/Time\r\n"
     "Price list,Deferred,555-0101,1,2/14/1998 12:00:00 PM\r\n"
     "\"" CAFE ", \"\"quoted\"\"\",fax protocol error,555-0103,0,2/13/1998 3:00:00 PM\r\n"
     "Invoice 12,Pending,+44 20 7946 0001,3,2/13/1998 9:30:00 AM\r\n"
     "weekly report,Sent,555-0100,12,2/12/1998 8:00:00 AM\r\n"
     "Tab\there,Cancelled,555-0102,3,2/11/1998 5:00:00 PM\r\n"},
    {"json",
     "{\n"
     "  \"query\": \"send.qry\",\n"
     "  \"fileType\": 0,\n"
     "  \"columns\": [\n"
     "    {\"name\": \"SUBJECT\", \"caption\": \"Subject\", \"type\": 0, \"shown\": true, \"width\": 150},\n"
     "    {\"name\": \"STATUS\", \"caption\": \"Status\", \"type\": 0, \"shown\": true, \"width\": 0},\n"
     "    {\"name\": \"PRI_DEST\", \"caption\": \"Fax Number\", \"type\": 0, \"shown\": true, \"width\": 120},\n"
     "    {\"name\": \"N_PAGES\", \"caption\": \"Pages\", \"type\": 1, \"shown\": true, \"width\": 60},\n"
     "    {\"name\": \"SUB_DATE/TIME\", \"caption\": \"Submission Date/Time\", \"type\": 3, \"shown\": true, \"width\": 140},\n"
     "    {\"name\": \"PRIORITY\", \"caption\": \"Priority\", \"type\": 0, \"shown\": false, \"width\": 120},\n"
     "    {\"name\": \"DEFERRED\", \"caption\": \"Deferred\", \"type\": 2, \"shown\": false, \"width\": 120},\n"
     "    {\"name\": \"COMP_DATE/TIME\", \"caption\": \"Completed Date/Time\", \"type\": 3, \"shown\": false, \"width\": 120}\n"
     "  ],\n"
     "  \"rows\": [\n"
     "    {\"record\": 3, \"table\": 0, \"cells\": [{\"text\": \"Price list\", \"value\": 0}, {\"text\": \"Deferred\", \"value\": 0}, {\"text\": \"555-0101\", \"value\": 0}, {\"text\": \"1\", \"value\": 1}, {\"text\": \"2/14/1998 12:00:00 PM\", \"value\": 887457600}, {\"text\": \"R\", \"value\": 0}, {\"text\": \"T\", \"value\": 1}, {\"text\": \"\", \"value\": 0}]},\n"
     "    {\"record\": 5, \"table\": 0, \"cells\": [{\"text\": \"" CAFE ", \\\"quoted\\\"\", \"value\": 0}, {\"text\": \"fax protocol error\", \"value\": 3200}, {\"text\": \"555-0103\", \"value\": 0}, {\"text\": \"0\", \"value\": 0}, {\"text\": \"2/13/1998 3:00:00 PM\", \"value\": 887382000}, {\"text\": \"R\", \"value\": 0}, {\"text\": \"F\", \"value\": 0}, {\"text\": \"2/13/1998 3:05:00 PM\", \"value\": 887382300}]},\n"
     "    {\"record\": 0, \"table\": 0, \"cells\": [{\"text\": \"Invoice 12\", \"value\": 0}, {\"text\": \"Pending\", \"value\": 0}, {\"text\": \"+44 20 7946 0001\", \"value\": 0}, {\"text\": \"3\", \"value\": 3}, {\"text\": \"2/13/1998 9:30:00 AM\", \"value\": 887362200}, {\"text\": \"U\", \"value\": 0}, {\"text\": \"F\", \"value\": 0}, {\"text\": \"\", \"value\": 0}]},\n"
     "    {\"record\": 1, \"table\": 0, \"cells\": [{\"text\": \"weekly report\", \"value\": 0}, {\"text\": \"Sent\", \"value\": 0}, {\"text\": \"555-0100\", \"value\": 0}, {\"text\": \"12\", \"value\": 12}, {\"text\": \"2/12/1998 8:00:00 AM\", \"value\": 887270400}, {\"text\": \"R\", \"value\": 0}, {\"text\": \"F\", \"value\": 0}, {\"text\": \"2/12/1998 8:15:00 AM\", \"value\": 887271300}]},\n"
     "    {\"record\": 4, \"table\": 0, \"cells\": [{\"text\": \"Tab\\there\", \"value\": 0}, {\"text\": \"Cancelled\", \"value\": 0}, {\"text\": \"555-0102\", \"value\": 0}, {\"text\": \"3\", \"value\": 3}, {\"text\": \"2/11/1998 5:00:00 PM\", \"value\": 887216400}, {\"text\": \"0\", \"value\": 0}, {\"text\": \"F\", \"value\": 0}, {\"text\": \"\", \"value\": 0}]}\n"
     "  ]\n"
     "}\n"},
};

// The times sit on either side of midnight and of a month's end: 888796800 is 3/2/1998 at 0:00,
// shown as 12:00:00 AM, and 888710399 is one second before March begins. An empty CSID keeps its
// place, so two separators meet there. VIEWED is hidden and appears in JSON alone.
const CFormatCase RECEIVE_LOG_OUTPUTS[] = {
    {"tsv",
     "Date/Time\tCSID\tStatus\tPages\n"
     "3/2/1998 12:00:00 AM\tSENDER CO\tfax server problem\t10\n"
     "3/1/1998 10:15:00 AM\t+1 555 0199\tReceived\t2\n"
     "2/28/1998 11:59:59 PM\t\tReceived\t0\n"},
    {"csv",
     "Date/Time,CSID,Status,Pages\r\n"
     "3/2/1998 12:00:00 AM,SENDER CO,fax server problem,10\r\n"
     "3/1/1998 10:15:00 AM,+1 555 0199,Received,2\r\n"
     "2/28/1998 11:59:59 PM,,Received,0\r\n"},
    {"json",
     "{\n"
     "  \"query\": \"recv.qry\",\n"
     "  \"fileType\": 1,\n"
     "  \"columns\": [\n"
     "    {\"name\": \"RECV_DATE/TIME\", \"caption\": \"Date/Time\", \"type\": 3, \"shown\": true, \"width\": 140},\n"
     "    {\"name\": \"RECV_CSID\", \"caption\": \"CSID\", \"type\": 0, \"shown\": true, \"width\": 120},\n"
     "    {\"name\": \"STATUS\", \"caption\": \"Status\", \"type\": 0, \"shown\": true, \"width\": 100},\n"
     "    {\"name\": \"PAGES\", \"caption\": \"Pages\", \"type\": 1, \"shown\": true, \"width\": 60},\n"
     "    {\"name\": \"VIEWED\", \"caption\": \"Viewed\", \"type\": 2, \"shown\": false, \"width\": 120}\n"
     "  ],\n"
     "  \"rows\": [\n"
     "    {\"record\": 1, \"table\": 0, \"cells\": [{\"text\": \"3/2/1998 12:00:00 AM\", \"value\": 888796800}, {\"text\": \"SENDER CO\", \"value\": 0}, {\"text\": \"fax server problem\", \"value\": 1015}, {\"text\": \"10\", \"value\": 10}, {\"text\": \"T\", \"value\": 1}]},\n"
     "    {\"record\": 0, \"table\": 0, \"cells\": [{\"text\": \"3/1/1998 10:15:00 AM\", \"value\": 888747300}, {\"text\": \"+1 555 0199\", \"value\": 0}, {\"text\": \"Received\", \"value\": 0}, {\"text\": \"2\", \"value\": 2}, {\"text\": \"F\", \"value\": 0}]},\n"
     "    {\"record\": 2, \"table\": 0, \"cells\": [{\"text\": \"2/28/1998 11:59:59 PM\", \"value\": 888710399}, {\"text\": \"\", \"value\": 0}, {\"text\": \"Received\", \"value\": 0}, {\"text\": \"0\", \"value\": 0}, {\"text\": \"T\", \"value\": 1}]}\n"
     "  ]\n"
     "}\n"},
};

}  // namespace

TEST_F(CliTest, EachFormatPrintsTheSendLogAsTheListShowsIt)
{
    const std::string query = WriteSendQuery({WriteSendLog()});
    for (const CFormatCase& test : SEND_LOG_OUTPUTS) {
        SCOPED_TRACE(test.format);
        // The format is a separate argument here; the receive log test below joins it with an
        // equals sign, so both spellings are covered.
        const CCliRun run = RunQuery({"--format", test.format, query});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, test.expected);
        // Standard error must stay empty, so a warning on a good query fails the test as well.
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(CliTest, EachFormatPrintsTheReceiveLogAsTheListShowsIt)
{
    const std::string query = WriteReceiveQuery(WriteReceiveLog());
    for (const CFormatCase& test : RECEIVE_LOG_OUTPUTS) {
        SCOPED_TRACE(test.format);
        // The conversion to std::string is needed: a literal and a char pointer cannot be added.
        const CCliRun run = RunQuery({"--format=" + std::string(test.format), query});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, test.expected);
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(CliTest, TsvIsTheDefaultFormat)
{
    const std::string query = WriteSendQuery({WriteSendLog()});
    // Element 0 is the TSV text, so this compares a run without --format against the same bytes as
    // a run with it.
    EXPECT_EQ(RunQuery({query}).output, SEND_LOG_OUTPUTS[0].expected);
}

TEST_F(CliTest, SortOrdersAsAColumnClick)
{
    // The arguments to put before the query file, and the subjects expected from top to bottom.
    // Subjects are read from TSV output, hence "Tab here" with a space.
    struct CSortCase {
        std::vector<std::string> sort;
        std::vector<std::string> subjects;
    };
    // STATUS goes by the words shown: Cancelled, Deferred, fax protocol error, Pending, Sent. By
    // the numbers behind them the fax protocol error, 3200, would stand apart from the four zeros.
    // N_PAGES gives 0, 1, 3, 3, 12, where Invoice 12 of February 13 precedes Tab here of February
    // 11. Dates sort newest first, so COMP_DATE/TIME puts February 13 before February 12 and the
    // three empty dates after both. With --reverse the whole list is turned round, so the two
    // faxes of 3 pages change places too.
    const CSortCase cases[] = {
        // Without --sort: submission time, newest first.
        {{}, {"Price list", CAFE ", \"quoted\"", "Invoice 12", "weekly report", "Tab here"}},
        {{"--sort", "SUB_DATE/TIME"}, {"Price list", CAFE ", \"quoted\"", "Invoice 12", "weekly report", "Tab here"}},
        {{"--sort", "@SubmitDateTime"}, {"Price list", CAFE ", \"quoted\"", "Invoice 12", "weekly report", "Tab here"}},
        // Text A to Z without regard to case.
        {{"--sort=SUBJECT"}, {CAFE ", \"quoted\"", "Invoice 12", "Price list", "Tab here", "weekly report"}},
        // Status words are texts too.
        {{"--sort", "STATUS"}, {"Tab here", "Price list", CAFE ", \"quoted\"", "Invoice 12", "weekly report"}},
        // Numbers ascending; the two faxes of 3 pages go newest first.
        {{"--sort", "N_PAGES"}, {CAFE ", \"quoted\"", "Price list", "Invoice 12", "Tab here", "weekly report"}},
        // A hidden column sorts too; faxes without a completion date stay in the list's order.
        {{"--sort", "COMP_DATE/TIME"}, {CAFE ", \"quoted\"", "weekly report", "Price list", "Invoice 12", "Tab here"}},
        // A second click: the same rows last first, ties and all; a date the oldest first.
        {{"--sort", "N_PAGES", "--reverse"}, {"weekly report", "Tab here", "Invoice 12", "Price list", CAFE ", \"quoted\""}},
        {{"--reverse", "--sort", "@SubmitDateTime"}, {"Tab here", "weekly report", "Invoice 12", CAFE ", \"quoted\"", "Price list"}},
    };
    const std::string query = WriteSendQuery({WriteSendLog()});
    for (const CSortCase& test : cases) {
        // back() on an empty vector is undefined, so the case without --sort gets a name of its
        // own.
        SCOPED_TRACE(test.sort.empty() ? "default" : test.sort.back());
        std::vector<std::string> args = test.sort;
        // The query file goes last, after the options, so that it is not taken for the value of
        // --sort.
        args.push_back(query);
        const CCliRun run = RunQuery(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(FirstColumn(run.output), test.subjects);
    }
}

TEST_F(CliTest, ReceiveLogsSortByTheirReceiveTime)
{
    const std::string query = WriteReceiveQuery(WriteReceiveLog());
    // Rows are told apart by their receive time, the first column of this query.
    const std::vector<std::string> newestFirst = {"3/2/1998 12:00:00 AM", "3/1/1998 10:15:00 AM",
                                                  "2/28/1998 11:59:59 PM"};
    // The @ name is not among the query's columns, yet it sorts by the receive time, as
    // @SubmitDateTime does for a send log.
    EXPECT_EQ(FirstColumn(RunQuery({"--sort", "@ReceiveDateTime", query}).output), newestFirst);
    // Ordered by CSID: the empty one, then +1 555 0199, then SENDER CO. This happens to be the
    // exact reverse of the default order, so a sort that did nothing would be noticed.
    const std::vector<std::string> byCsid = {"2/28/1998 11:59:59 PM", "3/1/1998 10:15:00 AM",
                                             "3/2/1998 12:00:00 AM"};
    EXPECT_EQ(FirstColumn(RunQuery({"--sort", "RECV_CSID", query}).output), byCsid);
}

TEST_F(CliTest, TwoTablesAreListedTogetherWithTheirTableIndex)
{
    const std::string first = WriteSendLog();
    // Noon on February 13 falls between the first table's 3:00 PM and 9:30 AM faxes of that day,
    // and February 10 is older than all of them. The merged list therefore has to mix the tables,
    // not append one to the other.
    const std::string second = WriteSendTable("sendlog2.dbf", {
        {"R", "0", "F", "19980213", "120000", "19980213", "121000", "second log", "555-0200", "4"},
        {"R", "0", "F", "19980210", "120000", "19980210", "121000", "oldest", "555-0201", "1"},
    });
    const std::string query = WriteSendQuery({first, second});
    EXPECT_EQ(FirstColumn(RunQuery({query}).output),
              (std::vector<std::string>{"Price list", CAFE ", \"quoted\"", "second log", "Invoice 12",
                                        "weekly report", "Tab here", "oldest"}));
    const std::string json = RunQuery({"--format", "json", query}).output;
    // Record numbers start again at 0 in each table: "second log" and "Invoice 12" are both record
    // 0, and the table index alone tells them apart.
    const size_t secondLog = json.find("{\"record\": 0, \"table\": 1, \"cells\": [{\"text\": \"second log\"");
    const size_t oldest = json.find("{\"record\": 1, \"table\": 1, \"cells\": [{\"text\": \"oldest\"");
    const size_t invoice = json.find("{\"record\": 0, \"table\": 0, \"cells\": [{\"text\": \"Invoice 12\"");
    // These must stop the test. npos is the largest size_t, so a missing "oldest" row would still
    // pass the order check below.
    ASSERT_NE(secondLog, std::string::npos);
    ASSERT_NE(oldest, std::string::npos);
    ASSERT_NE(invoice, std::string::npos);
    EXPECT_LT(secondLog, invoice);
    EXPECT_LT(invoice, oldest);
}

TEST_F(CliTest, CriteriaFilterAndAnEmptyResultKeepsTheHeader)
{
    const std::string table = WriteSendLog();
    // The criterion compares the stored number, not the word shown: 3200 passes, while Deferred,
    // Pending, Sent and Cancelled all hold 0. The file name is given so that this query and the
    // next are separate files.
    const std::string failed = WriteSendQuery({table}, {{"STATUS", ">", "0"}}, "failed.qry");
    EXPECT_EQ(FirstColumn(RunQuery({failed}).output), std::vector<std::string>{CAFE ", \"quoted\""});

    const std::string none = WriteSendQuery({table}, {{"SUBJECT", "?", "nothing like it"}}, "none.qry");
    // Finding nothing is a success: the status is 0 and the header line is still printed.
    CCliRun run = RunQuery({none});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Subject\tStatus\tFax Number\tPages\tSubmission Date/Time\n");
    run = RunQuery({"--format", "json", none});
    EXPECT_EQ(run.status, 0);
    // With no rows the array closes on its own line as [], and the columns before it are still
    // listed.
    EXPECT_NE(run.output.find("\n  ],\n  \"rows\": []\n}\n"), std::string::npos) << run.output;
}

TEST_F(CliTest, EveryShownColumnShowsItsOwnCells)
{
    // A hidden column before the shown ones (the Columns page never stores one) must not shift
    // the cells under the captions.
    CQueryFileWriter query(0);
    query.AddTable(WriteSendLog().c_str());
    // Were the cells taken by position without regard to hidden columns, the priority letters R, U
    // and 0 would be printed under Subject.
    query.AddColumn(TEXT, 0, 120, 30, "PRIORITY", "Priority");
    query.AddColumn(TEXT, 1, 150, 30, "SUBJECT", "Subject");
    // The submission time is hidden as well, and the rows still come newest first, so the order
    // does not depend on the column being shown.
    query.AddColumn(DATE, 0, 120, 40, "SUB_DATE/TIME", "Submission Date/Time");
    const std::string path = m_dir.File("hidden-first.qry");
    ASSERT_TRUE(query.Write(path.c_str()));
    const CCliRun run = RunQuery({path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Subject\nPrice list\n" CAFE ", \"quoted\"\nInvoice 12\nweekly report\nTab here\n");
}

TEST_F(CliTest, PromptedCriteriaAreNotedAndAcceptEveryRecord)
{
    struct CPromptCase {
        std::vector<std::vector<std::string>> criteria;
        size_t rows;
        const char* note;
    };
    // A value between percent signs is a prompt, and "%%" is one without a text. Five rows are all
    // that the log lists. In the second case the prompt lets them all pass and STATUS leaves the
    // one with 3200. In the third SUB_DATE stands in two criteria but is named once, and the names
    // keep the order of the criteria. "report" is an ordinary value, found inside "weekly report",
    // so nothing is noted.
    const CPromptCase cases[] = {
        {{{"SUBJECT", "?", "%Subject%"}}, 5,
         "orvane-query: prompted criteria are not answered; they accept every record: SUBJECT\n"},
        // The other criteria still hold.
        {{{"SUBJECT", "?", "%Subject%"}, {"STATUS", ">", "0"}}, 1,
         "orvane-query: prompted criteria are not answered; they accept every record: SUBJECT\n"},
        // A date range asks twice for one field.
        {{{"SUB_DATE", ">=", "%From%"}, {"SUB_DATE", "<=", "%%"}, {"PRI_DEST", "?", "%Number%"}}, 5,
         "orvane-query: prompted criteria are not answered; they accept every record: SUB_DATE, PRI_DEST\n"},
        {{{"SUBJECT", "?", "report"}}, 1, ""},
    };
    const std::string table = WriteSendLog();
    for (const CPromptCase& test : cases) {
        SCOPED_TRACE(test.note);
        const std::string query = WriteSendQuery({table}, test.criteria);
        const CCliRun run = RunQuery({query});
        // Unanswered prompts are not a failure: the note goes to standard error and the status
        // stays 0, so the rows on standard output can be used as they are.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(FirstColumn(run.output).size(), test.rows);
        EXPECT_EQ(run.errors, test.note);
    }
}

TEST_F(CliTest, DatesFollowTheLocaleOfTheEnvironment)
{
    // An 8-bit character set keeps localedef quick; the output stays UTF-8 all the same.
    CTempDirectory locales;
    const std::string name = "de_DE.ISO-8859-15";
    // The compiled locale goes into a directory of the locale's own name, because glibc looks for
    // that name under LOCPATH.
    const int built = RunProgram({"localedef", "-i", "de_DE", "-f", "ISO-8859-15", locales.File(name)}, nullptr);
    // localedef ends with 1 when it gave warnings but still wrote the locale, so both results are
    // usable; anything else, such as a missing de_DE source, skips the test.
    if (built != 0 && built != 1)
        GTEST_SKIP() << "localedef cannot build de_DE here";
    // glibc's newlocale keeps the LOCPATH search list it builds; a sanitizer build of the
    // program is told to pass over that leak.
    const std::string suppressions = locales.File("lsan.supp");
    WriteWholeFile(suppressions, "leak:__argz_add_sep\n");
    // LC_ALL overrides the other locale variables. print_suppressions=0 keeps a sanitizer build
    // from listing the suppressions it matched, which would break the check for an empty standard
    // error below. Other builds ignore LSAN_OPTIONS.
    const std::vector<std::string> environment = {"LOCPATH=" + locales.Path(), "LC_ALL=" + name,
                                                  "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions};
    // "caf" finds "Caf\xE9" without regard to case and leaves a single row, so one date is enough
    // to compare.
    const std::string query = WriteSendQuery({WriteSendLog()}, {{"SUBJECT", "?", "caf"}});
    CCliRun run;
    run.status = RunProgram({std::string(ORVANE_BIN_DIR) + "/orvane-query", query}, &environment,
                            &run.output, &run.errors);
    EXPECT_EQ(run.status, 0);
    // The same moment reads 2/13/1998 3:00:00 PM in the other tests. The date's order, its dots
    // and the 24-hour clock come from the locale, while the captions and the status words stay
    // English.
    EXPECT_EQ(run.output, "Subject\tStatus\tFax Number\tPages\tSubmission Date/Time\n"
                          CAFE ", \"quoted\"\tfax protocol error\t555-0103\t0\t13.02.1998 15:00:00\n");
    EXPECT_EQ(run.errors, "");
}
