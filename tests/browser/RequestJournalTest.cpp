// The journal of requests: its lines read back as written, a cut-off last line removed and told
// once, damaged lines left out, old lines neither listed nor kept, and real processes appending
// at once, dying in the middle of a line, and appending while another drops old lines.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "browser/RequestJournal.h"
#include "platform/Process.h"
#include "storage/FileTime.h"
#include "storage/LockFile.h"
#include "storage/SettingsFile.h"
#include "tests/platform/ChildHandshake.h"
#include "tests/TestSupport.h"

namespace {

constexpr int64_t kDay = 86400;

int64_t Now()
{
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    return now.GetSecondsSince1970();
}

CJournalEntry Entry(const std::string& subject, int64_t written)
{
    CJournalEntry entry;
    entry.written = written;
    entry.user = "alice";
    entry.sourceTable = "\\\\FAXSRV\\FAX\\sendlog.dbf";
    entry.sourceRecord = 12;
    entry.sourceTime = "2024-05-19 10:11:12";
    entry.sourceNumber = "+44 20 7946 0001";
    entry.pendingTable = "\\\\FAXSRV\\FAX\\pending.dbf";
    entry.record = 7;
    entry.submitted = "2024-05-19 12:11:12";
    entry.number = "+44 20 7946 0002";
    entry.subject = subject;
    entry.sendFile = "\\\\FAXSRV\\FAX\\Attach\\PxQ00001.fls";
    entry.keyFile = "\\\\FAXSRV\\FAX\\Attach\\PxQ00002.txt";
    entry.documents = {"\\\\FAXSRV\\FAX\\Attach\\PxQ00003.TIF", "\\\\FAXSRV\\FAX\\Attach\\PxQ00004.doc"};
    return entry;
}

std::vector<std::string> Subjects(const std::vector<CJournalEntry>& entries)
{
    std::vector<std::string> subjects;
    for (const CJournalEntry& entry : entries)
        subjects.push_back(entry.subject);
    return subjects;
}

// Appends entries "NAME 0" .. "NAME COUNT-1" to the journal, each once its lock is had.
ORVANE_CHILD(AppendJournalEntries)
{
    CRequestJournal journal(args.at(0));
    const int count = std::stoi(args.at(2));
    for (int i = 0; i < count; ++i) {
        std::string problem;
        std::string note;
        if (!journal.Append(Entry(args.at(1) + " " + std::to_string(i), Now()), Now(), problem, note))
            return 1;
    }
    return 0;
}

// Takes the journal's lock, writes the first half of a line into the journal and reports,
// then waits, holding the lock, until it is killed.
ORVANE_CHILD(TearJournalLine)
{
    CLockFile lock;
    const std::string path = args.at(2);
    bool torn = lock.Lock((path + ".lock").c_str(), CRequestJournal::LOCK_WAIT) != FALSE;
    const std::string line = CRequestJournal::FormatLine(Entry("torn", Now()));
    Platform::CFileHandle file;
    uint64_t size = 0;
    DWORD written = 0;
    torn = torn &&
           file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE,
                     Platform::Disposition::OpenAlways) &&
           file.GetSize(&size) && file.WriteAt(size, line.data(), DWORD(line.size() / 2), &written);
    WriteWholeFile(args.at(3), std::to_string(Platform::GetCurrentProcessId()));
    return CChildHandshake::ReportAndWait(args, torn);
}

class RequestJournalTest : public testing::Test {
protected:
    std::vector<CJournalEntry> Read(std::string* note = nullptr, int64_t now = Now())
    {
        std::vector<CJournalEntry> entries;
        std::string problem;
        std::string told;
        EXPECT_TRUE(journal.Read(now, entries, problem, told)) << problem;
        if (note)
            *note = told;
        return entries;
    }

    void Append(const CJournalEntry& entry, std::string* note = nullptr, int64_t now = Now())
    {
        std::string problem;
        std::string told;
        EXPECT_TRUE(journal.Append(entry, now, problem, told)) << problem;
        if (note)
            *note = told;
    }

    CTempDirectory directory;
    // In a folder not made yet: the first append makes it.
    std::string path = directory.File("orvane/requests.jsonl");
    CRequestJournal journal{path};
};

