// Both pending-queue writers record every request they wrote in the journal, and a journal that
// cannot be written fails no request: it is shown once, and again only after a write succeeded.
#include <string>
#include <vector>

#include "browser/JournalRecorder.h"
#include "browser/RequestJournal.h"
#include "browser/SendRecord.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "storage/FileTime.h"
#include "submission/ResubmitForm.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

// Whole seconds since 1970, the unit in which the tests compare the time an entry was written.
int64_t Now()
{
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    return now.GetSecondsSince1970();
}

class SubmitJournalTest : public SubmissionTest {
protected:
    // The journal path is set through a static call, so it isn't tied to this object's lifetime;
    // the destructor replaces it so that later tests don't keep this test's temporary path.
    // journalPath is a member initializer and therefore ready before this body runs.
    SubmitJournalTest() { CJournalRecorder::SetJournalFile(journalPath); }
    ~SubmitJournalTest() override { CJournalRecorder::SetJournalFile(""); }

    // A read problem or note marks the test as failed but still returns what was read, so callers
    // assert the size before they index the result.
    std::vector<CJournalEntry> Entries()
    {
        std::vector<CJournalEntry> entries;
        std::string problem, note;
        EXPECT_TRUE(CRequestJournal(journalPath).Read(Now(), entries, problem, note)) << problem;
        EXPECT_EQ(note, "");
        return entries;
    }

    // A sent fax of the send log with a document and a key file.
    void MakeSentFax()
    {
        // ASSERT_TRUE in a void helper leaves only the helper: if the table can't be written, the
        // test is marked failed but its body runs on.
        ASSERT_TRUE(WriteSendTable(sendLog, {{{"IDENT", "Acme"},
                                              {"PRI_DEST", "5551234"},
                                              {"SUBJECT", "Offer"},
                                              {"SEND_FILE", Doc("letter.tif", "image")},
                                              {"KEY_FILE", Doc("key.txt", "message")},
                                              {"SUB_DATE", "19980213"},
                                              {"SUB_TIME", "093000"},
                                              {"PRIORITY", "R"},
                                              {"STATUS", "3070"}}}));
    }

    // Submits record 0 of the send log while holding its lock. The lock is checked with EXPECT, so
    // Unlock is reached even when that check fails. A message from the submission ends up in
    // prompt.messages.
    BOOL SubmitCopy()
    {
        CSendRecord source(nullptr, sendLog.c_str(), 0);
        EXPECT_TRUE(source.Lock());
        const BOOL submitted = prompt.Show(source.Submit(prompt));
        source.Unlock();
        return submitted;
    }

    std::string journalPath = temp.File("data/requests.jsonl");
};

TEST_F(SubmitJournalTest, ACopyOfAFaxIsRecordedWithItsOwnDocumentCopies)
{
    // One request is already pending, so the copy becomes record 1 and a record number left at 0
    // would be noticed.
    MakePending({}, {{{"PRI_DEST", "earlier"}}});
    MakeSentFax();
    // The times taken before and after enclose the submission; both bounds are inclusive because a
    // fast run can start and end within the same second.
    const int64_t before = Now();
    ASSERT_TRUE(SubmitCopy());
    const int64_t after = Now();
    EXPECT_TRUE(prompt.messages.empty());

    const std::vector<CJournalEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    const CJournalEntry& entry = entries[0];
    EXPECT_GE(entry.written, before);
    EXPECT_LE(entry.written, after);
    EXPECT_EQ(entry.user, Platform::GetUserName());
    EXPECT_EQ(entry.sourceTable, sendLog);
    EXPECT_EQ(entry.sourceRecord, 0);
    // Joined from SUB_DATE 19980213 and SUB_TIME 093000 of the source record.
    EXPECT_EQ(entry.sourceTime, "1998-02-13 09:30:00");
    EXPECT_EQ(entry.sourceNumber, "5551234");
    EXPECT_EQ(Slashed(entry.pendingTable), pending);
    EXPECT_EQ(entry.record, 1);
    EXPECT_EQ(entry.number, "5551234");
    EXPECT_EQ(entry.subject, "Offer");
    // The request's own copies in Attach, as the record names them.
    const std::vector<CTestRecord> records = LiveRecords(pending);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(entry.sendFile, records[1].at("SEND_FILE"));
    EXPECT_EQ(entry.keyFile, records[1].at("KEY_FILE"));
    // With a single document the send file is itself the document, so the list holds just that
    // path.
    EXPECT_EQ(entry.documents, std::vector<std::string>{entry.sendFile});
    // A prefix check: comparing the first attach.size() characters yields 0 only if the path
    // begins with the Attach folder.
    EXPECT_EQ(Slashed(entry.sendFile).compare(0, attach.size(), attach), 0) << entry.sendFile;
    EXPECT_FALSE(entry.submitted.empty());
}

TEST_F(SubmitJournalTest, ARequestFromTheFormIsRecordedWithTheDocumentsOfItsSendList)
{
    MakePending();
    MakeSentFax();
    CSendRecord source(nullptr, sendLog.c_str(), 0);
    CResubmitForm form;
    form.outgoing = &source;
    form.number = "5559876";
    form.subject = "new";
    form.attachments = {Doc("a.tif", "first"), Doc("b.doc", "second")};
    form.attachmentsChanged = TRUE;
    ASSERT_TRUE(prompt.Show(form.SubmitFromForm(prompt)));
    const std::vector<CJournalEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].number, "5559876");
    EXPECT_EQ(entries[0].subject, "new");
    EXPECT_EQ(entries[0].record, 0);
    // Two attachments make the send file a list, so the entry names the .fls file here and the two
    // documents separately, in the order they were attached.
    EXPECT_EQ(CPath(entries[0].sendFile.c_str()).GetExtension(), std::string(".fls"));
    ASSERT_EQ(entries[0].documents.size(), 2u);
    // Compared by content, which shows that each path leads to a readable file with the right
    // attachment's text.
    EXPECT_EQ(ReadWholeFile(entries[0].documents[0]), "first");
    EXPECT_EQ(ReadWholeFile(entries[0].documents[1]), "second");
}

TEST_F(SubmitJournalTest, AJournalThatCannotBeWrittenFailsNoRequestAndIsShownOnce)
{
    MakePending();
    MakeSentFax();
    // A folder where the journal should be: no line can be written to it.
    ASSERT_TRUE(MakeDirectory(temp.File("data")));
    ASSERT_TRUE(MakeDirectory(journalPath));
    ASSERT_TRUE(SubmitCopy());
    ASSERT_TRUE(SubmitCopy());
    // Both requests were queued although neither reached the journal, and the two failures gave
    // one message.
    EXPECT_EQ(LiveRecords(pending).size(), 2u);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("could not be recorded in the journal"), std::string::npos) << prompt.messages[0];
    EXPECT_NE(prompt.messages[0].find(journalPath), std::string::npos) << prompt.messages[0];

    // Once a write succeeds, the next failure is shown again.
    ASSERT_TRUE(Platform::RemoveDirectory(journalPath.c_str()));
    ASSERT_TRUE(SubmitCopy());
    // Only the third submission is in the journal; the two that failed earlier are not added
    // afterwards.
    EXPECT_EQ(Entries().size(), 1u);
    // The journal is now a file and has to go before a folder can take its path and make writing
    // fail again.
    ASSERT_EQ(remove(journalPath.c_str()), 0);
    ASSERT_TRUE(MakeDirectory(journalPath));
    ASSERT_TRUE(SubmitCopy());
    // One message from the first submission and one from the fourth; all four requests are
    // pending.
    EXPECT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(LiveRecords(pending).size(), 4u);
}

}  // namespace
