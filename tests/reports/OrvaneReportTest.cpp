// orvane-report end to end on the demo share: reports written as PDF files, and its exit
// statuses and messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <regex>

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/SystemMessages.h"
#include "storage/DbfTable.h"
#include "tests/TestDisk.h"
#include "tests/TestSupport.h"
#include "tools/QueryFileWriter.h"

namespace {

#ifndef _WIN32
// orvane-report with the temporary directory args[0] and the arguments that follow, its output
// thrown away: a report that the test kills half-way.
ORVANE_CHILD(ReportKilledHalfWay)
{
    setenv("TMPDIR", args.at(0).c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A runtime folder of the report's own, as a session gives one: Qt has nothing to warn of.
    const std::string runtime = args.at(0) + "-runtime";
    if (mkdir(runtime.c_str(), 0700) != 0)
        return 126;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string program = std::string(ORVANE_BIN_DIR) + "/orvane-report";
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (size_t i = 1; i < args.size(); ++i)
        argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    return 127;
}
#endif

// The status starts at -1, which no program's exit status equals, so a result that was never
// filled in cannot pass for a successful run.
struct CRun {
    int status = -1;
    std::string output;
    std::string errors;
};

class OrvaneReportTest : public ::testing::Test {
protected:
    // The directory is created before the demo program runs, so TearDownTestSuite has it to delete
    // even if the assertion ends this function early.
    static void SetUpTestSuite()
    {
        s_directory = new CTempDirectory;
        std::string output;
        ASSERT_EQ(RunProgram({std::string(ORVANE_BIN_DIR) + "/orvane-demo", s_directory->File("share"),
                              "--queries", s_directory->File("Queries")},
                             &output),
                  0)
            << output;
    }

    static void TearDownTestSuite()
    {
        delete s_directory;
        s_directory = nullptr;
    }

    // locale: the environment's LC_ALL, found in the suite's own locale folder unless it is
    // C.UTF-8; temporary: the temporary directory (TMPDIR), the environment's unless given.
    static CRun Report(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8",
                       const std::string& temporary = std::string())
    {
        std::vector<std::string> argv = {std::string(ORVANE_BIN_DIR) + "/orvane-report"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = {"LC_ALL=" + locale, "QT_QPA_PLATFORM=offscreen",
                                                "HOME=" + s_directory->Path(),
                                                "LOCPATH=" + s_directory->File("locales")};
        if (!temporary.empty())
            environment.push_back("TMPDIR=" + temporary);
        // In a sanitizer build the program leaves fontconfig's configuration behind, as every
        // Qt program does; only leaks of our own fail the run.
        environment.push_back("LSAN_OPTIONS=suppressions=" + std::string(ORVANE_SOURCE_DIR) +
                              "/tests/LeakSuppressions.txt");
        CRun run;
        run.status = RunProgram(argv, &environment, &run.output, &run.errors);
        // Windows ends the lines of standard error, a text stream there, with CR LF.
        for (size_t at; (at = run.errors.find("\r\n")) != std::string::npos;)
            run.errors.erase(at, 1);
        return run;
    }

    static std::string Query(const char* name) { return s_directory->File("Queries") + "/" + name; }
    static std::string Pdf(const char* name) { return s_directory->File(name); }

    // The "-" makes pdftotext write to standard output, where the text is caught. It ends each
    // page with a form feed, which the page counts rely on. The check is an EXPECT because a fatal
    // assertion cannot be used in a function that returns a value.
    static std::string PdfText(const std::string& path)
    {
        std::string text;
        EXPECT_EQ(RunProgram({"pdftotext", "-layout", path, "-"}, &text), 0);
        return text;
    }

    static CTempDirectory* s_directory;
};

CTempDirectory* OrvaneReportTest::s_directory = nullptr;

TEST_F(OrvaneReportTest, AFolderReportOfADemoQuery)
{
    const CRun run = Report({"--sort", "PRI_DEST", "--copies", "2", "--pdf", Pdf("failed.pdf"),
                             Query("Outgoing/Failed"), "o-by-status.rpt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string text = PdfText(Pdf("failed.pdf"));
    EXPECT_NE(text.find("Outgoing Report - (Failed)"), std::string::npos) << text;
    EXPECT_NE(text.find("[Status is Failed]"), std::string::npos);
    EXPECT_NE(text.find("Status: "), std::string::npos);
    EXPECT_EQ(text.find("Status: Sent"), std::string::npos);
    const size_t pages = static_cast<size_t>(std::count(text.begin(), text.end(), '\f'));
    EXPECT_EQ(pages % 2, 0u);
}

TEST_F(OrvaneReportTest, PromptedCriteriaTakeTheAnswersOfTheCommandLine)
{
    // The demo's "Outgoing by Fax Number" asks for the number.
    const CRun answered = Report({"--answer", "PRI_DEST=+44", "--pdf", Pdf("uk.pdf"),
                                  Query("Search/Outgoing by Fax Number"), "outgoing.rpt"});
    ASSERT_EQ(answered.status, 0) << answered.errors;
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    const std::string text = PdfText(Pdf("uk.pdf"));
    EXPECT_NE(text.find("contains +44]"), std::string::npos) << text;
    EXPECT_EQ(text.find("+1 "), std::string::npos);

    const CRun unanswered = Report({"--pdf", Pdf("all.pdf"), Query("Search/Outgoing by Fax Number"),
                                    "outgoing.rpt"});
    ASSERT_EQ(unanswered.status, 0) << unanswered.errors;
    EXPECT_EQ(unanswered.errors,
              "orvane-report: prompted criteria are not answered; they accept every record: PRI_DEST\n");
}

TEST_F(OrvaneReportTest, ProgressIsToldOnStandardErrorOnlyWhenAskedFor)
{
    const CRun plain = Report({"--pdf", Pdf("plain.pdf"), Query("All Incoming"), "incoming.rpt"});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    EXPECT_EQ(plain.errors, "");
    const CRun shown = Report({"--progress", "--pdf", Pdf("shown.pdf"), Query("All Incoming"), "incoming.rpt"});
    ASSERT_EQ(shown.status, 0) << shown.errors;
    // The demo's receive log is read whole: the last line says so.
    ASSERT_GE(shown.errors.size(), 2u);
    ASSERT_EQ(shown.errors.back(), '\n');
    const size_t lineStart = shown.errors.rfind('\n', shown.errors.size() - 2);
    const std::string last = shown.errors.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(last, match, std::regex("orvane-report: ([0-9]+) of ([0-9]+) records read\n")))
        << shown.errors;
    EXPECT_EQ(match[1].str(), match[2].str());
    EXPECT_GT(std::stoul(match[1].str()), 0u);
    // The tables are read twice, for the query and for the report's extract: both readings end
    // with a line of the whole count, and every line has the same form.
    size_t whole = 0;
    size_t start = 0;
    while (start < shown.errors.size()) {
        const size_t end = shown.errors.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = shown.errors.substr(start, end + 1 - start);
        std::smatch counts;
        ASSERT_TRUE(std::regex_match(line, counts, std::regex("orvane-report: ([0-9]+) of ([0-9]+) records read\n")))
            << line;
        whole += counts[1].str() == match[1].str() && counts[2].str() == match[2].str();
        start = end + 1;
    }
    EXPECT_EQ(whole, 2u) << shown.errors;
    if (!kWhyNoPdfText) {
        EXPECT_FALSE(PdfText(Pdf("shown.pdf")).empty());
    }
    const CRun help = Report({"--help"});
    EXPECT_NE(help.output.find("[--progress]"), std::string::npos);
}

// A fax whose subject, number and addressee fill their fields has them whole in the report's
// group heads, which show a field unbounded by a column.
TEST_F(OrvaneReportTest, TextsThatFillTheirFieldsReachTheReportWhole)
{
    const std::string subject = std::string(58, 'S') + "YZ";
    const std::string number = std::string(36, '0') + "9876";
    const std::string addressee = std::string(39, 'a') + "Q";
    const std::string table = s_directory->File("full.dbf");
    ASSERT_TRUE(Platform::CopyFile(s_directory->File("share/sendlog.dbf").c_str(), table.c_str(), FALSE));
    {
        CQueueTable send(table.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE);
        ASSERT_TRUE(send.Open());
        ASSERT_TRUE(send.GoTo(0));
        ASSERT_TRUE(send.SetText(send.FindField("SUBJECT"), subject.c_str()));
        ASSERT_TRUE(send.SetText(send.FindField("PRI_DEST"), number.c_str()));
        ASSERT_TRUE(send.SetText(send.FindField("SEND_TO_1"), addressee.c_str()));
        ASSERT_TRUE(send.Update());
    }
    CQueryFileWriter query(0);
    query.AddTable(table.c_str());
    query.AddColumn(0, 1, 150, 60, "SUBJECT", "Subject");
    query.AddColumn(0, 1, 150, 40, "PRI_DEST", "Fax Number");
    query.AddColumn(0, 1, 150, 40, "SEND_TO_1", "To");
    query.AddColumn(3, 0, 0, 40, "SUB_DATE/TIME", "Submission Date/Time");
    const std::string path = s_directory->File("full.qry");
    ASSERT_TRUE(query.Write(path.c_str()));
    const struct {
        const char* sort;
        std::string head;
    } cases[] = {{"SUBJECT", "Subject: " + subject}, {"PRI_DEST", "Fax Number: " + number}, {"SEND_TO_1", "To: " + addressee}};
    for (const auto& c : cases) {
        const CRun run = Report({"--sort", c.sort, "--pdf", Pdf("full.pdf"), path, "outgoing.rpt"});
        ASSERT_EQ(run.status, 0) << run.errors;
        if (!kWhyNoPdfText) {
            EXPECT_NE(PdfText(Pdf("full.pdf")).find(c.head + "\n"), std::string::npos) << c.sort;
        }
    }
}

TEST_F(OrvaneReportTest, TheDemoShareCarriesTheProgramsTemplates)
{
    for (const char* name : {"incoming.rpt", "outgoing.rpt", "incoming_prop.rpt",
                             "outgoing_prop.rpt", "o-by-status.rpt", "i-by-line.rpt"}) {
        const std::string shipped = ReadWholeFile(std::string(ORVANE_BIN_DIR) + "/Reports/" + name);
        EXPECT_FALSE(shipped.empty()) << name;
        EXPECT_EQ(ReadWholeFile(s_directory->File("share") + "/Reports/" + name), shipped) << name;
    }
    // A template given by its path is read from there.
    const CRun run = Report({"--pdf", Pdf("in.pdf"), Query("All Incoming"),
                             s_directory->File("share") + "/Reports/i-by-line.rpt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    if (!kWhyNoPdfText) {
        EXPECT_NE(PdfText(Pdf("in.pdf")).find("Incoming Report - (All Incoming)"), std::string::npos);
    }
}

// The environment's locale gives the currency sign, a UTF-8 text, which reaches the page as the
// sign it is. The locales are compiled for the test from the definitions of the locales
// package, so that the machine need have none generated.
TEST_F(OrvaneReportTest, AmountsInTheEnvironmentsLocaleKeepTheirCurrencySigns)
{
#ifdef _WIN32
    GTEST_SKIP() << "the locales are made by the C library's localedef and chosen through LOCPATH and LANG; "
                    "Windows takes its locale from the system's settings";
#endif
    const std::string costs = s_directory->File("costs.rpt");
    WriteWholeFile(costs, "table send\nformula SubmitDateTime = {SUB_DATE/TIME}\ncolumn 14 \"Cost\" Currency({CALL_COST})\n"
                          "column 30 \"Subject\" {SUBJECT}\n");
    struct CMoney {
        const char* language;
        const char* amount;
        const char* garbled;  // the sign's UTF-8 bytes read as cp1252
    };
    const CMoney cases[] = {
        {"de_DE", "[0-9],[0-9][0-9] \u20ac", "\u00e2\u201a\u00ac"},
        {"en_GB", "\u00a3[0-9]+\\.[0-9][0-9]", "\u00c2\u00a3"},
    };
    ASSERT_TRUE(Platform::CreateDirectory(s_directory->File("locales").c_str()));
    for (const CMoney& money : cases) {
        SCOPED_TRACE(money.language);
        const std::string locale = std::string(money.language) + ".UTF-8";
        std::string output;
        ASSERT_EQ(RunProgram({"localedef", "-i", money.language, "-f", "UTF-8",
                              s_directory->File("locales") + "/" + locale},
                             &output),
                  0)
            << output;
        const std::string pdf = Pdf((std::string(money.language) + ".pdf").c_str());
        const CRun run = Report({"--pdf", pdf, Query("All Outgoing"), costs}, locale);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string text = PdfText(pdf);
        EXPECT_TRUE(std::regex_search(text, std::regex(money.amount))) << text;
        EXPECT_EQ(text.find(money.garbled), std::string::npos) << text;
    }
}

// One wrong command line with the status it must give. Only the start of the message is held, as
// some messages go on with a path or a reason.
struct CFailure {
    std::vector<std::string> args;
    int status;
    std::string errorStart;
};

TEST_F(OrvaneReportTest, ExitStatusesAndMessages)
{
    const std::string failed = Query("Outgoing/Failed");
    // A query over a table that is not there, and a template whose formula names itself.
    const std::string noTable = s_directory->File("no-table.qry");
    CQueryFileWriter query(0);
    query.AddTable(s_directory->File("no-such-log.dbf").c_str());
    query.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
    ASSERT_TRUE(query.Write(noTable.c_str()));
    const std::string looping = s_directory->File("o-looping.rpt");
    WriteWholeFile(looping, "table send\nformula Loop = {@Loop}\nfield \"v\" {@Loop}\n");
    const CFailure cases[] = {
        {{failed, "outgoing.rpt"}, 1, "orvane-report: no --pdf output file given\n"},
        {{"--pdf", Pdf("x.pdf"), failed}, 1, "orvane-report: give one query file and one report template\n"},
        {{"--copies", "0", "--pdf", Pdf("x.pdf"), failed, "outgoing.rpt"}, 1,
         "orvane-report: --copies needs a number from 1 to 999\n"},
        {{"--answer", "=x", "--pdf", Pdf("x.pdf"), failed, "outgoing.rpt"}, 1,
         "orvane-report: --answer needs FIELD=VALUE\n"},
        {{"--sort", "NOPE", "--pdf", Pdf("x.pdf"), failed, "outgoing.rpt"}, 1,
         "orvane-report: the query has no column NOPE\n"},
        {{"--pdf", Pdf("x.pdf"), Query("missing"), "outgoing.rpt"}, 2,
         "orvane-report: " + Query("missing") + " - is an invalid query file"},
        {{"--pdf", Pdf("x.pdf"), noTable, "outgoing.rpt"}, 3,
         "orvane-report: the queue table " + s_directory->File("no-such-log.dbf") + " cannot be opened: " +
             Platform::GetSystemMessageText(ERROR_FILE_NOT_FOUND) + "\n"},
        {{"--pdf", Pdf("x.pdf"), failed, "o-none.rpt"}, 4,
         "orvane-report: Unable to locate report file - "},
        {{"--pdf", Pdf("x.pdf"), failed, looping}, 4, "orvane-report: Report formula \"Loop\" is incorrect: "},
        {{"--pdf", s_directory->File("no/such/dir/x.pdf"), failed, "outgoing.rpt"}, 4,
         "orvane-report: The PDF file " + s_directory->File("no/such/dir/x.pdf") + " cannot be written: " +
             Platform::GetSystemMessageText(ERROR_PATH_NOT_FOUND) + "\n"},
    };
    for (const CFailure& failure : cases) {
        const CRun run = Report(failure.args);
        EXPECT_EQ(run.status, failure.status) << failure.errorStart;
        EXPECT_EQ(run.errors.rfind(failure.errorStart, 0), 0u) << run.errors;
    }
#ifndef _WIN32
    // Without a temporary folder there is no extract to report from (TMPDIR names the folder on
    // Linux only).
    const CRun noTemporary = Report({"--pdf", Pdf("x.pdf"), failed, "outgoing.rpt"}, "C.UTF-8",
                                    s_directory->File("no-temporary-folder"));
    EXPECT_EQ(noTemporary.status, 4);
    EXPECT_EQ(noTemporary.errors, "orvane-report: Unable to create temporary DBase file.\n");
#endif
    const CRun help = Report({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: orvane-report", 0), 0u);
}


TEST_F(OrvaneReportTest, AFullDiskLeavesThePdfAsItWasAndExitsWithFour)
{
    CTempDirectory folder;
    CTestDisk disk(std::string(ORVANE_BIN_DIR) + "/orvane-slow-share", folder.Path(), 20 * 1024);
    if (!disk.WhyNone().empty())
        GTEST_SKIP() << disk.WhyNone();
    const std::string diskFull = std::string(Platform::GetSystemMessageText(ERROR_DISK_FULL)) + "\n";
    // A report larger than the disk: no file at all, not a part of one.
    const std::string pdf = disk.Path() + "/outgoing.pdf";
    CRun run = Report({"--copies", "3", "--pdf", pdf, Query("All Outgoing"), "outgoing.rpt"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, "orvane-report: The PDF file " + pdf + " cannot be written: " + diskFull);
    EXPECT_EQ(NamesIn(disk.Path()), std::vector<std::string>{});
    // Over an earlier report: it stays as it was.
    WriteWholeFile(pdf, "the report of yesterday");
    run = Report({"--copies", "3", "--pdf", pdf, Query("All Outgoing"), "outgoing.rpt"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, "orvane-report: The PDF file " + pdf + " cannot be written: " + diskFull);
    EXPECT_TRUE(ReadWholeFile(pdf) == "the report of yesterday");
    EXPECT_EQ(NamesIn(disk.Path()), std::vector<std::string>{"outgoing.pdf"});
}

#ifndef _WIN32
// (POSIX: FIFOs, symbolic links and a report killed half-way by its signal.)
TEST_F(OrvaneReportTest, WhatIsNoFileAtThePdfsPlaceIsRefusedAndALinkIsReplaced)
{
    CTempDirectory folder;
    const std::string failed = Query("Outgoing/Failed");
    // A FIFO is refused for what it is, without waiting for a reader (one is there, so that a
    // writer that opened it would not wait for ever either).
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CRun run = Report({"--pdf", fifo, failed, "outgoing.rpt"});
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0);
    close(reader);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, "orvane-report: The PDF file " + fifo + " cannot be written: " +
                              Platform::GetSystemMessageText(ERROR_BAD_FILE_TYPE) + "\n");
    run = Report({"--pdf", "/dev/null", failed, "outgoing.rpt"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, std::string("orvane-report: The PDF file /dev/null cannot be written: ") +
                              Platform::GetSystemMessageText(ERROR_BAD_FILE_TYPE) + "\n");
    run = Report({"--pdf", folder.Path(), failed, "outgoing.rpt"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, "orvane-report: The PDF file " + folder.Path() + " cannot be written: it is a folder.\n");

    // A link at the PDF's place is replaced by the report; the file it pointed to stays.
    const std::string victim = folder.File("victim.txt");
    WriteWholeFile(victim, "not a report");
    const std::string link = folder.File("report.pdf");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    run = Report({"--pdf", link, failed, "outgoing.rpt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadWholeFile(victim), "not a report");
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_NE(PdfText(link).find("Print Outgoing - (Failed)"), std::string::npos);
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"fifo", "report.pdf", "victim.txt"}));
}
#endif

#ifndef _WIN32
// (POSIX: FIFOs, symbolic links and a report killed half-way by its signal.)
TEST_F(OrvaneReportTest, TheExtractOfAKilledReportGoesAtTheNextStartAndALiveOneStays)
{
    CTempDirectory folder;
    const std::string temporary = folder.File("tmp");
    ASSERT_TRUE(MakeDirectory(temporary));
    // The PDF goes to a slow disk, so that the report is caught while it writes it, its extract
    // made.
    ASSERT_TRUE(MakeDirectory(folder.File("slow")));
    CTestDisk disk(std::string(ORVANE_BIN_DIR) + "/orvane-slow-share", folder.File("slow"), 0, 20000);
    if (!disk.WhyNone().empty())
        GTEST_SKIP() << disk.WhyNone();
    const auto Extracts = [&] {
        std::vector<std::string> names;
        for (const std::string& name : NamesIn(temporary)) {
            if (std::regex_match(name, std::regex("Px[0-9]{6}\\.dbf")))
                names.push_back(name);
        }
        return names;
    };
    const pid_t report = SpawnChild("ReportKilledHalfWay", {temporary, "--copies", "5", "--pdf", disk.Path() + "/all.pdf",
                                                            Query("All Outgoing"), "outgoing.rpt"});
    ASSERT_GT(report, 0);
    bool caught = false;
    bool ended = false;
    while (!caught && !ended) {
        const std::vector<std::string> pdf = NamesIn(disk.Path());
        caught = !pdf.empty() && pdf[0].rfind(".all.pdf.", 0) == 0 && !Extracts().empty();
        int status;
        ended = !caught && waitpid(report, &status, WNOHANG) == report;
        usleep(2000);
    }
    ASSERT_FALSE(ended) << "the report ended before it was caught writing its PDF";
    ASSERT_TRUE(KillChild(report));
    EXPECT_EQ(WaitChild(report), kKilledStatus);
    const std::vector<std::string> killed = Extracts();
    ASSERT_EQ(killed.size(), 1u);
    const std::string left = temporary + "/" + killed[0];
    struct stat info {};
    ASSERT_EQ(stat(left.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_GT(info.st_size, 0);

    // Beside it: another running copy's extract (held open as its list holds it), files that
    // are not this program's extracts or not this user's, a link, and an extract just made.
    const auto Make = [&](const std::string& name) {
        WriteWholeFile(temporary + "/" + name, "x");
        return temporary + "/" + name;
    };
    const std::string live = Make("Px999990.dbf");
    Platform::CFileHandle held;
    ASSERT_TRUE(held.Open(live.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                          Platform::Disposition::OpenExisting));
    const std::string others = Make("Px999991.dbf");
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    const std::string fresh = Make("Px999992.dbf");
    const std::vector<std::string> notOurs = {Make("Px12345.dbf"), Make("Px12345a.dbf"), Make("Px1234567.dbf"),
                                              Make("px999993.dbf"), Make(".Px999994.dbf.tmp")};
    const std::string victim = folder.File("victim.dbf");
    WriteWholeFile(victim, "kept");
    ASSERT_EQ(symlink(victim.c_str(), (temporary + "/Px999995.dbf").c_str()), 0);
    // All but the fresh one were last written an hour ago, by an earlier run.
    const struct timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const std::string& name : NamesIn(temporary)) {
        const int touched = name == "Px999992.dbf"
                                ? 0
                                : utimensat(AT_FDCWD, (temporary + "/" + name).c_str(), hourAgo, AT_SYMLINK_NOFOLLOW);
        ASSERT_EQ(touched, 0) << name;
    }

    const CRun next = Report({"--pdf", folder.File("next.pdf"), Query("Outgoing/Failed"), "outgoing.rpt"}, "C.UTF-8", temporary);
    ASSERT_EQ(next.status, 0) << next.errors;
    std::vector<std::string> kept = {".Px999994.dbf.tmp", "Px12345.dbf", "Px12345a.dbf", "Px1234567.dbf",
                                     "Px999990.dbf", "Px999991.dbf", "Px999992.dbf", "Px999995.dbf", "px999993.dbf"};
    std::sort(kept.begin(), kept.end());
    // Qt's runtime folder, which it makes there without a session, is no business of the test.
    std::vector<std::string> names = NamesIn(temporary);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return name.rfind("runtime-", 0) == 0; }),
                names.end());
    EXPECT_EQ(names, kept);
    EXPECT_EQ(ReadWholeFile(victim), "kept");
}
#endif

}  // namespace
