// CResubmitForm SubmitFromForm: one request from the dialog's form, in copy mode and in
// resubmit mode (which then deletes the source fax).
#include <regex>
#include <string>

#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/Clock.h"
#include "submission/ResubmitForm.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

// Runs SubmitFromForm against tables and files on disk and checks what it leaves behind: the live
// requests of the pending queue, the files in Attach, the messages shown and the locks on the
// tables. The two Make helpers build a source record and point the form at it, and the tests then
// vary single form fields. A successful submission keeps the source locked, so CloseDialog comes
// before the tables are read back. Failures are provoked by missing files, by a second table
// object that holds a lock, or by failing writes; there the source object stays alive, so a free
// lock shows that the submission itself let go.
std::string g_refusedTable;

// The hook is a plain function, so the path to refuse reaches it through g_refusedTable, which
// must be set before the hook is installed. Offset and length are ignored: every write to that one
// table fails as on a full disk, while writes to the pending table and to Attach still succeed.
// The path is compared as it stands, without evening out the separators.
DWORD RefuseWritesToOneTable(const std::string& nativePath, uint64_t, DWORD)
{
    return nativePath == g_refusedTable ? ERROR_DISK_FULL : ERROR_SUCCESS;
}

// Extensions are matched in lower case only: 0012ab3f.tif fits, 0012ab3f.TIF does not. A copy
// keeps the case of its document's extension, so tests that copy a .TIF need a pattern of their
// own.
const std::regex kHexName("[0-9a-f]{8}\\.[a-z]+");

