// The resubmit and copy-and-send dialog's work without its widgets: opening on one or several
// faxes, Send Now for one fax and the per-fax loop for several, and what a retry after a
// failure sends.
#include <unistd.h>

#include <memory>
#include <string>

#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "submission/ResubmitSession.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

// The live records of a table as python3-dbfread reads them: one line per record, the named
// fields separated by "|".
std::string DbfreadRecords(const std::string& table, const std::string& fields)
{
    // Output comes back whole, one line per record with "\n" after each, so the expected strings
    // in the tests end in "\n" as well.
    std::string output;
    // The table path and the comma-separated field list arrive as sys.argv[1] and sys.argv[2].
    // str() gives a number as its digits and a logical field as True or False, so NOTIFY "T" is
    // compared as "True". Bytes that cannot be decoded are replaced instead of ending the script
    // with an exception.
    const int status = RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, dbfread\n"
         "for r in dbfread.DBF(sys.argv[1], char_decode_errors='replace'):\n"
         "    print('|'.join(str(r[f]) for f in sys.argv[2].split(',')))\n",
         table, fields},
        &output);
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and so cannot
    // stand in a function that returns a string. After a failed run the caller still compares
    // whatever was printed.
    EXPECT_EQ(status, 0);
    return output;
}

// Takes both separators, since a stored file name may be written with backslashes: "a\b/c.txt"
// gives "c.txt". A name without a separator comes back unchanged.
std::string FileNameOf(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

class ResubmitSessionTest : public SubmissionTest {
protected:
    // Runs after the session member has been constructed, but before the body of the test.
    ResubmitSessionTest() { RecordOwnModule(&GetOrvaneModule()); }

    // Failed faxes in the send log, each with its own document; subjects "fax 1", "fax 2", ...
    void MakeFailedFaxes(int count)
    {
        // Row i - 1 holds "fax i", with the number 555000i and the document doc<i>.tif. The tests
        // find a fax's document by that name when they remove it to make one fax fail.
        std::vector<CTestRecord> records;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            // The stored priority is "R", so a request that shows "U" must have got it from the
            // form.
            records.push_back({{"SUBJECT", "fax " + n},
                               {"PRI_DEST", "555000" + n},
                               {"SEND_FILE", Doc("doc" + n + ".tif", "document " + n)},
                               {"PRIORITY", "R"},
                               {"STATUS", "3070"}});
        }
        // A failed ASSERT leaves just this helper, not the test that called it. It keeps records
        // from being added for a table that was not written.
        ASSERT_TRUE(WriteSendTable(sendLog, records));
        // Record indexes count from 0 while the subjects count from 1: index 0 is "fax 1".
        for (int i = 0; i < count; ++i)
            session.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), i));
    }
    void AddOutgoingFax(const CTestRecord& values)
    {
        // The table gets exactly one row, which is why the record is opened at index 0.
        ASSERT_TRUE(WriteSendTable(sendLog, {values}));
        session.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 0));
    }

    // Owns the records handed to it. As a member of the derived class it is destroyed before the
    // fixture's prompt and temporary directory, so its records go while their tables' directory is
    // still managed by the fixture.
    CResubmitSession session;
};

