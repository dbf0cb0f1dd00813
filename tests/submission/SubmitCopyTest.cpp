// CSendRecord Submit: a copy of one outgoing fax written into pending.dbf beside its table,
// with copies of its documents and key file in Attach.
#include <regex>
#include <string>

#include "browser/SendRecord.h"
#include "platform/Clock.h"
#include "platform/FileHandle.h"
#include "storage/FileTime.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

const CTestRecord kFax = {
    {"IDENT", "Acme"},        {"PRI_DEST", "5551234"},   {"COVER_FILE", "cover.cov"},
    {"USER_ID", "alice"},     {"ACCOUNT", "sales"},      {"SENDER_1", "Alice"},
    {"SENDER_2", "Acme Ltd"}, {"SEND_TO_1", "Bob"},      {"SEND_TO_2", "Bob Inc"},
    {"SUBJECT", "Offer"},     {"PRIORITY", "R"},         {"SEND_TYPE", "FAX"},
    {"STATUS", "3070"},       {"COMP_DATE", "19980213"}, {"COMP_TIME", "101010"},
    {"CIU_FILE", "/x/fax.tif"}};

CTestRecord With(CTestRecord record, const CTestRecord& changes)
{
    for (const auto& [name, value] : changes)
        record[name] = value;
    return record;
}

DWORD NowSeconds()
{
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    return now.ToSeconds1970();
}

// The seconds since 1970 of a record's SUB_DATE/TIME, read as local time.
DWORD SubmittedSeconds(const std::string& table)
{
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ | Platform::SHARE_WRITE);
    SYSTEMTIME local;
    if (!reader.Open() || !reader.First() || !reader.GetDate(reader.FindField("SUB_DATE/TIME"), local))
        return 0;
    uint64_t localTime = 0, utc = 0;
    Platform::SystemTimeToFileTime(local, localTime);
    Platform::LocalFileTimeToFileTime(localTime, utc);
    CFileTime time;
    time.SetValue(utc);
    return time.ToSeconds1970();
}

class SubmitCopyTest : public SubmissionTest {
protected:
    // Submits record 0 of the send log as the dialog does: priority set in the buffer, the
    // source locked around the call.
    BOOL SubmitFax(const CTestRecord& fax, const char* priority = nullptr)
    {
        EXPECT_TRUE(WriteSendTable(sendLog, {fax}));
        CSendRecord source(nullptr, sendLog.c_str(), 0);
        if (priority)
            source.SetFieldText("PRIORITY", priority, FALSE);
        EXPECT_TRUE(source.Lock());
        const BOOL submitted = prompt.Show(source.Submit(prompt));
        source.Unlock();
        return submitted;
    }
};

}  // namespace

TEST_F(SubmitCopyTest, OneDocumentAndItsKeyFile)
{
    MakePending();
    const std::string letter = Doc("LETTER.TIF", std::string("II*\0tiff", 8));
    const std::string key = Doc("key.txt", "Dear Bob,\r\nhere it is.");
    const DWORD before = NowSeconds();
    ASSERT_TRUE(SubmitFax(With(kFax, {{"SEND_FILE", letter}, {"KEY_FILE", key}}), "U"));
    const DWORD after = NowSeconds();
    EXPECT_TRUE(prompt.messages.empty());

    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    const CTestRecord& r = records[0];
    for (const char* name : {"IDENT", "PRI_DEST", "COVER_FILE", "USER_ID", "ACCOUNT", "SENDER_1",
                             "SENDER_2", "SEND_TO_1", "SEND_TO_2", "SUBJECT", "SEND_TYPE"})
        EXPECT_EQ(r.at(name), kFax.at(name)) << name;
    EXPECT_EQ(r.at("PRIORITY"), "U");  // as it stood in the source's buffer
    EXPECT_EQ(r.at("STATUS"), "");
    EXPECT_EQ(r.at("CIU_FILE"), "");

    const std::vector<std::string> files = AttachFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::string copy = files[0], keyCopy = files[1];
    EXPECT_TRUE(std::regex_match(copy, std::regex("PxQ[0-9]{5}\\.TIF"))) << copy;
    EXPECT_TRUE(std::regex_match(keyCopy, std::regex("PxQ[0-9]{5}\\.txt"))) << keyCopy;
    EXPECT_EQ(Slashed(r.at("SEND_FILE")), attach + "/" + copy);
    EXPECT_EQ(Slashed(r.at("KEY_FILE")), attach + "/" + keyCopy);
    EXPECT_EQ(ReadWholeFile(attach + "/" + copy), ReadWholeFile(letter));
    EXPECT_EQ(ReadWholeFile(attach + "/" + keyCopy), ReadWholeFile(key));

    // The local date and time of submission, to the second.
    const DWORD submitted = SubmittedSeconds(pending);
    EXPECT_GE(submitted, before);
    EXPECT_LE(submitted, after);
}