// The file name after the last separator of either kind.
std::string NameOf(const std::string& path)
{
    // Both separators count because a request may hold a network name:
    // \\FAXSRV\FAX\Attach\0012ab3f.fls gives 0012ab3f.fls. A name without a separator is returned
    // whole.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The lines of a send list, each of which must end with CR LF.
std::vector<std::string> ListLines(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // "a CR LF b CR LF" gives the lines a and b, and an empty file gives none. After the last CR
    // LF start equals the size, so no empty line is added at the end.
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // The marker makes the rest useless as a path, so a list whose last line lacks its CR
            // LF fails the checks on that line instead of passing as complete.
            lines.push_back("<unterminated>" + bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Plays the dialog's part around the form: it owns the record objects, while the form merely
// points at them. At most one of source and incoming is set after a Make helper, since both
// helpers call CloseDialog first.
class SubmitFromFormTest : public SubmissionTest {
protected:
    // An outgoing source in the send log with its files in the share, and a form filled as the
    // dialog fills it.
    void MakeOutgoingSource(const std::string& table)
    {
        // A source from an earlier call may still hold its lock on the table that is about to be
        // rewritten.
        CloseDialog();
        fax = share + "/FAX0001.TIF";
        key = share + "/KEY0001.TXT";
        WriteWholeFile(fax, "image");
        WriteWholeFile(key, "old message");
        // The values are chosen to show where a request's fields come from. USER_ID and ACCOUNT
        // have no counterpart in the form fields set below, so alice and sales in a request come
        // from this record; SUBJECT differs from the form's, and STATUS and KEY_FILE must not be
        // carried over.
        ASSERT_TRUE(WriteSendTable(table, {{{"PRI_DEST", "5551234"},
                                            {"USER_ID", "alice"},
                                            {"ACCOUNT", "sales"},
                                            {"SEND_FILE", fax},
                                            {"CIU_FILE", fax},
                                            {"KEY_FILE", key},
                                            {"SEND_TYPE", "FAX"},
                                            {"SUBJECT", "old"},
                                            {"STATUS", "3070"}}}));
        source = std::make_unique<CSendRecord>(nullptr, table.c_str(), 0);
        form.outgoing = source.get();
        form.sourceFile = fax;
        form.sendType = "FAX";
        form.number = "5559876";
        form.coverPage = "cover.cov";
        form.from1 = "Alice";
        form.from2 = "Acme";
        form.to1 = "Carol";
        form.to2 = "Carol Ltd";
        form.subject = "new";
        // The list starts as the source's own file, which is the unchanged state. The flags, the
        // message and the priority are not reset here, so a second call within a test keeps what
        // was set before.
        form.attachments = {fax};
    }

    // The dialog releases its record objects, and with them the source's lock, when it closes.
    void CloseDialog()
    {
        // The form's pointers are cleared along with the objects they point at; after this the
        // form has no source until a Make helper gives it one.
        source.reset();
        incoming.reset();
        form.outgoing = nullptr;
        form.incoming = nullptr;
    }
    // Unlike MakeOutgoingSource this writes no table and fills no form fields: the caller writes
    // the receive table first and sets sourceFile and attachments itself.
    void MakeIncomingSource(const std::string& table)
    {
        CloseDialog();
        incoming = std::make_unique<CReceiveRecord>(nullptr, table.c_str(), 0);
        form.incoming = incoming.get();
    }

    std::string fax;
    std::string key;
    std::unique_ptr<CSendRecord> source;
    std::unique_ptr<CReceiveRecord> incoming;
    // Declared after the records, so it is destroyed before them and its pointers never outlive
    // their targets.
    CResubmitForm form;
};

}  // namespace

TEST_F(SubmitFromFormTest, TwoAttachmentsWithoutMessage)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.attachments = {Doc("a.tif", "first"), Doc("b.doc", "second")};
    form.attachmentsChanged = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_TRUE(prompt.messages.empty());

    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    const CTestRecord& r = records[0];
    const CTestRecord expected = {{"IDENT", "PxQueue"},    {"PRI_DEST", "5559876"},
                                  {"COVER_FILE", "cover.cov"}, {"USER_ID", "alice"},
                                  {"ACCOUNT", "sales"},     {"SENDER_1", "Alice"},
                                  {"SENDER_2", "Acme"},     {"SEND_TO_1", "Carol"},
                                  {"SEND_TO_2", "Carol Ltd"}, {"SUBJECT", "new"},
                                  {"KEY_FILE", ""},         {"PRIORITY", "R"},
                                  {"SEND_TYPE", "FAX"},     {"STATUS", ""},
                                  {"SUB_DATE/TIME?", "yes"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(r.at(name), value) << name;

    const std::vector<std::string> files = AttachFiles();
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& file : files)
        EXPECT_TRUE(std::regex_match(file, kHexName)) << file;
    EXPECT_EQ(NameOf(r.at("SEND_FILE")).substr(8), ".fls");
    const std::vector<std::string> lines = ListLines(attach + "/" + NameOf(r.at("SEND_FILE")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(NameOf(lines[0]).substr(8), ".tif");
    EXPECT_EQ(NameOf(lines[1]).substr(8), ".doc");
    EXPECT_EQ(ReadWholeFile(lines[0]), "first");
    EXPECT_EQ(ReadWholeFile(lines[1]), "second");
    // Copy mode: the source stays, with its files.
    EXPECT_EQ(LiveRecords(sendLog).size(), 1u);
    EXPECT_TRUE(PathExists(fax));
}

TEST_F(SubmitFromFormTest, PriorityBoxTexts)
{
    const struct {
        const char* text;
        const char* code;
    } cases[] = {{"Immediate", "I"}, {"Routine", "R"}, {"Urgent", "U"}, {"urgent", "R"}, {"", "R"}};
    for (const auto& c : cases) {
        MakePending();
        MakeOutgoingSource(sendLog);
        form.priority = c.text;
        ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt))) << c.text;
        CloseDialog();
        const std::vector<CTestRecord> records = LiveRecords(pending);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].at("PRIORITY"), c.code) << c.text;
    }
}

TEST_F(SubmitFromFormTest, OneAttachmentAndAMessage)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.message = "Dear Carol,\r\nplease sign.";
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    const std::string copy = NameOf(records[0].at("SEND_FILE"));
    const std::string keyFile = NameOf(records[0].at("KEY_FILE"));
    EXPECT_TRUE(std::regex_match(copy, std::regex("[0-9a-f]{8}\\.TIF"))) << copy;
    EXPECT_TRUE(std::regex_match(keyFile, std::regex("[0-9a-f]{8}\\.txt"))) << keyFile;
    EXPECT_EQ(Slashed(records[0].at("SEND_FILE")), attach + "/" + copy);
    EXPECT_EQ(ReadWholeFile(attach + "/" + copy), "image");
    EXPECT_EQ(ReadWholeFile(attach + "/" + keyFile), "Dear Carol,\r\nplease sign.");
}

TEST_F(SubmitFromFormTest, NoAttachments)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.attachments.clear();
    form.attachmentsChanged = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("SEND_FILE"), "");
    EXPECT_TRUE(AttachFiles().empty());
}