TEST_F(ResubmitSessionTest, OneOutgoingFaxFillsTheForm)
{
    const std::string key = share + "/KEY0001.TXT";
    // Bytes 0x81 and 0xE1 are "ü" and "ß" in code page 437. The literal is split before "e"
    // because a hex escape takes in all hex digits that follow, and "\xE1e" would be read as one
    // value too large for a char.
    const std::string message = std::string(1500, 'x') + "\r\nGr\x81\xE1" "e";
    WriteWholeFile(key, message);
    const std::string document = Doc("letter.tif", "letter");
    AddOutgoingFax({{"COVER_FILE", "cover.cov"},
                    {"PRI_DEST", "5551234"},
                    {"SENDER_1", "Alice"},
                    {"SENDER_2", "Acme"},
                    {"SEND_TO_1", "Carol"},
                    {"SEND_TO_2", "Carol Ltd"},
                    {"SUBJECT", "Quote"},
                    {"SEND_TYPE", "FAX"},
                    {"SEND_FILE", document},
                    {"KEY_FILE", key},
                    {"PRIORITY", "I"}});
    // Show collects the messages that come with a result, so the check for an empty list at the
    // end of the test covers Open too.
    prompt.Show(session.Open());
    const CResubmitForm& form = session.GetForm();
    EXPECT_FALSE(session.IsSeveral());
    EXPECT_EQ(session.GetCaption(), "Send");
    EXPECT_EQ(form.coverPage, "cover.cov");
    EXPECT_EQ(form.number, "5551234");
    EXPECT_EQ(form.from1 + "/" + form.from2, "Alice/Acme");
    EXPECT_EQ(form.to1 + "/" + form.to2, "Carol/Carol Ltd");
    EXPECT_EQ(form.subject, "Quote");
    EXPECT_EQ(form.sendType, "FAX");
    EXPECT_EQ(form.sourceFile, document);
    // A document that is not a send list is itself the single attachment.
    EXPECT_EQ(form.attachments, std::vector<std::string>{document});
    EXPECT_EQ(form.priority, "Immediate");
    // Filling the attachments from the record does not count as a change by the user.
    EXPECT_FALSE(form.attachmentsChanged);
    // The whole message, past 999 characters, and as edit text in UTF-8.
    EXPECT_EQ(form.message, message);
    // The edit text differs from the stored message in two ways: CR LF has become "\n", and the
    // code page bytes have become UTF-8.
    EXPECT_EQ(session.GetMessageText(), std::string(1500, 'x') + "\nGrüße");
    EXPECT_TRUE(session.CanSend());
    // The document and cover page stay as they were, so the missing number alone turns CanSend to
    // FALSE.
    session.GetForm().number.clear();
    EXPECT_FALSE(session.CanSend());
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(ResubmitSessionTest, PriorityAndDocumentsOfTheFax)
{
    const std::string first = Doc("a.tif", "a");
    const std::string second = Doc("b.ps", "b");
    const std::string list = Doc("LIST.FLS", first + "\r\n" + second + "\r\n");
    // Each case gives the stored priority and SEND_FILE, then the priority shown and the
    // attachments expected. Letter case matters: "U" is Urgent, but "u" falls back to Routine, as
    // an empty priority does. The last case creates gone.fls and then names gone.fls.missing.fls,
    // a list that does not exist, which yields no attachments.
    struct {
        std::string priority;
        std::string sendFile;
        const char* shown;
        std::vector<std::string> attachments;
    } const cases[] = {
        {"U", list, "Urgent", {first, second}},
        {"R", "", "Routine", {}},
        {"u", first, "Routine", {first}},
        {"", Doc("gone.fls", "") + ".missing.fls", "Routine", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sendFile);
        // A fresh session for each case: faxes add up in a session, and a second one would turn it
        // into a session of several, whose form stays empty.
        CResubmitSession one;
        ASSERT_TRUE(WriteSendTable(sendLog, {{{"PRIORITY", c.priority}, {"SEND_FILE", c.sendFile}}}));
        one.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 0));
        prompt.Show(one.Open());
        EXPECT_EQ(one.GetForm().priority, c.shown);
        EXPECT_EQ(one.GetForm().attachments, c.attachments);
    }
}

TEST_F(ResubmitSessionTest, OneIncomingFax)
{
    const std::string recvLog = share + "/recvlog.dbf";
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}, {"RECV_CSID", "+1 555"}}}));
    session.AddIncoming(std::make_unique<CReceiveRecord>(nullptr, recvLog.c_str(), 0));
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    EXPECT_EQ(session.GetCaption(), "Resubmit");
    // The source keeps the name as stored, while the attachment below is that name resolved
    // against the directory of the receive log.
    EXPECT_EQ(session.GetForm().sourceFile, "R0001.TIF");
    // at(0) throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(Slashed(session.GetForm().attachments.at(0)), share + "/R0001.TIF");
    // A received fax brings no number to send to, so CanSend stays FALSE until one is entered,
    // even though there is a document.
    EXPECT_EQ(session.GetForm().number, "");
    EXPECT_EQ(session.GetForm().priority, "Routine");
    EXPECT_FALSE(session.CanSend());
}