// A send list (the extension in capitals counts too) becomes a new list of copies.
TEST_F(SubmitCopyTest, SendListOfThreeDocuments)
{
    MakePending();
    const std::string a = Doc("a.tif", "first"), b = Doc("b.ps", "second"), c = Doc("c", "third");
    const std::string list = Doc("JOB.FLS", a + "\r\n" + b + "\n" + c);
    ASSERT_TRUE(SubmitFax(With(kFax, {{"SEND_FILE", list}})));

    const std::vector<std::string> files = AttachFiles();
    ASSERT_EQ(files.size(), 4u);
    std::string newList;
    for (const std::string& file : files) {
        if (std::regex_match(file, std::regex(".*\\.fls")))
            newList = file;
    }
    EXPECT_TRUE(std::regex_match(newList, std::regex("PxQ[0-9]{5}\\.fls"))) << newList;

    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Slashed(records[0].at("SEND_FILE")), attach + "/" + newList);

    // The lines name the copies in the order of the documents, each ended by CR LF.
    const std::string lines = ReadWholeFile(attach + "/" + newList);
    const std::regex line("([^\r\n]*)\r\n");
    std::vector<std::string> named;
    for (std::sregex_iterator it(lines.begin(), lines.end(), line), end; it != end; ++it)
        named.push_back(Slashed((*it)[1]));
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(lines.size(), named[0].size() + named[1].size() + named[2].size() + 6);
    const std::string originals[] = {a, b, c};
    const std::regex copyName[] = {std::regex(".*/PxQ[0-9]{5}\\.tif"), std::regex(".*/PxQ[0-9]{5}\\.ps"),
                                   std::regex(".*/PxQ[0-9]{5}")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(named[i], copyName[i])) << named[i];
        EXPECT_EQ(ReadWholeFile(named[i]), ReadWholeFile(originals[i]));
    }
}

// The empty line reads as one blank, which names no file: the copy fails.
TEST_F(SubmitCopyTest, SendListWithAnEmptyLineFails)
{
    MakePending();
    const std::string a = Doc("a.tif", "first"), b = Doc("b.tif", "second");
    const std::string list = Doc("job.fls", a + "\r\n\r\n" + b + "\r\n");
    EXPECT_FALSE(SubmitFax(With(kFax, {{"SEND_FILE", list}})));
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(LiveRecords(pending).empty());
}

TEST_F(SubmitCopyTest, NoSendFileAndNoKeyFile)
{
    MakePending();
    ASSERT_TRUE(SubmitFax(kFax));
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("SEND_FILE"), "");
    EXPECT_EQ(records[0].at("KEY_FILE"), "");
    EXPECT_EQ(records[0].at("SUB_DATE/TIME?"), "yes");
    EXPECT_TRUE(AttachFiles().empty());
}

TEST_F(SubmitCopyTest, IdentKeptOrDefaulted)
{
    const struct {
        const char* ident;
        const char* expected;
    } cases[] = {{"Acme", "Acme"}, {"", "PxQueue"}};
    for (const auto& c : cases) {
        MakePending();
        ASSERT_TRUE(SubmitFax(With(kFax, {{"IDENT", c.ident}})));
        const std::vector<CTestRecord> records = LiveRecords(pending);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].at("IDENT"), c.expected);
    }
}