// Resubmit with the list unchanged: the request names the source's own file, which stays (here
// it is the fax image as well); the source's key file goes with it, as the request has none.
TEST_F(SubmitFromFormTest, ResubmitWithTheAttachmentsUnchanged)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.resubmitMode = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("SEND_FILE"), fax);
    EXPECT_EQ(records[0].at("KEY_FILE"), "");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    EXPECT_TRUE(PathExists(fax));
    EXPECT_FALSE(PathExists(key));
    EXPECT_TRUE(AttachFiles().empty());
}

// A form without a number (blanks are none) or with neither a document nor a cover page is
// refused in both modes, and nothing is written or deleted: the fax server would log such a
// request as sent, and a resubmitted source would be gone with its files.
TEST_F(SubmitFromFormTest, FormWithoutANumberOrAnythingToSendIsRefused)
{
    const std::string noNumber = "The fax has no number to send to.";
    const std::string nothing = "The fax has no document and no cover page to send.";
    const struct {
        const char* name;
        BOOL resubmit;
        const char* number;
        BOOL removeAttachment;  // Remove of the only attachment
        const char* cover;
        const char* sourceFile;  // null: the source's own
        const std::string& message;
    } cases[] = {
        {"blanks for a number", TRUE, "   ", FALSE, "cover.cov", nullptr, noNumber},
        {"no number", FALSE, "", FALSE, "cover.cov", nullptr, noNumber},
        {"resubmit without its document", TRUE, "5559876", TRUE, "", nullptr, nothing},
        {"copy without its document", FALSE, "5559876", TRUE, " \t", nullptr, nothing},
        {"resubmit of a fax that names nothing", TRUE, "5559876", FALSE, "", "  ", nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakePending();
        MakeOutgoingSource(sendLog);
        form.resubmitMode = c.resubmit;
        form.number = c.number;
        form.coverPage = c.cover;
        form.attachmentsChanged = c.removeAttachment;
        if (c.removeAttachment)
            form.attachments.clear();
        if (c.sourceFile) {
            form.sourceFile = c.sourceFile;
            form.attachments.clear();
        }
        form.message = "a message";
        prompt.messages.clear();
        EXPECT_FALSE(form.CanSubmit());
        EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
        EXPECT_EQ(prompt.messages, std::vector<std::string>{c.message});
        CloseDialog();
        EXPECT_TRUE(LiveRecords(pending).empty());
        EXPECT_EQ(LiveRecords(sendLog).size(), 1u);
        EXPECT_TRUE(PathExists(fax));
        EXPECT_TRUE(PathExists(key));
        EXPECT_TRUE(AttachFiles().empty());
    }
    // A cover page alone is something to send.
    MakeOutgoingSource(sendLog);
    form.attachments.clear();
    form.attachmentsChanged = TRUE;
    form.number = " 5559876";
    form.coverPage = "cover.cov";
    EXPECT_TRUE(form.CanSubmit());
}

// The request carries the source's page header and notification, and its page count while it
// sends the same pages (the same documents, and a cover page exactly when the source had one);
// otherwise N_PAGES stays blank for the fax server to count. Resubmit deletes the source's fax
// image, archive copy and key file with it, as Delete does, and keeps the document that the
// request goes on naming.
TEST_F(SubmitFromFormTest, RequestCarriesTheSourcesPagesAndResubmitTakesItsFiles)
{
    const struct {
        const char* name;
        BOOL resubmit;
        BOOL changed;
        const char* cover;
        const char* pages;
        bool documentStays;
        bool otherFilesStay;
    } cases[] = {
        {"resubmit unchanged", TRUE, FALSE, "STANDARD", "3", true, false},
        {"resubmit of a changed list", TRUE, TRUE, "STANDARD", "", false, false},
        {"resubmit without its cover page", TRUE, FALSE, "", "", true, false},
        {"resubmit with another cover page", TRUE, FALSE, "URGENT", "3", true, false},
        {"copy unchanged", FALSE, FALSE, "STANDARD", "3", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseDialog();
        ASSERT_TRUE(WriteTestTable(pending, ServerSendFields(), {}));
        const std::string document = share + "/DOC0001.TIF";
        const std::string image = share + "/FAX0001.TIF";
        const std::string archive = share + "/ARC0001.TIF";
        key = share + "/KEY0001.TXT";
        for (const std::string& file : {document, image, archive, key})
            WriteWholeFile(file, file);
        ASSERT_TRUE(WriteTestTable(sendLog, ServerSendFields(),
                                   {{{"PRI_DEST", "5551234"}, {"SEND_FILE", document},
                                     {"CIU_FILE", image}, {"ARCH_FILE", archive},
                                     {"KEY_FILE", key}, {"COVER_FILE", "STANDARD"},
                                     {"N_PAGES", "3"}, {"HEADER", "Acme Ltd +44 20 7946 0000"},
                                     {"NOTIFY", "T"}, {"STATUS", "3070"}}}));
        source = std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 0);
        form.outgoing = source.get();
        form.resubmitMode = c.resubmit;
        form.attachmentsChanged = c.changed;
        form.sourceFile = document;
        form.attachments = {document};
        form.number = "5559876";
        form.coverPage = c.cover;
        form.message = "new message";
        ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
        CloseDialog();
        const std::vector<CTestRecord> requests = LiveRecords(pending);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].at("N_PAGES"), c.pages);
        EXPECT_EQ(requests[0].at("HEADER"), "Acme Ltd +44 20 7946 0000");
        EXPECT_EQ(requests[0].at("NOTIFY"), "T");
        EXPECT_EQ(ReadWholeFile(requests[0].at("SEND_FILE")), document);
        EXPECT_EQ(ReadWholeFile(requests[0].at("KEY_FILE")), "new message");
        EXPECT_EQ(LiveRecords(sendLog).size(), c.resubmit ? 0u : 1u);
        EXPECT_EQ(PathExists(document), c.documentStays);
        for (const std::string& file : {image, archive, key})
            EXPECT_EQ(PathExists(file), c.otherFilesStay) << file;
    }
}

