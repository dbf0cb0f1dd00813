// The pending queue shared with other processes: readers never see a request half filled,
// writers in several processes never write two requests into one record, and a pending queue
// that another program holds makes a submission fail without leaving anything behind.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <set>
#include <string>

#include "browser/SendRecord.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "submission/ResubmitForm.h"
#include "submission/ResubmitSession.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

// The base fax for both tests. It has no SEND_FILE, because the document's path is known only at
// run time; MakeSource adds it, and SubmitRequests replaces PRI_DEST for each request.
const CTestRecord kFax = {{"IDENT", "Acme"},      {"PRI_DEST", "5551234"}, {"USER_ID", "alice"},
                          {"SENDER_1", "Alice"},  {"SEND_TO_1", "Bob"},    {"SUBJECT", "Offer"},
                          {"PRIORITY", "R"},      {"SEND_TYPE", "FAX"},    {"STATUS", "3070"}};

// A request is complete when every field the writers fill for it is there.
bool IsComplete(const CQueueTable& table)
{
    for (const char* name : {"IDENT", "PRI_DEST", "SENDER_1", "SEND_TO_1", "SUBJECT", "PRIORITY",
                             "SEND_FILE"}) {
        // Starts empty, so a field that yields no text counts as missing. The limit of 255 leaves
        // the last byte free for the terminator.
        char text[256] = "";
        table.GetText(table.FindField(name), text, 255);
        if (!*text)
            return false;
    }
    SYSTEMTIME time;
    return table.GetDate(table.FindField("SUB_DATE/TIME"), time) != FALSE;
}

// Writes count requests from the source, alternating the copy writer and the form writer; each
// request's PRI_DEST is tag + its number.
int SubmitRequests(const std::string& sendLog, const std::string& document, const std::string& tag,
                   int count)
{
    CScriptedPrompt prompt;
    for (int i = 0; i < count; ++i) {
        const std::string number = tag + std::to_string(i);
        CSendRecord source(nullptr, sendLog.c_str(), 0);
        BOOL submitted;
        if (i % 2 == 0) {
            source.SetFieldText("PRI_DEST", number.c_str(), FALSE);
            source.Lock();
            submitted = prompt.Show(source.Submit(prompt));
            source.Unlock();
        } else {
            CResubmitForm form;
            form.outgoing = &source;
            form.number = number;
            form.from1 = "Alice";
            form.to1 = "Bob";
            form.subject = "Offer";
            form.attachments = {document};
            form.attachmentsChanged = TRUE;
            submitted = prompt.Show(form.SubmitFromForm(prompt));
        }
        if (!submitted)
            return 1;
    }
    return 0;
}

}  // namespace

// Scans pending.dbf until the stop file appears (and once more after it); exits 1 when a live
// record is incomplete, 2 when it never saw a record.
ORVANE_CHILD(ScanPending)
{
    const std::string pending = args.at(0);
    const std::string stop = args.at(1);
    int seen = 0;
    for (;;) {
        // Must be read before the scan, not after it. If the stop file appears during a pass, last
        // is still false and one more full pass runs, so the requests written just before the stop
        // are checked too.
        const bool last = PathExists(stop);
        CQueueTable reader(pending.c_str(), Platform::ACCESS_READ,
                           Platform::SHARE_READ | Platform::SHARE_WRITE);
        // A failed open only skips this pass. If no pass ever opens the table, seen stays 0 and
        // the exit code is 2.
        if (reader.Open()) {
            for (BOOL more = reader.First(); more; more = reader.Next()) {
                if (!IsComplete(reader)) {
                    fprintf(stderr, "record %ld is live but incomplete\n", reader.GetCurrentRecord());
                    return 1;
                }
                // Counts sightings, not distinct records: one request met in ten passes adds ten.
                // Only zero or not zero matters.
                ++seen;
            }
        }
        if (last)
            break;
    }
    return seen > 0 ? 0 : 2;
}

// args: the two pipe ends, pending table, "range" or "whole". Holds pending.dbf as another
// program does until it is let go: "range" takes the table's lock through the table engine (as
// another copy of this program or the fax server does), "whole" a lock over the whole file
// (lockf's, which reaches the sharing records of this program's files as well).
ORVANE_CHILD(HoldPending)
{
    const std::string& table = args.at(2);
    if (args.at(3) == "range") {
        CQueueTable pending(table.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ | Platform::SHARE_WRITE);
        return CChildHandshake::ReportAndWait(args, pending.Open() && pending.Lock());
    }
#ifdef _WIN32
    return CChildHandshake::ReportAndWait(args, false);
#else
    const int fd = open(table.c_str(), O_RDWR);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0;
    const int status = CChildHandshake::ReportAndWait(args, locked);
    if (fd >= 0)
        close(fd);
    return status;
#endif
}

ORVANE_CHILD(SubmitRequests)
{
    return SubmitRequests(args.at(0), args.at(1), args.at(2), std::stoi(args.at(3)));
}

class PendingConcurrencyTest : public SubmissionTest {
protected:
    // Writes a send log with a single fax, at index 0, where SubmitRequests looks for it.
    std::string MakeSource(const std::string& name, const std::string& document)
    {
        CTestRecord fax = kFax;
        fax["SEND_FILE"] = document;
        const std::string path = share + "/" + name;
        EXPECT_TRUE(WriteSendTable(path, {fax}));
        return path;
    }
};