TEST_F(ResubmitSessionTest, SeveralFaxes)
{
    MakeFailedFaxes(3);
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    EXPECT_TRUE(session.IsSeveral());
    EXPECT_EQ(session.GetCaption(), "Resubmitting 3 faxes.");
    // Here an empty number in the form does not block sending, unlike with one fax: each fax goes
    // to the number in its own record.
    EXPECT_TRUE(session.CanSend());
    EXPECT_TRUE(session.GetForm().attachments.empty());
    EXPECT_EQ(session.GetForm().number, "");
    // The caption follows the current mode, so switching it after Open changes the wording for the
    // same three faxes.
    session.SetResubmitMode(FALSE);
    EXPECT_EQ(session.GetCaption(), "Send 3 faxes.");
}

// Resubmit of three failed faxes on "Urgent": three requests, the sources gone, their documents kept.
TEST_F(ResubmitSessionTest, ResubmitThreeFailedFaxes)
{
    // The value is both the condition and the reason shown for the skip. DbfreadRecords needs
    // python3 with dbfread, and without them the comparisons would fail for reasons unrelated to
    // the session.
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    // The queue must exist beside the send log before sending; Submit does not create it and
    // reports "Unable to locate Pending File" instead.
    MakePending();
    MakeFailedFaxes(3);
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    // For several faxes the priority chosen in the form goes to every request, replacing the "R"
    // in the three sources.
    session.GetForm().priority = "Urgent";
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT,PRI_DEST,PRIORITY"),
              "fax 1|5550001|U\nfax 2|5550002|U\nfax 3|5550003|U\n");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(PathExists(docs + "/doc" + std::to_string(i) + ".tif")) << i;
    // Each request names its own copy in Attach.
    for (const CTestRecord& request : LiveRecords(pending))
        EXPECT_EQ(Slashed(request.at("SEND_FILE")).rfind(attach + "/PxQ", 0), 0u) << request.at("SEND_FILE");
}

// The second fax fails and the user stops; Send Now again sends only what was not handled.
TEST_F(ResubmitSessionTest, RetryAfterAStopSendsEachFaxOnce)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    MakePending();
    MakeFailedFaxes(3);
    const std::string second = docs + "/doc2.tif";
    // Removing the document of fax 2 makes the middle fax fail, with one fax before it that goes
    // through and one after it that must not be reached.
    unlink(second.c_str());
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    // One scripted answer for the one question expected; false is No and ends the loop.
    prompt.answers = {false};
    EXPECT_FALSE(prompt.Show(session.SendNow(prompt)));
    // Two messages for one failure: first the reason, then the loop's question, which names the
    // fax by its subject.
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{"Unable to locate send file - " + second,
                                        "Unable to resubmit record with subject - fax 2\n"
                                        "Do you wish to continue resubmitting?"}));
    // Fax 1 was sent and deleted, so it left the session: 3 - 1 = 2. The failed fax 2 and the
    // untouched fax 3 remain for the next Send Now.
    EXPECT_EQ(session.GetCount(), 2);
    EXPECT_EQ(session.GetCaption(), "Resubmitting 2 faxes.");

    WriteWholeFile(second, "document 2");
    prompt.messages.clear();
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_TRUE(prompt.messages.empty());
    // "fax 1" comes from the first run, the other two from the second. A retry that started over
    // would list "fax 1" twice.
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT"), "fax 1\nfax 2\nfax 3\n");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
}

// Yes after a failure goes on with the next fax; the failed one stays in the send log.
TEST_F(ResubmitSessionTest, YesGoesOnWithTheNext)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    MakePending();
    MakeFailedFaxes(3);
    unlink((docs + "/doc1.tif").c_str());
    // No mode is set here, so the session copies rather than resubmits, and the question below
    // says "send" and "sending".
    prompt.Show(session.Open());
    prompt.answers = {true};
    // The result is success although fax 1 failed, because the user chose to go on and the loop
    // reached its end.
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    EXPECT_EQ(prompt.messages.back(),
              "Unable to send record with subject - fax 1\nDo you wish to continue sending?");
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT"), "fax 2\nfax 3\n");
    EXPECT_EQ(LiveRecords(sendLog).size(), 3u);  // copy mode deletes nothing
}