// Every file of a resubmitted fax that is or holds one of the documents the request names
// stays, whatever form its name takes.
TEST_F(SubmitFromFormTest, ResubmitKeepsWhateverHoldsTheDocuments)
{
    MakePending();
    const std::string folder = share + "/FAX0001";
    MakeDirectory(folder);
    const std::string first = folder + "/page1.tif";
    const std::string second = Doc("page2.tif", "page 2");
    WriteWholeFile(first, "page 1");
    const std::string list = share + "/JOB.FLS";
    WriteWholeFile(list, first + "\r\n" + second + "\r\n");
    const std::string otherList = share + "/OLD.fls";  // an archive list naming a document
    WriteWholeFile(otherList, second + "\r\n");
    ASSERT_TRUE(WriteSendTable(sendLog, {{{"PRI_DEST", "5551234"},
                                          {"SEND_FILE", list},
                                          {"CIU_FILE", folder},
                                          {"ARCH_FILE", otherList},
                                          {"KEY_FILE", share + "/./JOB.FLS"},
                                          {"STATUS", "3070"}}}));
    source = std::make_unique<CSendRecord>(nullptr, sendLog.c_str(), 0);
    form.outgoing = source.get();
    form.resubmitMode = TRUE;
    form.sourceFile = list;
    form.attachments = {first, second};
    form.number = "5559876";
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_EQ(LiveRecords(pending).at(0).at("SEND_FILE"), list);
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    for (const std::string& file : {list, first, second})
        EXPECT_TRUE(PathExists(file)) << file;
    EXPECT_FALSE(PathExists(otherList));
}

// A text longer than its field in the pending queue would be cut when the record is written:
// refused, and the files made for the request are gone again.
TEST_F(SubmitFromFormTest, TextLongerThanItsFieldIsRefused)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.attachments = {Doc("a.tif", "first"), Doc("b.tif", "second")};
    form.attachmentsChanged = TRUE;
    form.message = "hello";
    form.subject = std::string(61, 's');
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    EXPECT_EQ(prompt.messages, std::vector<std::string>{
                               "The Subject is longer than the 60 characters that the pending "
                               "queue holds."});
    EXPECT_TRUE(LiveRecords(pending).empty());
    EXPECT_TRUE(AttachFiles().empty());
    form.subject.pop_back();
    prompt.messages.clear();
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    EXPECT_EQ(LiveRecords(pending).at(0).at("SUBJECT"), std::string(60, 's'));
}