TEST_F(RequestJournalTest, ALineReadsBackAsItWasWritten)
{
    // cp1252 texts of the tables (e acute, the euro sign) go into the file as UTF-8.
    const CJournalEntry entry = Entry("Caf\xE9 \x80 \"quoted\"\tand\\back", 1716113472);
    const std::string line = CRequestJournal::FormatLine(entry);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_NE(line.find("\"written\": \"2024-05-19T10:11:12Z\""), std::string::npos) << line;
    EXPECT_NE(line.find("Caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos) << line;
    CJournalEntry read;
    std::string error;
    ASSERT_TRUE(CRequestJournal::ParseLine(line.substr(0, line.size() - 1), read, error)) << error;
    EXPECT_EQ(CRequestJournal::FormatLine(read), line);
    EXPECT_EQ(read.subject, entry.subject);
    EXPECT_EQ(read.documents, entry.documents);
    EXPECT_EQ(read.record, 7);
    // Lines that are no request of the journal.
    for (const char* text : {"{}", "[]", "{\"written\": \"yesterday\", \"source\": {}, \"documents\": []}",
                             "{\"written\": \"2024-05-19T10:11:12Z\", \"source\": {\"table\": \"t\", \"record\": 1, "
                             "\"number\": \"\"}, \"pending\": \"p\", \"record\": 1, \"number\": \"\", \"subject\": "
                             "\"\xCE\xB1\", \"sendFile\": \"\", \"keyFile\": \"\", \"documents\": []}"})
        EXPECT_FALSE(CRequestJournal::ParseLine(text, read, error)) << text;
}

TEST_F(RequestJournalTest, EntriesAreListedInTheOrderWritten)
{
    std::string note;
    EXPECT_TRUE(Read(&note).empty());
    EXPECT_EQ(note, "");
    for (const char* subject : {"first", "second", "third"})
        Append(Entry(subject, Now()), &note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(Subjects(Read()), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(RequestJournalTest, ACutOffLastLineIsRemovedAndToldOnce)
{
    Append(Entry("whole", Now()));
    const std::string torn = CRequestJournal::FormatLine(Entry("torn", Now()));
    WriteWholeFile(path, ReadWholeFile(path) + torn.substr(0, torn.size() / 2));
    std::string note;
    EXPECT_EQ(Subjects(Read(&note)), std::vector<std::string>{"whole"});
    EXPECT_NE(note.find("cut off"), std::string::npos) << note;
    EXPECT_NE(note.find("removed"), std::string::npos) << note;
    EXPECT_EQ(Subjects(Read(&note)), std::vector<std::string>{"whole"});
    EXPECT_EQ(note, "");
    // An append after a cut-off line removes it and tells so; its own line is whole.
    WriteWholeFile(path, ReadWholeFile(path) + torn.substr(0, 10));
    Append(Entry("after", Now()), &note);
    EXPECT_NE(note.find("cut off"), std::string::npos) << note;
    EXPECT_EQ(Subjects(Read(&note)), (std::vector<std::string>{"whole", "after"}));
    EXPECT_EQ(note, "");
}

TEST_F(RequestJournalTest, DamagedLinesAreNamedAndLeftOut)
{
    Append(Entry("first", Now()));
    WriteWholeFile(path, ReadWholeFile(path) + "edited by hand\n");
    Append(Entry("third", Now()));
    std::string note;
    EXPECT_EQ(Subjects(Read(&note)), (std::vector<std::string>{"first", "third"}));
    EXPECT_NE(note.find("Line(s) 2 "), std::string::npos) << note;
}

TEST_F(RequestJournalTest, OldLinesAreNotListedAndTheNextAppendDropsThem)
{
    CTempDirectory settingsFolder;
    const std::string settingsPath = settingsFolder.File("Orvane.ini");
    EXPECT_EQ(CRequestJournal::ReadKeepDays(CSettingsFile(settingsPath.c_str())), 90);
    WriteWholeFile(settingsPath, "[Requests]\r\nJournalDays=30\r\n");
    CRequestJournal thirty(path, CRequestJournal::ReadKeepDays(CSettingsFile(settingsPath.c_str())));
    EXPECT_EQ(thirty.GetKeepDays(), 30);

    // Lines written long ago, with nothing appended since they became old.
    const int64_t now = Now();
    ASSERT_TRUE(MakeDirectory(directory.File("orvane")));
    WriteWholeFile(path, CRequestJournal::FormatLine(Entry("100 days", now - 100 * kDay)) +
                             CRequestJournal::FormatLine(Entry("40 days", now - 40 * kDay)) +
                             CRequestJournal::FormatLine(Entry("29 days", now - 29 * kDay)));
    std::vector<CJournalEntry> entries;
    std::string problem, note;
    EXPECT_EQ(Subjects(Read(nullptr, now)), (std::vector<std::string>{"40 days", "29 days"}));
    ASSERT_TRUE(thirty.Read(now, entries, problem, note));
    EXPECT_EQ(Subjects(entries), std::vector<std::string>{"29 days"});
    EXPECT_NE(ReadWholeFile(path).find("100 days"), std::string::npos);
    // An append drops every line older than the bound from the file.
    ASSERT_TRUE(thirty.Append(Entry("today", now), now, problem, note)) << problem;
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.find("100 days"), std::string::npos);
    EXPECT_EQ(bytes.find("40 days"), std::string::npos);
    EXPECT_EQ(Subjects(Read(nullptr, now)), (std::vector<std::string>{"29 days", "today"}));
    // The oldest line now less than a day past the bound: no rewrite for every append.
    WriteWholeFile(path, CRequestJournal::FormatLine(Entry("30.5 days", now - 30 * kDay - kDay / 2)));
    ASSERT_TRUE(thirty.Append(Entry("again", now), now, problem, note)) << problem;
    EXPECT_NE(ReadWholeFile(path).find("30.5 days"), std::string::npos);
}

TEST_F(RequestJournalTest, AJournalThatCannotBeWrittenIsSaidSo)
{
    ASSERT_TRUE(MakeDirectory(directory.File("orvane")));
    ASSERT_TRUE(MakeDirectory(path));
    std::string problem, note;
    EXPECT_FALSE(journal.Append(Entry("lost", Now()), Now(), problem, note));
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
    std::vector<CJournalEntry> entries;
    EXPECT_FALSE(journal.Read(Now(), entries, problem, note));
}

TEST_F(RequestJournalTest, TwoProcessesAppendingAtOnceNeverMixTheirLines)
{
    constexpr int kEach = 150;
    const pid_t first = SpawnChild("AppendJournalEntries", {path, "first", std::to_string(kEach)});
    const pid_t second = SpawnChild("AppendJournalEntries", {path, "second", std::to_string(kEach)});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitChild(first), 0);
    EXPECT_EQ(WaitChild(second), 0);
    std::string note;
    const std::vector<std::string> subjects = Subjects(Read(&note));
    EXPECT_EQ(note, "");
    ASSERT_EQ(subjects.size(), size_t(2 * kEach));
    // Each process's lines whole and in its own order.
    int next[2] = {0, 0};
    for (const std::string& subject : subjects) {
        const int child = subject.compare(0, 6, "first ") == 0 ? 0 : 1;
        EXPECT_EQ(subject, (child == 0 ? "first " : "second ") + std::to_string(next[child]));
        ++next[child];
    }
}

TEST_F(RequestJournalTest, AWriterKilledInTheMiddleOfALineLosesNothingElse)
{
    Append(Entry("before", Now()));
    const std::string report = directory.File("writer");
    CChildHandshake writer;
    ASSERT_TRUE(writer.Start("TearJournalLine", {path, report}));
    const long long child = std::stoll(ReadWholeFile(report));
    // An appender waits for the dying writer's lock, gets it once the writer is gone and
    // removes the half line it left.
    std::string note;
    BOOL appended = FALSE;
    std::thread appender([&] {
        std::string problem;
        appended = journal.Append(Entry("after", Now()), Now(), problem, note);
    });
    EXPECT_TRUE(KillChild(pid_t(child)));
    appender.join();
    EXPECT_EQ(writer.Finish(), kKilledStatus);
    EXPECT_TRUE(appended);
    EXPECT_NE(note.find("cut off"), std::string::npos) << note;
    std::string again;
    EXPECT_EQ(Subjects(Read(&again)), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(again, "");
}

TEST_F(RequestJournalTest, DroppingOldLinesLosesNoLineThatAnotherProcessAppends)
{
    // Old lines enough that their rewrite takes a while.
    const int64_t now = Now();
    std::string old;
    for (int i = 0; i < 20000; ++i)
        old += CRequestJournal::FormatLine(Entry("old " + std::to_string(i), now - 200 * kDay));
    ASSERT_TRUE(MakeDirectory(directory.File("orvane")));
    WriteWholeFile(path, old);
    constexpr int kLines = 200;
    const pid_t other = SpawnChild("AppendJournalEntries", {path, "other", std::to_string(kLines)});
    ASSERT_GT(other, 0);
    Append(Entry("pruning", now), nullptr, now);
    EXPECT_EQ(WaitChild(other), 0);
    const std::vector<std::string> subjects = Subjects(Read(nullptr, now));
    std::vector<std::string> others;
    for (const std::string& subject : subjects) {
        EXPECT_NE(subject.compare(0, 4, "old "), 0) << subject;
        if (subject.compare(0, 6, "other ") == 0)
            others.push_back(subject);
    }
    EXPECT_EQ(others.size(), size_t(kLines));
    EXPECT_EQ(subjects.size(), size_t(kLines + 1));
    // Whichever append came first dropped the old lines from the file.
    EXPECT_EQ(ReadWholeFile(path).find("\"old "), std::string::npos);
}

}  // namespace