TEST_F(PendingConcurrencyTest, ReaderNeverSeesAHalfFilledRequest)
{
    MakePending();
    const std::string document = Doc("LETTER.TIF", std::string(20000, 'x'));
    const std::string source = MakeSource("sendlog.dbf", document);
    const std::string stop = temp.File("stop");
    const pid_t reader = SpawnChild("ScanPending", {pending, stop});
    ASSERT_GT(reader, 0);
    // The result is only stored here and checked after the stop file is written. The reader loops
    // until that file exists, so leaving the test earlier would keep the child running.
    const int submitted = SubmitRequests(source, document, "N", 30);
    WriteWholeFile(stop, "");
    EXPECT_EQ(WaitChild(reader), 0);
    EXPECT_EQ(submitted, 0);
    EXPECT_EQ(LiveRecords(pending).size(), 30u);
}

TEST_F(PendingConcurrencyTest, WritersInTwoProcessesKeepEveryRequest)
{
    MakePending();
    const std::string document = Doc("LETTER.TIF", "letter");
    const std::string first = MakeSource("sendlog1.dbf", document);
    const std::string second = MakeSource("sendlog2.dbf", document);
    const int count = 20;
    // Each writer has its own send log, so the two compete for the pending table and not for a
    // source. The tags A and B keep their numbers apart.
    const pid_t a = SpawnChild("SubmitRequests", {first, document, "A", std::to_string(count)});
    const pid_t b = SpawnChild("SubmitRequests", {second, document, "B", std::to_string(count)});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(WaitChild(a), 0);
    EXPECT_EQ(WaitChild(b), 0);

    // A request overwritten by the other process would be missing from this set.
    std::set<std::string> numbers;
    for (const CTestRecord& record : LiveRecords(pending))
        numbers.insert(record.at("PRI_DEST"));
    std::set<std::string> expected;
    for (int i = 0; i < count; ++i) {
        expected.insert("A" + std::to_string(i));
        expected.insert("B" + std::to_string(i));
    }
    EXPECT_EQ(numbers, expected);
    // The set hides duplicates: if A3 were written twice, it would still hold 40 numbers while the
    // table held 41 records. The record count catches that.
    EXPECT_EQ(LiveRecords(pending).size(), expected.size());
}

// Pending.dbf held by another program, by a range lock and by a lock over the whole file: Copy
// & Send and Resubmit of one fax and of several fail with the message that says so, leave no
// copy or key file in Attach and write nothing; once the other program lets go, the same Send
// Now writes each request once.
TEST_F(PendingConcurrencyTest, PendingHeldByAnotherProgram)
{
    RecordOwnModule(&GetOrvaneModule());
    const std::string inUse = "The pending queue is in use by another program. Please try again.";
    for (const char* hold : {"range", "whole"}) {
#ifdef _WIN32
        if (std::string(hold) == "whole")
            continue;  // a lock over the whole file is a byte-range lock there, as "range" is
#endif
        for (const BOOL resubmit : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(hold) + (resubmit ? " lock, Resubmit" : " lock, Copy & Send"));
            MakePending();
            for (const std::string& name : AttachFiles())  // the requests of the last round
                remove((attach + "/" + name).c_str());
            const std::string a = Doc("a.tif", "first"), b = Doc("b.tif", "second");
            const std::string list = Doc("job.fls", a + "\r\n" + b + "\r\n");
            std::vector<CTestRecord> faxes(3, kFax);
            for (size_t i = 0; i < faxes.size(); ++i) {
                faxes[i]["SEND_FILE"] = list;
                faxes[i]["KEY_FILE"] = Doc("key" + std::to_string(i) + ".txt", "old message");
            }
            ASSERT_TRUE(WriteSendTable(sendLog, faxes));

            // One fax: two copies and their list (Copy & Send), the key file of the message.
            auto one = std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 0);
            CResubmitForm form;
            form.outgoing = one.get();
            form.resubmitMode = resubmit;
            form.attachmentsChanged = !resubmit;
            form.sourceFile = list;
            form.attachments = {a, b};
            form.number = "5559876";
            form.message = "new message";
            // Several faxes: each through its own Submit, the user stopping at the question.
            CResubmitSession several;
            several.SetResubmitMode(resubmit);
            several.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 1));
            several.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 2));
            prompt.Show(several.Open());

            CChildHandshake holder;
            ASSERT_TRUE(holder.Start("HoldPending", {pending, hold}));
            prompt.messages.clear();
            EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
            EXPECT_EQ(prompt.messages, std::vector<std::string>{inUse});
            EXPECT_TRUE(AttachFiles().empty());
            prompt.messages.clear();
            prompt.answers = {false};
            EXPECT_FALSE(prompt.Show(several.SendNow(prompt)));
            EXPECT_EQ(prompt.messages,
                      (std::vector<std::string>{
                          inUse, resubmit ? "Unable to resubmit record with subject - Offer\n"
                                            "Do you wish to continue resubmitting?"
                                          : "Unable to send record with subject - Offer\n"
                                            "Do you wish to continue sending?"}));
            EXPECT_TRUE(AttachFiles().empty());
            EXPECT_EQ(holder.Finish(), 0);
            EXPECT_TRUE(LiveRecords(pending).empty());
            EXPECT_EQ(LiveRecords(sendLog).size(), 3u);

            prompt.messages.clear();
            EXPECT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
            form.outgoing = nullptr;
            one.reset();  // the dialog closes, releasing its fax
            EXPECT_TRUE(prompt.Show(several.SendNow(prompt)));
            several.Release();
            EXPECT_TRUE(prompt.messages.empty());
            EXPECT_EQ(LiveRecords(pending).size(), 3u);
            EXPECT_EQ(LiveRecords(sendLog).size(), resubmit ? 0u : 3u);
        }
    }
}