// After Add or Remove the request names copies and the source goes with its files.
TEST_F(SubmitFromFormTest, ResubmitWithChangedAttachments)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.resubmitMode = TRUE;
    form.attachmentsChanged = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    const std::string copy = records[0].at("SEND_FILE");
    EXPECT_EQ(Slashed(copy).rfind(attach + "/", 0), 0u) << copy;
    EXPECT_EQ(ReadWholeFile(copy), "image");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    EXPECT_FALSE(PathExists(fax));
    EXPECT_FALSE(PathExists(key));
}

// Copy & Send of a fax in pending.dbf: not locked apart, and both stand side by side.
TEST_F(SubmitFromFormTest, CopyAndSendFromThePendingQueue)
{
    MakeOutgoingSource(pending);
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_TRUE(prompt.messages.empty());
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("SUBJECT"), "old");
    EXPECT_EQ(records[1].at("SUBJECT"), "new");
}

// Resubmitting a fax of pending.dbf: the new request's lock is gone before the source is
// deleted through its own table object.
TEST_F(SubmitFromFormTest, ResubmitFromThePendingQueue)
{
    MakeOutgoingSource(pending);
    form.resubmitMode = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_TRUE(prompt.messages.empty());
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("SUBJECT"), "new");
}

TEST_F(SubmitFromFormTest, ReceivedFaxCopied)
{
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    WriteWholeFile(share + "/R0001.TIF", "received");
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}, {"USER_ID", "bob"}}}));
    MakeIncomingSource(recvLog);
    form.sourceFile = "R0001.TIF";
    form.attachments = {share + "/R0001.TIF"};
    form.number = "5550000";
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("USER_ID"), "");  // not taken from a received fax
    EXPECT_EQ(records[0].at("SEND_TYPE"), "");
    EXPECT_EQ(ReadWholeFile(records[0].at("SEND_FILE")), "received");
    EXPECT_EQ(LiveRecords(recvLog).size(), 1u);
}

// Resubmitting a received fax unchanged: the request names its file by its full path (RECV_FILE
// is relative to the receive table), so only the record goes.
TEST_F(SubmitFromFormTest, ReceivedFaxResubmittedKeepsItsFile)
{
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    WriteWholeFile(share + "/R0001.TIF", "received");
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}}}));
    MakeIncomingSource(recvLog);
    form.resubmitMode = TRUE;
    form.number = "5550000";
    form.sourceFile = "R0001.TIF";
    form.attachments = {share + "/R0001.TIF"};
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_EQ(Slashed(LiveRecords(pending).at(0).at("SEND_FILE")), share + "/R0001.TIF");
    EXPECT_TRUE(LiveRecords(recvLog).empty());
    EXPECT_TRUE(PathExists(share + "/R0001.TIF"));

    // Changed, the fax file goes with its record.
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}}}));
    MakeIncomingSource(recvLog);
    form.attachmentsChanged = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_TRUE(LiveRecords(recvLog).empty());
    EXPECT_FALSE(PathExists(share + "/R0001.TIF"));
}

TEST_F(SubmitFromFormTest, FailuresBeforeTheRecord)
{
    MakeOutgoingSource(sendLog);
    // No pending table.
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to locate Pending File"});
    EXPECT_FALSE(PathExists(attach));

    // An attachment gone from disk.
    MakePending();
    prompt.messages.clear();
    const std::string gone = docs + "/gone.tif";
    form.attachments = {fax, gone};
    form.attachmentsChanged = TRUE;
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    EXPECT_EQ(prompt.messages, std::vector<std::string>{gone + " is not valid"});
    EXPECT_TRUE(LiveRecords(pending).empty());
    EXPECT_FALSE(PathExists(attach));
}