TEST_F(SubmitCopyTest, PendingTableWithoutAccount)
{
    MakePending({"ACCOUNT"});
    ASSERT_TRUE(SubmitFax(kFax));
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].count("ACCOUNT"), 0u);
    EXPECT_EQ(records[0].at("USER_ID"), "alice");
    EXPECT_EQ(records[0].at("SUBJECT"), "Offer");
}

// Each failure shows its message, returns FALSE and leaves no live request.
TEST_F(SubmitCopyTest, FailuresAndTheirMessages)
{
    const std::string missingDocument = docs + "/MISSING.TIF";
    const std::string missingList = docs + "/missing.fls";
    const std::string missingKey = docs + "/missing.txt";
    const struct {
        CTestRecord changes;
        bool pendingExists;
        std::string message;
    } cases[] = {
        {{{"SEND_FILE", missingDocument}}, true, "Unable to locate send file - " + missingDocument},
        {{{"SEND_FILE", missingList}}, true, "Unable to locate file - " + missingList},
        {{{"KEY_FILE", missingKey}}, true, "Unable to locate file - " + missingKey},
        // A control byte in a stored name is shown escaped, never raw.
        {{{"SEND_FILE", docs + "/MIS\x1b[2JSING.TIF"}}, true, "Unable to locate send file - " + docs + "/MIS\\x1B[2JSING.TIF"},
        {{{"SEND_FILE", Doc("LETTER.TIF", "x")}}, false, "Unable to locate Pending File"},
    };
    for (const auto& c : cases) {
        remove(pending.c_str());
        if (c.pendingExists)
            MakePending();
        prompt.messages.clear();
        EXPECT_FALSE(SubmitFax(With(kFax, c.changes))) << c.message;
        EXPECT_EQ(prompt.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(LiveRecords(pending).empty()) << c.message;
    }
    EXPECT_FALSE(PathExists(pending));
    EXPECT_FALSE(PathExists(attach));  // no pending table: nothing was made
}

// A pending.dbf that is no table cannot be opened: FALSE without a message of its own.
TEST_F(SubmitCopyTest, PendingFileThatIsNoTable)
{
    const std::string garbage(64, 'x');  // version byte 'x': no dBase III table
    WriteWholeFile(pending, garbage);
    EXPECT_FALSE(SubmitFax(With(kFax, {{"SEND_FILE", Doc("LETTER.TIF", "x")}})));
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_FALSE(PathExists(attach));
    EXPECT_EQ(ReadWholeFile(pending), garbage);
}


TEST_F(SubmitCopyTest, WriteFailures)
{
    MakePending();
    const std::string list = Doc("job.fls", Doc("a.tif", "a") + "\r\n");
    {
        CWriteFault fault(".fls");
        EXPECT_FALSE(SubmitFax(With(kFax, {{"SEND_FILE", list}})));
    }
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to write to Send File"});
    EXPECT_TRUE(LiveRecords(pending).empty());

    prompt.messages.clear();
    CQueueTable table(pending.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ | Platform::SHARE_WRITE);
    ASSERT_TRUE(table.Open());
    {
        CWriteFault fault("pending.dbf", table.GetHeaderLength());
        EXPECT_FALSE(SubmitFax(kFax));
    }
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Unable to create Send Record"});
    EXPECT_TRUE(LiveRecords(pending).empty());
}

// args: pending table, locked signal, release signal. Holds the table's lock, as another user's
// submission or the fax server would, until told to let go.
ORVANE_CHILD(HoldPendingLock)
{
    CQueueTable table(args.at(0).c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open() || !table.Lock())
        return 1;
    WriteWholeFile(args.at(1), "");
    for (int waited = 0; !PathExists(args.at(2)); waited += 5) {
        if (waited > 30000)
            return 2;
        Platform::Sleep(5);
    }
    table.Unlock();
    return 0;
}

// A pending table locked by another process past the whole retry schedule: the submission
// fails and writes nothing - no request, no reserved record - and goes through once the lock
// is gone.
TEST_F(SubmitCopyTest, PendingLockedPastTheScheduleFailsAndWritesNothing)
{
    MakePending();
    const CTestRecord fax = With(kFax, {{"SEND_FILE", Doc("LETTER.TIF", "x")}});
    const std::string before = ReadWholeFile(pending);
    const std::string locked = temp.File("locked");
    const std::string release = temp.File("release");
    const pid_t holder = SpawnChild("HoldPendingLock", {pending, locked, release});
    ASSERT_GT(holder, 0);
    for (int waited = 0; !PathExists(locked) && waited < 30000; waited += 5)
        Platform::Sleep(5);
    ASSERT_TRUE(PathExists(locked));

    EXPECT_FALSE(SubmitFax(fax));
    WriteWholeFile(release, "");
    EXPECT_EQ(WaitChild(holder), 0);
    EXPECT_EQ(ReadWholeFile(pending), before);
    EXPECT_FALSE(PathExists(attach));

    EXPECT_TRUE(SubmitFax(fax));
    EXPECT_EQ(LiveRecords(pending).size(), 1u);
}

// A fax that lies in the pending queue itself is copied beside itself; it is not locked apart.
TEST_F(SubmitCopyTest, SourceInThePendingQueue)
{
    MakePending({}, {With(kFax, {{"SUBJECT", "original"}, {"STATUS", ""}})});
    CSendRecord source(nullptr, pending.c_str(), 0);
    ASSERT_TRUE(prompt.Show(source.Submit(prompt)));
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("SUBJECT"), "original");
    EXPECT_EQ(records[1].at("SUBJECT"), "original");
    EXPECT_EQ(records[1].at("SUB_DATE/TIME?"), "yes");
}