// A fax of several with neither a document nor a cover page, or with no number but blanks,
// would become a request that sends nothing and, resubmitted, be deleted: each fails as a fax
// of its own, and Yes goes on with the next.
TEST_F(ResubmitSessionTest, SeveralFaxesOneWithNothingToSendOrNoNumber)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    MakePending();
    // Faxes 1 and 4 can be sent: one has a document, the other just a cover page, and either is
    // enough. Fax 2 has a cover page of blanks, which counts as none, and fax 3 a number of
    // blanks.
    ASSERT_TRUE(WriteSendTable(sendLog, {{{"SUBJECT", "fax 1"}, {"PRI_DEST", "5551001"}, {"SEND_FILE", Doc("a.tif", "a")}},
                                         {{"SUBJECT", "fax 2"}, {"PRI_DEST", "5551002"}, {"COVER_FILE", "  "}},
                                         {{"SUBJECT", "fax 3"}, {"PRI_DEST", "   "}, {"COVER_FILE", "STANDARD"}},
                                         {{"SUBJECT", "fax 4"}, {"PRI_DEST", "5551004"}, {"COVER_FILE", "STANDARD"}}}));
    for (int i = 0; i < 4; ++i)
        session.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), i));
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    prompt.answers = {true, true};
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{"The fax has no document and no cover page to send.",
                                        "Unable to resubmit record with subject - fax 2\n"
                                        "Do you wish to continue resubmitting?",
                                        "The fax has no number to send to.",
                                        "Unable to resubmit record with subject - fax 3\n"
                                        "Do you wish to continue resubmitting?"}));
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT"), "fax 1\nfax 4\n");
    const std::vector<CTestRecord> left = LiveRecords(sendLog);
    // ASSERT, because the next lines index both records.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].at("SUBJECT"), "fax 2");
    EXPECT_EQ(left[1].at("SUBJECT"), "fax 3");
}

// Resubmit of several faxes on the fax server's own layout: each request carries its source's
// page count, page header and notification; each source goes with its image, archive copy and
// key file, which the request has copies of, and its documents stay.
TEST_F(ResubmitSessionTest, SeveralFaxesCarryTheirPagesAndGoWithTheirImages)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    // MakePending would not do here: its table has no page count, page header or notification
    // fields, so there would be nowhere to carry them. The send log below uses the same layout.
    ASSERT_TRUE(WriteTestTable(pending, ServerSendFields(), {}));
    std::vector<CTestRecord> faxes;
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        const std::string key = share + "/KEY000" + n + ".TXT";
        WriteWholeFile(key, "message " + n);
        WriteWholeFile(share + "/FAX000" + n + ".TIF", "image " + n);
        WriteWholeFile(share + "/ARC000" + n + ".TIF", "archive " + n);
        // Page count and header differ between the two faxes, so values taken from the wrong
        // source would show in the comparison.
        faxes.push_back({{"SUBJECT", "fax " + n}, {"PRI_DEST", "555100" + n},
                         {"SEND_FILE", Doc("doc" + n + ".tif", "document " + n)},
                         {"CIU_FILE", share + "/FAX000" + n + ".TIF"}, {"ARCH_FILE", share + "/ARC000" + n + ".TIF"},
                         {"KEY_FILE", key}, {"N_PAGES", n}, {"HEADER", "Acme " + n}, {"NOTIFY", "T"},
                         {"STATUS", "3070"}});
    }
    ASSERT_TRUE(WriteTestTable(sendLog, ServerSendFields(), faxes));
    for (int i = 0; i < 2; ++i)
        session.AddOutgoing(std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), i));
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT,N_PAGES,HEADER,NOTIFY"), "fax 1|1|Acme 1|True\nfax 2|2|Acme 2|True\n");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_TRUE(PathExists(docs + "/doc" + n + ".tif")) << n;
        // These three lie in the share and belong to the fax, so they go with its record; the
        // document checked above lies in a directory of its own and stays.
        for (const std::string& file : {"/FAX000" + n + ".TIF", "/ARC000" + n + ".TIF", "/KEY000" + n + ".TXT"})
            EXPECT_FALSE(PathExists(share + file)) << file;
    }
    // The sources' key files are gone by now, so the text can be read only if KEY_FILE names the
    // request's own copy.
    for (const CTestRecord& request : LiveRecords(pending))
        EXPECT_EQ(ReadWholeFile(request.at("KEY_FILE")).rfind("message ", 0), 0u);
}