// A source locked by another user: the message, no request, and no lock left behind.
TEST_F(SubmitFromFormTest, SourceLockedElsewhere)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    CQueueTable other(sendLog.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(other.Lock());
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    other.Unlock();
    EXPECT_EQ(prompt.messages,
              std::vector<std::string>{"Unable to perform a Resubmit. Please try again."});
    EXPECT_TRUE(LiveRecords(pending).empty());
    CQueueTable pendingTable(pending.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                             Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(pendingTable.Open());
    EXPECT_TRUE(pendingTable.Lock());
    pendingTable.Unlock();
}

// The pending table locked by another user: the message, and the source not left locked.
TEST_F(SubmitFromFormTest, PendingLockedElsewhere)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    CQueueTable other(pending.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(other.Lock());
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    other.Unlock();
    EXPECT_EQ(prompt.messages, std::vector<std::string>{
                               "The pending queue is in use by another program. Please try again."});
    EXPECT_TRUE(LiveRecords(pending).empty());
    CQueueTable sourceTable(sendLog.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(sourceTable.Open());
    EXPECT_TRUE(sourceTable.Lock());
    sourceTable.Unlock();
}

// The source cannot be deleted (its table refuses every write): the request stays.
TEST_F(SubmitFromFormTest, SourceThatCannotBeDeleted)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.resubmitMode = TRUE;
    g_refusedTable = sendLog;
    Platform::SetWriteFaultHook(RefuseWritesToOneTable);
    const BOOL submitted = prompt.Show(form.SubmitFromForm(prompt));
    Platform::SetWriteFaultHook(nullptr);
    EXPECT_FALSE(submitted);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to delete FAX"});
    // Its lock was released again: the table can be read at once.
    EXPECT_EQ(LiveRecords(pending).size(), 1u);
    EXPECT_EQ(LiveRecords(sendLog).size(), 1u);
    CQueueTable sourceTable(sendLog.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(sourceTable.Open());
    EXPECT_TRUE(sourceTable.Lock());
    sourceTable.Unlock();
}

// On a TRUE result the source's lock is kept for the dialog, which releases it with the record.
TEST_F(SubmitFromFormTest, SourceStaysLockedForTheDialog)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    ASSERT_TRUE(source->Unlock());
    EXPECT_FALSE(source->Unlock());
}

TEST_F(SubmitFromFormTest, NetworkFormOfAMountedShare)
{
    if (kWhyNoNetworkMapping)
        GTEST_SKIP() << kWhyNoNetworkMapping;
    CMountTable mounted(temp.File("cifs-mountinfo"), share);
    MakePending();
    MakeOutgoingSource(sendLog);
    form.attachments = {Doc("a.tif", "first"), Doc("b.tif", "second")};
    form.attachmentsChanged = TRUE;
    form.message = "hello";
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    const std::regex network("\\\\\\\\FAXSRV\\\\FAX\\\\Attach\\\\[0-9a-f]{8}\\.(fls|txt|tif)");
    EXPECT_TRUE(std::regex_match(records[0].at("SEND_FILE"), network)) << records[0].at("SEND_FILE");
    EXPECT_TRUE(std::regex_match(records[0].at("KEY_FILE"), network)) << records[0].at("KEY_FILE");
    const std::vector<std::string> lines = ListLines(attach + "/" + NameOf(records[0].at("SEND_FILE")));
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, network)) << line;
}

// Names are claimed by exclusive creation: while the tick count's name exists the writer waits
// and takes a later one.
TEST_F(SubmitFromFormTest, CreateAttachFileSkipsNamesThatExist)
{
    MakeDirectory(attach);
    const DWORD start = Platform::GetTickCount();
    std::set<std::string> taken;
    // Takes the names of 300 consecutive ticks, start to start + 299. A writer that begins within
    // this span meets an existing file at each tick and gets a free name once the count has passed
    // the span.
    for (DWORD tick = start; tick < start + 300; ++tick) {
        // Eight hex digits, .tif and the terminating null need 13 characters.
        char name[16];
        snprintf(name, sizeof name, "%08x.tif", static_cast<unsigned>(tick));
        WriteWholeFile(attach + "/" + name, "taken");
        taken.insert(name);
    }
    CPath directory(attach.c_str());
    CPath created;
    Platform::CFileHandle file;
    ASSERT_TRUE(form.CreateAttachFile(directory, ".tif", created, file));
    EXPECT_TRUE(file.IsOpen());
    const std::string name = NameOf(created.GetText());
    EXPECT_TRUE(std::regex_match(name, kHexName)) << name;
    EXPECT_EQ(taken.count(name), 0u) << name;
    // The call only claims the name: the file is open and empty, and its content is left to the
    // caller.
    EXPECT_EQ(ReadWholeFile(created.GetText()), "");
    EXPECT_EQ(Slashed(created.GetText()), attach + "/" + name);
}

