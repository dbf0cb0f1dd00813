// faxsim: which requests it sends and in which order, what it writes into the send log and the
// receive log, and what it leaves in the queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "statustext/Pyrite.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/DbfWriter.h"
#include "tools/DemoTime.h"
#include "tools/FaxSimulator.h"
#include "tools/QueueLayout.h"
#include "tools/StatusCodes.h"
#include "tools/TiffPage.h"

namespace {

// The 16-byte buffer holds the longest result asked for here, the eight digits of a date and the
// terminating zero; snprintf cuts anything longer instead of writing past the end.
std::string Digits(const char* format, unsigned a, unsigned b, unsigned c)
{
    char text[16];
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A ...DATE and ...TIME pair for the local time seconds from now.
void PutTime(CQueueValues& values, const char* prefix, long seconds)
{
    // The clock is read anew on each call, so the SUB and DEF pairs of one request may be based on
    // slightly different moments. The tests keep their times at least half a minute apart where
    // the order matters.
    SYSTEMTIME now{};
    Platform::GetLocalTime(now);
    // Date and time are both taken from this one shifted value, so they agree when the shift
    // crosses midnight: at 00:00:30, a shift of -60 gives 23:59:30 together with the day before.
    const SYSTEMTIME time = CDemoTime::AddSeconds(now, seconds);
    values[std::string(prefix) + "_DATE"] =
        Digits("%04u%02u%02u", time.wYear, time.wMonth, time.wDay);
    values[std::string(prefix) + "_TIME"] =
        Digits("%02u%02u%02u", time.wHour, time.wMinute, time.wSecond);
}

// Each test gets a fresh share folder in a temporary directory. The usual course is to build
// requests with Request, write them with WritePending, run the simulator once and read the tables
// back.
class FaxSimTest : public testing::Test {
protected:
    FaxSimTest() : share(temp.File("share")) { mkdir(share.c_str(), 0755); }

    // A request named by its SUBJECT, submitted ago seconds before now.
    CQueueValues Request(const std::string& subject, const char* priority, long ago) const
    {
        // N_PAGES says 2 although WritePending builds the document from a single letter page. The
        // first test expects this 2 in the log and as the number of pages in the image.
        CQueueValues values = {{"SUBJECT", subject},
                               {"PRIORITY", priority},
                               {"PRI_DEST", "+44 20 7946 0181"},
                               {"SEND_TO_1", "Mr. R. Brown"},
                               {"SENDER_1", "Jane Smith"},
                               {"SEND_FILE", document},
                               {"N_PAGES", "2"},
                               {"DEFERRED", "F"}};
        // The sign is turned round, so a positive ago lies in the past: 60 is a minute ago, while
        // -600 stamps the request ten minutes ahead of this machine's clock.
        PutTime(values, "SUB", -ago);
        return values;
    }

    // Writes the queue and also the document that the requests name in SEND_FILE, so it must run
    // before the simulator. The deleted list needs an entry for each record, as it is indexed
    // without a check. The function returns void because the ASSERT macros return from the
    // function they stand in.
    void WritePending(const std::vector<CQueueValues>& records, const std::vector<bool>& deleted)
    {
        ASSERT_TRUE(CTiffPage::WriteDocument(document.c_str(),
                                             {CTiffPage::MakeLetter(FALSE, "H", "DOCUMENT", {})}));
        const CQueueLayout layout(CQueueLayout::Kind::Send);
        CDbfWriter writer;
        layout.AddFields(writer);
        ASSERT_TRUE(writer.Create((share + "/pending.dbf").c_str()));
        // Records go into the table in the order given. The tests on sending order list the
        // requests in a different order from the one they expect in the log, so that plain table
        // order would not pass.
        for (size_t i = 0; i < records.size(); ++i)
            ASSERT_TRUE(writer.AddRecord(layout.OrderValues(records[i]), deleted[i]));
        ASSERT_TRUE(writer.Close());
    }

    CToolRun RunFaxsim(const std::vector<std::string>& extra) const
    {
        // No waiting between steps, a limit of 30 seconds and a fixed seed, so that the drawn
        // results repeat from run to run. The page count test relies on what seed 3 draws; a
        // different seed may give its call no image.
        std::vector<std::string> args = {share, "--pace", "0", "--seconds", "30", "--seed", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool("faxsim", args);
    }

    // Keeps the order of the records, which is how the tests check the order in which requests
    // reached the send log.
    static std::vector<std::string> Subjects(const std::vector<CLiveRecord>& records)
    {
        std::vector<std::string> subjects;
        for (const CLiveRecord& record : records)
            subjects.push_back(record.at("SUBJECT"));
        return subjects;
    }

    // Members are initialised in the order they are declared, and both share and document take
    // their paths from temp, so temp has to stay first.
    CTempDirectory temp;
    const std::string share;
    const std::string document = temp.File("letter.tif");
};

}  // namespace

// The four due requests differ in priority and age: the immediate one is only 60 seconds old and
// the urgent one 120, yet both go ahead of the routine one of 7000 seconds. Among the routine ones
// the older goes first, 7000 before 5400.
TEST_F(FaxSimTest, SendsTheDueRequestsMostUrgentFirstAndLeavesTheOthers)
{
    // Submitted 7200 seconds ago, it is older than the routine request that should be sent. If its
    // deferral were ignored, it would take one of the four operations and show up in the log.
    CQueueValues deferredLater = Request("deferred to tomorrow", "R", 7200);
    deferredLater["DEFERRED"] = "T";
    PutTime(deferredLater, "DEF", 86400);
    CQueueValues deferredDue = Request("deferred an hour ago", "R", 5400);
    deferredDue["DEFERRED"] = "T";
    PutTime(deferredDue, "DEF", -3600);
    // A request that already has a STATUS is not sent again and stays in the queue. At 9000
    // seconds it is the oldest live record, so picking it by mistake would change the log.
    CQueueValues finished = Request("already failed", "R", 9000);
    finished["STATUS"] = "3070";
    WritePending({Request("routine, oldest", "R", 7000), deferredLater, Request("immediate", "I", 60),
                  Request("deleted", "R", 9999), deferredDue, finished, Request("urgent", "U", 120)},
                 {false, false, false, true, false, false, false});

    // Four operations are just enough for the four due requests, and a receive chance of 0 keeps
    // any of them from being spent on an incoming fax.
    const CToolRun run = RunFaxsim({"--operations", "4", "--receive", "0"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("failures after all retries 0"), std::string::npos) << run.output;

    // Only which requests remain matters here, not their order, so the subjects are compared as a
    // set.
    std::set<std::string> left;
    for (const std::string& subject : Subjects(ReadLiveRecords(share + "/pending.dbf")))
        left.insert(subject);
    EXPECT_EQ(left, (std::set<std::string>{"deferred to tomorrow", "already failed"}));

    // The send log is made by the server when it has none.
    const std::vector<CLiveRecord> log = ReadLiveRecords(share + "/sendlog.dbf");
    EXPECT_EQ(Subjects(log), (std::vector<std::string>{"immediate", "urgent", "routine, oldest",
                                                       "deferred an hour ago"}));
    for (const CLiveRecord& record : log) {
        SCOPED_TRACE(record.at("SUBJECT"));
        const unsigned status = unsigned(std::stoul(record.at("STATUS")));
        // The outcome of a call is drawn, so the test does not demand success. It accepts 0 or any
        // status outside class 3, and checks the pages sent and the speed only for a status of 0.
        EXPECT_TRUE(status == 0 || statusClass(status) != 3) << status;
        EXPECT_FALSE(record.at("ACC_DATE/TIME").empty());
        EXPECT_FALSE(record.at("TRY_1_DATE/TIME").empty());
        EXPECT_FALSE(record.at("COMP_DATE/TIME").empty());
        EXPECT_FALSE(record.at("SUB_DATE/TIME").empty());
        EXPECT_GE(std::stoi(record.at("N_TRIES")), 1);
        EXPECT_LE(std::stoi(record.at("N_TRIES")), 3);
        EXPECT_EQ(record.at("N_PAGES"), "2");
        EXPECT_EQ(record.at("PRI_DEST"), "+44 20 7946 0181");
        EXPECT_EQ(record.at("SEND_TO_1"), "Mr. R. Brown");
        EXPECT_EQ(record.at("SEND_FILE"), document);
        EXPECT_EQ(record.at("TX_SERVER"), "FAXSRV01");
        if (status == 0) {
            EXPECT_EQ(record.at("PAGES_SENT"), "2");
            EXPECT_NE(record.at("SPEED"), "0");
        }
        std::vector<CTiffImage> image;
        // The image name may be empty; where there is one, the file must be a readable TIFF with
        // as many pages as N_PAGES says.
        if (!record.at("CIU_FILE").empty()) {
            ASSERT_TRUE(ReadTiff(ReadWholeFile(record.at("CIU_FILE")), image));
            EXPECT_EQ(image.size(), 2u);
        }
    }
}

// A cancelled request is not dialled: it leaves the queue for the send log with the status of a
// fax the operator stopped, first of all and deferred or not.
TEST_F(FaxSimTest, CancelledRequestsLeaveTheQueueForTheSendLogUndialled)
{
    // Deferred by a whole day, so it would stay in the queue if the deferral were looked at before
    // the cancellation.
    CQueueValues cancelledDeferred = Request("cancelled while deferred", "0", 600);
    cancelledDeferred["DEFERRED"] = "T";
    PutTime(cancelledDeferred, "DEF", 86400);
    // The routine request is the oldest and the first in the table, but comes last in the log. Of
    // the two cancelled ones, the one submitted 600 seconds ago precedes the one of 60 seconds,
    // although it stands behind it in the table.
    WritePending({Request("routine", "R", 9000), Request("cancelled", "0", 60), cancelledDeferred},
                 {false, false, false});

    // Taking a cancelled request off the queue counts as an operation, so two cancelled and one
    // routine request need three.
    const CToolRun run = RunFaxsim({"--operations", "3", "--receive", "0"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    // The comma belongs to the text looked for: without it, a count such as 20 would match as
    // well.
    EXPECT_NE(run.output.find("cancelled 2,"), std::string::npos) << run.output;
    EXPECT_TRUE(ReadLiveRecords(share + "/pending.dbf").empty());
    const std::vector<CLiveRecord> log = ReadLiveRecords(share + "/sendlog.dbf");
    // This has to be an ASSERT, because the lines below index the log by position: 0 and 1 are the
    // cancelled requests, 2 is the routine one.
    ASSERT_EQ(Subjects(log), (std::vector<std::string>{"cancelled while deferred", "cancelled", "routine"}));
    char text[64];
    EXPECT_STREQ(statusShortString(CStatusCodes::kCancelledByOperator, text, sizeof text), "cancelled");
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(log[i].at("SUBJECT"));
        EXPECT_EQ(log[i].at("STATUS"), std::to_string(CStatusCodes::kCancelledByOperator));
        EXPECT_FALSE(log[i].at("COMP_DATE/TIME").empty());
        // No try, no image and no dialled number together show that no call was made, while
        // COMP_DATE/TIME above is still filled in.
        EXPECT_EQ(log[i].at("TRY_1_DATE/TIME"), "");
        EXPECT_EQ(log[i].at("CIU_FILE"), "");
        EXPECT_EQ(log[i].at("ACT_DEST"), "");
        EXPECT_EQ(log[i].at("SEND_FILE"), document);
    }
    // The counterpart to the empty fields above: the routine request in the same run does get a
    // first try.
    EXPECT_NE(log[2].at("TRY_1_DATE/TIME"), "");
}

// The dates of a logged fax are in the order they happened, even for a request submitted a
// moment ago (the drawn call is longer) or stamped ahead by a workstation whose clock is fast.
TEST_F(FaxSimTest, AFirstTryIsNeverBeforeItsSubmission)
{
    // The three cases are a submission at this very moment, one ten minutes ahead of the clock and
    // one well in the past. For the second, the first try has to be logged later than the real
    // time, or it would precede its own submission.
    WritePending({Request("just now", "R", 0), Request("clock ahead", "R", -600), Request("an hour ago", "R", 3600)},
                 {false, false, false});
    const CToolRun run = RunFaxsim({"--operations", "3", "--receive", "0"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;

    // The log is read through the table class here, not through ReadLiveRecords, because GetDate
    // gives SYSTEMTIME values that CDemoTime can compare.
    CQueueTable log((share + "/sendlog.dbf").c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    ASSERT_TRUE(log.Open());
    int logged = 0;
    for (BOOL more = log.First(); more; more = log.Next(), ++logged) {
        SYSTEMTIME submitted{}, accepted{}, firstTry{}, completed{};
        ASSERT_TRUE(log.GetDate(log.FindField("SUB_DATE/TIME"), submitted));
        ASSERT_TRUE(log.GetDate(log.FindField("ACC_DATE/TIME"), accepted));
        ASSERT_TRUE(log.GetDate(log.FindField("TRY_1_DATE/TIME"), firstTry));
        ASSERT_TRUE(log.GetDate(log.FindField("COMP_DATE/TIME"), completed));
        EXPECT_FALSE(CDemoTime::Earlier(firstTry, submitted)) << "record " << log.GetCurrentRecord();
        EXPECT_FALSE(CDemoTime::Earlier(firstTry, accepted)) << "record " << log.GetCurrentRecord();
        EXPECT_FALSE(CDemoTime::Earlier(completed, firstTry)) << "record " << log.GetCurrentRecord();
    }
    // Without this count, an empty log would pass, since the loop would have checked nothing.
    EXPECT_EQ(logged, 3);
}

// Started in the share's parent on a relative share, the images are still named by full paths,
// which every other program can open wherever it runs.
TEST_F(FaxSimTest, ImagesAreNamedByFullPathsWhereverTheSimulatorStarted)
{
    WritePending({Request("relative", "R", 60), Request("second", "R", 30)}, {false, false});
    std::string output, errors;
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    // The shell takes the two arguments after the script as $0 and $1, so the paths need no
    // quoting inside the script text. With exec, faxsim replaces the shell, and the status checked
    // is its own.
    ASSERT_EQ(RunProgram({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" share --pace 0 --seed 3 --operations 2 --receive 0",
                          temp.Path(), std::string(ORVANE_BIN_DIR) + "/faxsim"},
                         &environment, &output, &errors),
              0)
        << output << errors;
    std::string images;
    // Asked for after the run, when the simulator has made the Images folder. The expected prefix
    // is thus the resolved path, not the spelling that temp uses.
    ASSERT_TRUE(Platform::GetResolvedPath((share + "/Images").c_str(), images));
    int named = 0;
    for (const CLiveRecord& record : ReadLiveRecords(share + "/sendlog.dbf")) {
        const std::string& image = record.at("CIU_FILE");
        if (image.empty())
            continue;
        ++named;
        // rfind with position 0 tests for a prefix: it can match only at the very start and gives
        // 0 if it does.
        EXPECT_EQ(image.rfind(images + "/FX", 0), 0u) << image;
        std::vector<CTiffImage> pages;
        EXPECT_TRUE(ReadTiff(ReadWholeFile(image), pages)) << image;
    }
    // A fax without an image is skipped above, so at least one must have had a name for the test
    // to mean anything.
    EXPECT_GT(named, 0);
}

// On a share that the workstations reach as a network name, the images are named by it.
TEST_F(FaxSimTest, ImagesOnANetworkShareAreNamedByItsNetworkName)
{
    WritePending({Request("networked", "R", 60)}, {false});
    std::string mount;
    ASSERT_TRUE(Platform::GetResolvedPath(share.c_str(), mount));
    // One line in the format of Linux's mountinfo: the mount point is the resolved share, and
    // after the lone dash come the file system type and the source, //FAXSRV/FAX. The share is
    // therefore the root of the mount, and Images follows directly after the network name.
    WriteWholeFile(temp.File("mountinfo"), "40 22 0:44 / " + mount + " rw,relatime shared:20 - cifs //FAXSRV/FAX rw,vers=3.0\n");
    // The mount table is replaced within this process only, which is why the simulator is run here
    // as an object and not as the faxsim program.
    Platform::SetMountTableFile(temp.File("mountinfo").c_str());
    CFaxSimulator::CSettings settings;
    settings.seed = 3;
    settings.operations = 1;
    settings.pace = 0;
    settings.receiveChance = 0;
    CFaxSimulator simulator(share, settings);
    std::string error;
    ASSERT_TRUE(simulator.Open(error)) << error;
    simulator.Run();
    // Takes the made-up table away again before the results are read and before other tests in
    // this process look up paths.
    Platform::SetMountTableFile(nullptr);

    const std::vector<CLiveRecord> log = ReadLiveRecords(share + "/sendlog.dbf");
    ASSERT_EQ(log.size(), 1u);
    // With the escapes resolved, the prefix is \\FAXSRV\FAX\Images\FX: the slashes of the mount
    // source have become backslashes.
    EXPECT_EQ(log[0].at("CIU_FILE").rfind("\\\\FAXSRV\\FAX\\Images\\FX", 0), 0u) << log[0].at("CIU_FILE");
}

TEST_F(FaxSimTest, ReceivesFaxesIntoTheReceiveLogItMakes)
{
    // The queue is empty but has to exist, since faxsim stops with status 2 on a share without
    // pending.dbf. With nothing to send and a receive chance of 100, all three operations are
    // incoming faxes.
    WritePending({}, {});
    const CToolRun run = RunFaxsim({"--operations", "3", "--receive", "100"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("received 3"), std::string::npos) << run.output;
    const std::vector<CLiveRecord> received = ReadLiveRecords(share + "/recvlog.dbf");
    ASSERT_EQ(received.size(), 3u);
    for (const CLiveRecord& record : received) {
        const std::string& file = record.at("RECV_FILE");
        // Named relative to the receive log's directory.
        ASSERT_EQ(file.rfind("Received/RX", 0), 0u) << file;
        std::vector<CTiffImage> pages;
        ASSERT_TRUE(ReadTiff(ReadWholeFile(share + "/" + file), pages));
        // The log's page count is checked against the pages really found in the file.
        EXPECT_EQ(std::to_string(pages.size()), record.at("PAGES"));
        EXPECT_EQ(record.at("VIEWED"), "F");
        EXPECT_FALSE(record.at("RECV_DATE/TIME").empty());
        EXPECT_FALSE(record.at("RECV_CSID").empty());
    }
}

// On the demo share: every due request leaves the queue for the send log, the cancelled ones as
// cancelled; those deferred beyond now stay.
TEST_F(FaxSimTest, WorksTheDemoShare)
{
    const std::string demo = temp.File("demo");
    ASSERT_EQ(RunTool("orvane-demo", {demo, "--queries", temp.File("queries")}).status, 0);
    SYSTEMTIME now{};
    Platform::GetLocalTime(now);
    char today[32];
    // Fourteen digits from year down to second, all of fixed width, so that comparing the strings
    // compares the times: "20300105090000" sorts before "20300105100000".
    snprintf(today, sizeof today, "%04u%02u%02u%02u%02u%02u", unsigned(now.wYear),
             unsigned(now.wMonth), unsigned(now.wDay), unsigned(now.wHour), unsigned(now.wMinute),
             unsigned(now.wSecond));

    // DEF_DATE/TIME as digits to compare with now, from the raw fields.
    CQueueTable pending((demo + "/pending.dbf").c_str(), Platform::ACCESS_READ,
                        Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(pending.Open());
    // A multiset, because two requests may share both subject and deferral time, and each of them
    // has to be accounted for.
    std::multiset<std::string> staying;
    int due = 0;
    int cancelled = 0;
    const int deferredTo = pending.FindField("DEF_DATE/TIME");
    for (BOOL more = pending.First(); more; more = pending.Next()) {
        const DbfFieldInfo* field = pending.GetFieldInfo(deferredTo);
        // The raw field is not a terminated string, so the length of 14 is given explicitly.
        const std::string until(
            reinterpret_cast<const char*>(pending.GetRecordBuffer()) + field->offset, 14);
        char subject[64] = "";
        pending.GetText(pending.FindField("SUBJECT"), subject, 63);
        char priority[4] = "";
        pending.GetText(pending.FindField("PRIORITY"), priority, 3);
        const bool deferred = pending.GetLogical(pending.FindField("DEFERRED"));
        if (std::string(priority) == "0")
            ++cancelled;
        // A cancelled request counts as due even when it is deferred, because it leaves the queue
        // at once. It is therefore counted in both cancelled and due.
        if (std::string(priority) != "0" && deferred && until > today)
            staying.insert(subject + std::string("|") + until);
        else
            ++due;
    }
    pending.Close();
    // The demo share brings a send log with it. Its size before the run marks where the new
    // records begin.
    const size_t logged = ReadLiveRecords(demo + "/sendlog.dbf").size();

    // The number of operations equals the number of due requests, so the run can empty the queue
    // of them exactly, with none spent on receiving.
    const CToolRun run = RunTool("faxsim", {demo, "--operations", std::to_string(due), "--pace",
                                            "0", "--receive", "0", "--seconds", "30"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    std::multiset<std::string> left;
    for (const CLiveRecord& record : ReadLiveRecords(demo + "/pending.dbf")) {
        CQueueTable table((demo + "/pending.dbf").c_str(), Platform::ACCESS_READ,
                          Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(table.Open());
        // ReadLiveRecords supplies the record number under "#", which leads back to the same
        // record here, so that its deferral time can be read from the raw bytes in the same form
        // as before the run.
        ASSERT_TRUE(table.GoTo(std::stol(record.at("#"))));
        const DbfFieldInfo* field = table.GetFieldInfo(table.FindField("DEF_DATE/TIME"));
        left.insert(
            record.at("SUBJECT") + "|" +
            std::string(reinterpret_cast<const char*>(table.GetRecordBuffer()) + field->offset,
                        14));
    }
    EXPECT_EQ(left, staying);
    const std::vector<CLiveRecord> log = ReadLiveRecords(demo + "/sendlog.dbf");
    ASSERT_EQ(log.size(), logged + size_t(due));
    // Makes sure that the demo share has cancelled requests at all; otherwise the comparison below
    // could hold with 0 on both sides.
    EXPECT_GT(cancelled, 0);
    // Counting starts behind the records that were there before, so cancelled faxes already in the
    // demo's log do not add to the number.
    EXPECT_EQ(std::count_if(log.begin() + long(logged), log.end(),
                            [](const CLiveRecord& record) {
                                return record.at("STATUS") == std::to_string(CStatusCodes::kCancelledByOperator);
                            }),
              cancelled);
}

TEST_F(FaxSimTest, UsageErrorsAndAShareWithoutAQueue)
{
    // In turn: no share, an option without its value, a pace that is not a number, a chance above
    // 100, an unknown option and a second share. All give status 1, apart from the 2 for a share
    // that cannot be worked.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {share, "--operations"},
                                                 {share, "--pace", "fast"},
                                                 {share, "--receive", "101"},
                                                 {share, "--loud"},
                                                 {share, share}}) {
        EXPECT_EQ(RunTool("faxsim", args).status, 1);
    }
    // WritePending was not called, so the share folder exists but holds no queue. The check for
    // sendlog.dbf shows that the simulator does not make a log before it has found the queue.
    const CToolRun run = RunTool("faxsim", {share});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("pending.dbf"), std::string::npos) << run.errors;
    EXPECT_FALSE(PathExists(share + "/sendlog.dbf"));
}

// A send list with more documents than the send log's N_PAGES can count: the fax has as many
// pages as the field holds, in its log record and in its image.
TEST_F(FaxSimTest, PageCountsStopAtWhatTheLogsPageFieldHolds)
{
    const std::string list = temp.File("many.fls");
    std::string lines;
    // The list names the same document 150 times, more than the 99 that two digits can hold.
    // WritePending creates the document itself further down.
    for (int i = 0; i < 150; ++i)
        lines += document + "\r\n";
    WriteWholeFile(list, lines);
    CQueueValues request = Request("a long list", "R", 60);
    request["SEND_FILE"] = list;
    // Left blank so that the request gives no page count of its own.
    request["N_PAGES"] = "";
    WritePending({request}, {false});
    // A send log whose N_PAGES holds two digits.
    CDbfWriter log;
    // This log has only four of the fields, so the run also depends on the simulator coping with a
    // log that lacks the others.
    log.AddField("SUBJECT", 'C', 60);
    log.AddField("STATUS", 'C', 6);
    log.AddField("N_PAGES", 'N', 2);
    log.AddField("CIU_FILE", 'C', 200);
    ASSERT_TRUE(log.Create((share + "/sendlog.dbf").c_str()));
    ASSERT_TRUE(log.Close());

    const CToolRun run = RunFaxsim({"--operations", "1", "--receive", "0"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const std::vector<CLiveRecord> logged = ReadLiveRecords(share + "/sendlog.dbf");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].at("N_PAGES"), "99");
    // The seed draws a call that went out, so the fax has its image.
    ASSERT_FALSE(logged[0].at("CIU_FILE").empty()) << logged[0].at("STATUS");
    std::vector<CTiffImage> image;
    ASSERT_TRUE(ReadTiff(ReadWholeFile(logged[0].at("CIU_FILE")), image));
    EXPECT_EQ(image.size(), 99u);
    // The tag holds two 16-bit numbers, the page counted from 0 and the total, here with the first
    // in the upper half: page 98 of 99.
    EXPECT_EQ(image.back().tags.at(297), 98u << 16 | 99u);  // PageNumber: the last of 99
}

// A fax that cannot be built (here: its image has nowhere to go) is a failed conversion, logged
// and taken off the queue, so the next run does not stop at it again.
TEST_F(FaxSimTest, AFaxThatCannotBeBuiltIsAFailedSendThatLeavesTheQueue)
{
    WritePending({Request("first", "R", 300), Request("second", "R", 200), Request("third", "U", 100)},
                 {false, false, false});
    // With a plain file of that name in the way, the folder cannot be made, and no image can be
    // written for any of the three requests.
    WriteWholeFile(share + "/Images", "a file where the image folder should be");

    // Three operations for three requests: if a failed one stayed in the queue and were taken
    // again, another would be left over and the checks below would fail.
    const CToolRun run = RunFaxsim({"--operations", "3", "--receive", "0"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("sent 0, failed 3"), std::string::npos) << run.output;
    EXPECT_TRUE(ReadLiveRecords(share + "/pending.dbf").empty());
    const std::vector<CLiveRecord> logged = ReadLiveRecords(share + "/sendlog.dbf");
    ASSERT_EQ(logged.size(), 3u);
    for (const CLiveRecord& record : logged) {
        SCOPED_TRACE(record.at("SUBJECT"));
        EXPECT_TRUE(CStatusCodes::IsConversionFailure(std::stoi(record.at("STATUS")))) << record.at("STATUS");
        EXPECT_EQ(record.at("CIU_FILE"), "");
    }
}

// --seconds ends a run whose dialling would take an hour. The run is guarded by timeout, so a
// simulator that waits out its pace fails the test instead of holding it up.
TEST_F(FaxSimTest, SecondsBoundALongPace)
{
    WritePending({Request("slow line", "R", 60)}, {false});
    // Calls the program directly because RunFaxsim sets a pace of 0. The pace is in milliseconds,
    // so 3600000 is one hour, against a limit of one second. If timeout has to step in after 120
    // seconds, it returns a status other than 0 and the ASSERT fails.
    std::vector<std::string> argv = {"timeout", "120", std::string(ORVANE_BIN_DIR) + "/faxsim", share,
                                     "--pace", "3600000", "--seconds", "1", "--operations", "5", "--receive", "0"};
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    std::string output, errors;
    ASSERT_EQ(RunProgram(argv, &environment, &output, &errors), 0) << output << errors;
    // The request that was being dialled when the time ran out still has its result.
    EXPECT_TRUE(ReadLiveRecords(share + "/pending.dbf").empty());
    EXPECT_EQ(ReadLiveRecords(share + "/sendlog.dbf").size(), 1u);
}