// A source that cannot be deleted stops the loop; the retry deletes it without a second request.
TEST_F(ResubmitSessionTest, RetryAfterAFailedDeletion)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    MakePending();
    MakeFailedFaxes(2);
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    {
        // Every write to the send log fails with a full disk while the fault lives, but
        // pending.dbf can still be written. Fax 1 therefore gets its request and then cannot be
        // marked deleted. The end of the block lifts the fault for the retry.
        CWriteFault fault("sendlog.dbf");
        EXPECT_FALSE(prompt.Show(session.SendNow(prompt)));
    }
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to delete FAX"});
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT"), "fax 1\n");
    // Fax 1 still counts although its request exists: it leaves the session only once its source
    // is deleted.
    EXPECT_EQ(session.GetCount(), 2);

    prompt.messages.clear();
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_TRUE(prompt.messages.empty());
    // Sending fax 1 again in the retry would give "fax 1\nfax 1\nfax 2\n".
    EXPECT_EQ(DbfreadRecords(pending, "SUBJECT"), "fax 1\nfax 2\n");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
}

// Several received faxes have no request to copy: each is reported, nothing is written or
// deleted.
TEST_F(ResubmitSessionTest, SeveralReceivedFaxesAreReported)
{
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_CSID", "+1 555"}, {"PRIORITY", "R"}},
                                            {{"RECV_CSID", "+1 666"}, {"PRIORITY", "R"}}}));
    for (int i = 0; i < 2; ++i)
        session.AddIncoming(std::make_unique<CReceiveRecord>(nullptr, recvLog.c_str(), i));
    prompt.Show(session.Open());
    EXPECT_EQ(session.GetCaption(), "Send 2 faxes.");
    // Yes after the first fax, so the second is tried as well; No after the second makes the
    // result FALSE.
    prompt.answers = {true, false};
    EXPECT_FALSE(prompt.Show(session.SendNow(prompt)));
    // No separate reason comes before the question here, and the fax is named by its receive CSID
    // in place of a subject.
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{
                  "Unable to send record with receive CSID - +1 555\nDo you wish to continue sending?",
                  "Unable to send record with receive CSID - +1 666\nDo you wish to continue sending?"}));
    session.Release();
    EXPECT_TRUE(LiveRecords(pending).empty());
    const std::vector<CTestRecord> received = LiveRecords(recvLog);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].at("PRIORITY"), "R");
}

// Copy & Send of one fax with two documents and an edited message: a send list in Attach that
// names both copies line by line, a key file holding the message in code page 437, and a
// request naming both.
TEST_F(ResubmitSessionTest, CopyAndSendWritesTheFaxServersLayout)
{
    MakePending();
    const std::string first = Doc("a.tif", "first");
    const std::string second = Doc("b.tif", "second");
    const std::string list = Doc("LIST.fls", first + "\r\n" + second + "\r\n");
    const std::string key = share + "/KEY0001.TXT";
    // No split is needed in this literal: "l" is not a hex digit, so the escape ends by itself
    // after \x81.
    WriteWholeFile(key, "Dear M\x81ller,\r\nregards");
    AddOutgoingFax({{"PRI_DEST", "5551234"}, {"SEND_FILE", list}, {"KEY_FILE", key},
                    {"SUBJECT", "Quote"}, {"SEND_TYPE", "FAX"}, {"USER_ID", "alice"}});
    prompt.Show(session.Open());
    // The request must carry this edited number, not the 5551234 in the source.
    session.GetForm().number = "5559999";
    // The added line is edit text with "\n"; storing it turns the break back into CR LF, as the
    // key file checked below shows.
    ASSERT_TRUE(session.SetMessageText(session.GetMessageText() + "\nAlice"));
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_TRUE(prompt.messages.empty());

    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    const CTestRecord& request = requests[0];
    EXPECT_EQ(request.at("PRI_DEST"), "5559999");
    // The source has no IDENT, so the request gets the default name.
    EXPECT_EQ(request.at("IDENT"), "PxQueue");
    EXPECT_EQ(request.at("USER_ID"), "alice");
    EXPECT_EQ(request.at("SEND_TYPE"), "FAX");
    EXPECT_EQ(request.at("PRIORITY"), "R");
    // Not a column of the table but a flag that LiveRecords adds, telling that the submission date
    // is filled in.
    EXPECT_EQ(request.at("SUB_DATE/TIME?"), "yes");
    const std::string sendList = request.at("SEND_FILE");
    // rfind with position 0 can match only at the start, so a result of 0 means that the path
    // begins with the Attach directory.
    ASSERT_EQ(Slashed(sendList).rfind(attach + "/", 0), 0u) << sendList;
    EXPECT_EQ(sendList.substr(sendList.size() - 4), ".fls");
    const std::string lines = ReadWholeFile(sendList);
    const size_t end = lines.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string copy1 = lines.substr(0, end);
    // Leaves out the first name, its CR LF and the CR LF at the end. With two names of 10
    // characters the list has 24 bytes and end is 10: copy2 starts at 12 and has 24 - 10 - 4 = 10
    // characters.
    const std::string copy2 = lines.substr(end + 2, lines.size() - end - 4);
    // Putting the list together again proves that the two bytes cut from the end really were CR
    // LF.
    EXPECT_EQ(lines, copy1 + "\r\n" + copy2 + "\r\n");
    EXPECT_EQ(ReadWholeFile(copy1), "first");
    EXPECT_EQ(ReadWholeFile(copy2), "second");
    EXPECT_EQ(ReadWholeFile(request.at("KEY_FILE")), "Dear M\x81ller,\r\nregards\r\nAlice");
    EXPECT_EQ(FileNameOf(request.at("KEY_FILE")).size(), 12u);  // eight hex digits + ".txt"
    // The source and its files are untouched.
    EXPECT_EQ(LiveRecords(sendLog).size(), 1u);
    EXPECT_EQ(ReadWholeFile(key), "Dear M\x81ller,\r\nregards");
}