TEST_F(SubmitFromFormTest, WriteSendListAndKeyFile)
{
    form.attachments = {Doc("a.tif", "first"), "", Doc("b.tif", "second")};
    CPath directory(share.c_str());
    CPath list;
    ASSERT_TRUE(prompt.Show(form.WriteSendList(directory, list)));
    EXPECT_EQ(Slashed(directory.GetText()), attach);
    const std::vector<std::string> lines = ListLines(list.GetText());
    ASSERT_EQ(lines.size(), 2u);  // the empty entry is skipped
    EXPECT_EQ(ReadWholeFile(lines[0]), "first");
    EXPECT_EQ(ReadWholeFile(lines[1]), "second");

    form.message = "text as it stands\n";
    CPath keyDirectory(share.c_str());
    CPath keyFile;
    ASSERT_TRUE(form.WriteKeyFile(keyDirectory, keyFile));
    EXPECT_EQ(Slashed(keyDirectory.GetText()), attach);
    EXPECT_EQ(ReadWholeFile(keyFile.GetText()), "text as it stands\n");
}

TEST_F(SubmitFromFormTest, SendListThatCannotBeWritten)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.attachments = {Doc("a.tif", "first"), Doc("b.tif", "second")};
    form.attachmentsChanged = TRUE;
    {
        CWriteFault fault(".fls");
        EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    }
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to write to Send File"});
    EXPECT_TRUE(LiveRecords(pending).empty());
}

// The record cannot be written: the message, and every lock taken is released again.
TEST_F(SubmitFromFormTest, RecordThatCannotBeWritten)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.resubmitMode = TRUE;
    DWORD headerLength = 0;
    {
        CQueueTable table(pending.c_str(), Platform::ACCESS_READ,
                          Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(table.Open());
        headerLength = table.GetHeaderLength();
    }
    {
        CWriteFault fault("pending.dbf", headerLength);
        EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    }
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to create Send Record"});
    EXPECT_TRUE(LiveRecords(pending).empty());
    EXPECT_EQ(LiveRecords(sendLog).size(), 1u);  // read at once: the source is unlocked
    EXPECT_FALSE(source->Unlock());
}

// On a share, the received fax's file is named in network form, like every name of the request.
TEST_F(SubmitFromFormTest, ReceivedFaxResubmittedOnAShare)
{
    if (kWhyNoNetworkMapping)
        GTEST_SKIP() << kWhyNoNetworkMapping;
    CMountTable mounted(temp.File("cifs-mountinfo"), share);
    MakePending();
    const std::string recvLog = share + "/recvlog.dbf";
    WriteWholeFile(share + "/R0001.TIF", "received");
    ASSERT_TRUE(WriteReceiveTable(recvLog, {{{"RECV_FILE", "R0001.TIF"}}}));
    MakeIncomingSource(recvLog);
    form.resubmitMode = TRUE;
    form.number = "5550000";
    form.sourceFile = "R0001.TIF";
    form.attachments = {share + "/R0001.TIF"};
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    EXPECT_EQ(LiveRecords(pending).at(0).at("SEND_FILE"), "\\\\FAXSRV\\FAX\\R0001.TIF");
}

// A source that could not be deleted: trying again deletes it and writes no second request.
TEST_F(SubmitFromFormTest, RetryAfterAFailedDeletionOnlyDeletes)
{
    MakePending();
    MakeOutgoingSource(sendLog);
    form.resubmitMode = TRUE;
    g_refusedTable = sendLog;
    Platform::SetWriteFaultHook(RefuseWritesToOneTable);
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));  // still refused: still no second request
    Platform::SetWriteFaultHook(nullptr);
    EXPECT_EQ(LiveRecords(pending).size(), 1u);
    EXPECT_EQ(prompt.messages, std::vector<std::string>(2, "Unable to delete FAX"));

    form.subject = "changed meanwhile";
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    CloseDialog();
    const std::vector<CTestRecord> requests = LiveRecords(pending);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("SUBJECT"), "new");
    EXPECT_TRUE(LiveRecords(sendLog).empty());
    EXPECT_TRUE(PathExists(fax));  // the request names the source's own file
}

// A document that cannot be copied into Attach is named.
TEST_F(SubmitFromFormTest, DocumentThatCannotBeCopied)
{
#ifdef _WIN32
    GTEST_SKIP() << "the Win32 backend copies with CopyFileA, whose writes the write-fault hook does not see";
#endif
    MakePending();
    MakeOutgoingSource(sendLog);
    const std::string document = Doc("letter.tif", "letter");
    form.attachments = {document};
    form.attachmentsChanged = TRUE;
    CWriteFault fault(".tif");
    EXPECT_FALSE(prompt.Show(form.SubmitFromForm(prompt)));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Unable to copy " + document + " to " + attach);
    EXPECT_TRUE(LiveRecords(pending).empty());
}