// On a share mounted from \\FAXSRV\FAX every file name written is in network form.
TEST_F(SubmitCopyTest, NetworkFormOfAMountedShare)
{
    if (kWhyNoNetworkMapping)
        GTEST_SKIP() << kWhyNoNetworkMapping;
    CMountTable mounted(temp.File("cifs-mountinfo"), share);
    MakePending();
    const std::string a = Doc("a.tif", "first"), b = Doc("b.tif", "second");
    const std::string list = Doc("job.fls", a + "\r\n" + b + "\r\n");
    const std::string key = Doc("key.txt", "hello");
    ASSERT_TRUE(SubmitFax(With(kFax, {{"SEND_FILE", list}, {"KEY_FILE", key}})));
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    const std::regex network("\\\\\\\\FAXSRV\\\\FAX\\\\Attach\\\\PxQ[0-9]{5}\\.(fls|txt|tif)");
    EXPECT_TRUE(std::regex_match(records[0].at("SEND_FILE"), network)) << records[0].at("SEND_FILE");
    EXPECT_TRUE(std::regex_match(records[0].at("KEY_FILE"), network)) << records[0].at("KEY_FILE");
    const std::string& sendFile = records[0].at("SEND_FILE");
    const std::string newList = attach + "/" + sendFile.substr(sendFile.rfind('\\') + 1);
    const std::string lines = ReadWholeFile(newList);
    const std::regex line("([^\r\n]*)\r\n");
    int count = 0;
    for (std::sregex_iterator it(lines.begin(), lines.end(), line), end; it != end; ++it, ++count)
        EXPECT_TRUE(std::regex_match((*it)[1].str(), network)) << (*it)[1];
    EXPECT_EQ(count, 2);
    EXPECT_EQ(AttachFiles().size(), 4u);
}

TEST_F(SubmitCopyTest, LocalShareKeepsThePlainPath)
{
    MakePending();
    ASSERT_TRUE(SubmitFax(With(kFax, {{"SEND_FILE", Doc("a.tif", "x")}})));
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Slashed(records[0].at("SEND_FILE")).rfind(attach + "/PxQ", 0), 0u) << records[0].at("SEND_FILE");
}