// The dialog's lock on a source it sent stays until it closes and releases its faxes.
TEST_F(ResubmitSessionTest, ReleaseFreesTheSources)
{
    MakePending();
    // A cover page without a document is enough to send, so no files are needed.
    AddOutgoingFax({{"PRI_DEST", "5551234"}, {"COVER_FILE", "STANDARD"}});
    // A second, independent opening of the send log, as another user would have it. It shares
    // reading and writing, so it can stay open while the session works on the same table.
    CQueueTable other(sendLog.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(other.Open());
    prompt.Show(session.Open());
    ASSERT_TRUE(prompt.Show(session.SendNow(prompt)));
    session.Release();
    EXPECT_EQ(session.GetCount(), 0);
    EXPECT_TRUE(other.Lock());
    other.Unlock();
}

TEST_F(ResubmitSessionTest, MessageTheCodePageCannotHold)
{
    AddOutgoingFax({{"PRI_DEST", "5551234"}});
    prompt.Show(session.Open());
    ASSERT_TRUE(session.SetMessageText("fine"));
    // The three bytes are the euro sign in UTF-8, which code page 437 lacks. The whole text is
    // refused rather than stored with a substitute, so the earlier message stays in place.
    EXPECT_FALSE(session.SetMessageText("5 \xE2\x82\xAC"));
    EXPECT_EQ(session.GetForm().message, "fine");
}

}  // namespace

namespace {

// A RECV_FILE that leads out of the receive table's directory is not offered for sending, and a
// resubmit that would name it is refused.
TEST_F(ResubmitSessionTest, ReceivedFaxFileOutsideItsDirectory)
{
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    // The file really exists, one level above the share, so the refusal comes from where the name
    // leads and not from a missing file.
    WriteWholeFile(temp.File("secret.tif"), "not a fax");
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "../secret.tif"}}}));
    session.AddIncoming(std::make_unique<CReceiveRecord>(nullptr, recvLog.c_str(), 0));
    session.SetResubmitMode(TRUE);
    prompt.Show(session.Open());
    EXPECT_TRUE(session.GetForm().attachments.empty());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(Slashed(prompt.messages[0]), "Unable to locate - " + share + "/../secret.tif");

    prompt.messages.clear();
    // A received fax has no number; with one entered, the file name is what stops the sending.
    session.GetForm().number = "5550000";
    EXPECT_FALSE(prompt.Show(session.SendNow(prompt)));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(Slashed(prompt.messages[0]), "Unable to locate - " + share + "/../secret.tif");
    session.Release();
    EXPECT_TRUE(LiveRecords(pending).empty());
    // Even in resubmit mode the source stays, since no request was written for it.
    EXPECT_EQ(LiveRecords(recvLog).size(), 1u);
}

}  // namespace
