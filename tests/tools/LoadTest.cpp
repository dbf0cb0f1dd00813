// The queue under load, with real processes: faxsim works the pending queue while four users
// write requests into it (the copy of an outgoing fax, Submit, and the form of the resubmit
// dialog, SubmitFromForm, by turns) and two others run queries over the queue and the send log.
//
// Each request is marked by its writer K and number N: SUBJECT "writer-K-N", SENDER_1 "K",
// SEND_TO_1 "N" and PRI_DEST a number made from both, so that a record that was read half
// written shows. Afterwards every request stands exactly once in the queue or the send log, no
// process saw a torn record, and none failed - a lock or read that fails after the table
// engine's whole retry schedule is a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>

#include "browser/SendRecord.h"
#include "platform/Clock.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/ScriptedPrompt.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "query/ResultCell.h"
#include "query/ResultRow.h"
#include "storage/Path.h"
#include "submission/ResubmitForm.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/CountedTable.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"
#include "tools/QueueLayout.h"
#include "tools/RecordFiller.h"
#include "tools/TiffPage.h"

namespace {

constexpr int kWriters = 4;
constexpr int kRequestsPerWriter = 200;
constexpr int kReaders = 2;
constexpr DWORD kReaderLimit = 120000;  // a reader that is never told to stop ends here
constexpr DWORD kSlowSubmission = 100;  // as long as the first wait of the retry schedule
// Milliseconds between the writers' first unique file names: more names than one writer makes.
constexpr DWORD kCounterSpacing = 500;
constexpr DWORD kReadWrite = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
constexpr DWORD kShareReadWrite = Platform::SHARE_READ_WRITE;

std::string Destination(int writer, int number)
{
    char text[32];
    snprintf(text, sizeof text, "+44 20 7946 %04d", (writer * 7919 + number * 104729) % 10000);
    return text;
}

// A request's four marked fields agree; the writers' source faxes pass as they are.
bool IsWhole(const std::string& subject, const std::string& sender, const std::string& to,
             const std::string& destination)
{
    if (subject.rfind("source-", 0) == 0)
        return true;
    int writer = 0;
    int number = 0;
    char rest = 0;
    if (sscanf(subject.c_str(), "writer-%d-%d%c", &writer, &number, &rest) != 2)
        return false;
    return sender == std::to_string(writer) && to == std::to_string(number) &&
           destination == Destination(writer, number);
}

std::map<std::string, long> ReadReport(const std::string& path)
{
    std::map<std::string, long> figures;
    std::istringstream lines(ReadWholeFile(path));
    std::string name;
    long value = 0;
    while (lines >> name >> value)
        figures[name] = value;
    return figures;
}

void WriteReport(const std::string& path, const std::map<std::string, long>& figures,
                 const std::string& notes = "")
{
    std::string text;
    for (const auto& [name, value] : figures)
        text += name + " " + std::to_string(value) + "\n";
    WriteWholeFile(path, text);
    if (!notes.empty())
        WriteWholeFile(path + ".notes", notes);
}

// The share: an empty queue and receive log, and a send log holding each writer's source fax
// with its document (writer 4: a send list of two) and key file.
void MakeShare(const std::string& share)
{
    mkdir(share.c_str(), 0755);
    mkdir((share + "/Docs").c_str(), 0755);
    ASSERT_TRUE(
        CQueueLayout(CQueueLayout::Kind::Send).CreateTable((share + "/pending.dbf").c_str()));
    ASSERT_TRUE(
        CQueueLayout(CQueueLayout::Kind::Receive).CreateTable((share + "/recvlog.dbf").c_str()));
    const CQueueLayout layout(CQueueLayout::Kind::Send);
    CDbfWriter writer;
    layout.AddFields(writer);
    ASSERT_TRUE(writer.Create((share + "/sendlog.dbf").c_str()));
    for (int k = 1; k <= kWriters; ++k) {
        const std::string document = share + "/Docs/source-" + std::to_string(k) + ".TIF";
        ASSERT_TRUE(CTiffPage::WriteDocument(
            document.c_str(),
            {CTiffPage::MakeLetter(FALSE, "LOAD TEST", "WRITER " + std::to_string(k), {})}));
        std::string sendFile = document;
        if (k == kWriters) {
            sendFile = share + "/Docs/source-list.fls";
            WriteWholeFile(sendFile, document + "\r\n" + document + "\r\n");
        }
        const std::string key = share + "/Docs/key-" + std::to_string(k) + ".txt";
        WriteWholeFile(key, "Message of writer " + std::to_string(k));
        ASSERT_TRUE(writer.AddRecord(layout.OrderValues({
            {"IDENT", "SOURCE"},
            {"SUBJECT", "source-" + std::to_string(k)},
            {"SEND_FILE", sendFile},
            {"KEY_FILE", key},
            {"USER_ID", "LOAD"},
            {"ACCOUNT", "TEST"},
            {"PRIORITY", "R"},
            {"STATUS", "0"},
            {"SUB_DATE", "20261201"},
            {"SUB_TIME", "090000"},
            {"COMP_DATE", "20261201"},
            {"COMP_TIME", "090500"},
        })));
    }
    ASSERT_TRUE(writer.Close());
}

void WriteReaderQuery(const std::string& path, const std::string& share)
{
    CQueryFileWriter query(0);
    query.AddTable((share + "/pending.dbf").c_str());
    query.AddTable((share + "/sendlog.dbf").c_str());
    for (const char* name : {"SUBJECT", "SENDER_1", "SEND_TO_1", "PRI_DEST"})
        query.AddColumn(0, 1, 120, 60, name, name);
    query.AddColumn(3, 0, 120, 40, "SUB_DATE/TIME", "Submission Date/Time");
    query.AddCriterion("STATUS", ">=", "0");
    ASSERT_TRUE(query.Write(path.c_str()));
}

// One copy of the source fax through Submit, holding the source's lock as the resubmit dialog
// does.
BOOL SubmitCopy(CSendRecord& source, CScriptedPrompt& prompt, int writer, int number)
{
    if (!source.Lock())
        return FALSE;
    source.SetFieldText("SUBJECT",
                        ("writer-" + std::to_string(writer) + "-" + std::to_string(number)).c_str(),
                        FALSE);
    source.SetFieldText("SENDER_1", std::to_string(writer).c_str(), FALSE);
    source.SetFieldText("SEND_TO_1", std::to_string(number).c_str(), FALSE);
    source.SetFieldText("PRI_DEST", Destination(writer, number).c_str(), FALSE);
    const BOOL submitted = prompt.Show(source.Submit(prompt));
    source.Unlock();
    return submitted;
}

// One request from the form of the copy-and-send dialog, with one attachment and, every other
// time, a message.
BOOL SubmitForm(CSendRecord& source, CScriptedPrompt& prompt, const std::string& document, int writer,
                int number)
{
    CResubmitForm form;
    form.outgoing = &source;
    form.number = Destination(writer, number);
    form.from1 = std::to_string(writer);
    form.from2 = "Load test";
    form.to1 = std::to_string(number);
    form.subject = "writer-" + std::to_string(writer) + "-" + std::to_string(number);
    form.attachments = {document};
    if (number % 4 == 0)
        form.message = "Message " + form.subject;
    form.priority = "Urgent";
    form.sendType = "FAX";
    return prompt.Show(form.SubmitFromForm(prompt));
}

// Users start their programs at different times, so the counters of their unique file names
// (which begin at the tick count of the first name) lie apart: the writer makes its first name
// at a time of its own, then says it is ready and waits for the common start. (Programs started
// within the same few milliseconds would collide on every name: see the report.)
bool StartTogether(const std::string& share, int writer, const std::string& ready,
                   const std::string& start)
{
    Platform::Sleep(DWORD(writer - 1) * kCounterSpacing);
    const CPath attach((share + "/Attach").c_str());
    Platform::CreateDirectory(attach.GetText());
    char name[256];
    Platform::CFileHandle file;
    if (!attach.CreateUniqueFile(name, sizeof name, "PxQ", ".tmp", file))
        return false;
    file.Close();
    Platform::DeleteFile(name);
    WriteWholeFile(ready, "");
    for (DWORD waited = 0; !PathExists(start); waited += 5) {
        if (waited > kReaderLimit)
            return false;
        Platform::Sleep(5);
    }
    return true;
}

}  // namespace

// args: share, writer, requests, report, ready file, start file.
ORVANE_CHILD(LoadSubmitter)
{
    const std::string share = args.at(0);
    const int writer = std::stoi(args.at(1));
    const int requests = std::stoi(args.at(2));
    CScriptedPrompt prompt;
    const std::string sendLog = share + "/sendlog.dbf";
    const std::string document = share + "/Docs/source-" + std::to_string(writer) + ".TIF";
    std::map<std::string, long> figures = {{"failures", 0}, {"slow", 0}, {"longest", 0}};
    std::string notes;
    if (!StartTogether(share, writer, args.at(4), args.at(5)))
        return 2;
    for (int number = 1; number <= requests; ++number) {
        const DWORD start = Platform::GetTickCount();
        // A dialog of its own for each request: its record objects, the source's lock with
        // them, are released when it closes.
        CSendRecord source(nullptr, sendLog.c_str(), writer - 1);
        if (source.GetTable() && source.GetTable()->GetCurrentRecord() != writer - 1) {
            ++figures["failures"];
            notes += "request " + std::to_string(number) +
                     ": the source could not be read, error " +
                     std::to_string(Platform::GetLastError()) + "\n";
            continue;
        }
        const BOOL submitted = number % 2 ? SubmitCopy(source, prompt, writer, number)
                                          : SubmitForm(source, prompt, document, writer, number);
        const long took = long(Platform::GetTickCount() - start);
        figures["longest"] = std::max(figures["longest"], took);
        const char* kind = number % 2 ? "longestCopy" : "longestForm";
        figures[kind] = std::max(figures[kind], took);
        figures["slow"] += took >= long(kSlowSubmission);
        if (!submitted) {
            ++figures["failures"];
            notes += "request " + std::to_string(number) + " (" +
                     (number % 2 ? "Submit" : "SubmitFromForm") + ") failed, error " +
                     std::to_string(Platform::GetLastError()) + "\n";
        }
    }
    for (const std::string& message : prompt.messages)
        notes += "message: " + message + "\n";
    WriteReport(args.at(3), figures, notes);
    return figures["failures"] == 0 ? 0 : 1;
}

// args: share, query file, stop file, report. Runs the query through the record set and scans
// the queue and the send log itself, checking every live record it sees, until told to stop.
// The record set ends a table quietly at a read that fails; the scans of its own tell.
ORVANE_CHILD(LoadReader)
{
    const std::string share = args.at(0);
    std::map<std::string, long> figures = {{"runs", 0},     {"records", 0}, {"torn", 0},
                                           {"failures", 0}, {"waits", 0},   {"cut", 0}};
    std::string notes;
    const DWORD start = Platform::GetTickCount();
    while (!PathExists(args.at(2)) && Platform::GetTickCount() - start < kReaderLimit) {
        Platform::CFileHandle file;
        if (!file.Open(args.at(1).c_str(), kReadWrite, kShareReadWrite,
                       Platform::Disposition::OpenExisting))
            return 2;
        CQueryDefinition definition(&file);
        CRecordSet recordSet(nullptr);
        const CQueryResult* result = recordSet.Run(&definition, FALSE, TRUE, TRUE);
        ++figures["runs"];
        if (!result) {
            ++figures["failures"];
            notes += "a query run found a table it could not open, error " +
                     std::to_string(Platform::GetLastError()) + "\n";
        }
        for (int i = 0; result && i < result->GetRowCount(); ++i) {
            const CResultRow& row = *result->GetRow(i);
            ++figures["records"];
            if (!IsWhole(row.GetCell(0).GetText(), row.GetCell(1).GetText(),
                         row.GetCell(2).GetText(), row.GetCell(3).GetText())) {
                ++figures["torn"];
                notes += std::string("query row: ") + row.GetCell(0).GetText() + "\n";
            }
        }
        for (const char* name : {"pending.dbf", "sendlog.dbf"}) {
            CCountedTable table((share + "/" + name).c_str(), Platform::ACCESS_READ,
                                kShareReadWrite);
            BOOL more = table.CountedOpen() && table.CountedFirst();
            for (; more; more = table.CountedNext()) {
                ++figures["records"];
                const std::string subject = CRecordFiller::GetText(table, "SUBJECT");
                if (!IsWhole(subject, CRecordFiller::GetText(table, "SENDER_1"),
                             CRecordFiller::GetText(table, "SEND_TO_1"),
                             CRecordFiller::GetText(table, "PRI_DEST"))) {
                    ++figures["torn"];
                    notes += std::string(name) + " record " +
                             std::to_string(table.GetCurrentRecord()) + ": " + subject + "\n";
                }
            }
            // The end of the table, or a table that got shorter under the scan.
            const DWORD end = Platform::GetLastError();
            figures["cut"] += end == ERROR_HANDLE_EOF;
            if (end != ERROR_NO_MORE_ITEMS && end != ERROR_HANDLE_EOF) {
                ++figures["failures"];
                notes += std::string("scan of ") + name + " ended with error " +
                         std::to_string(end) + "\n";
            }
            figures["waits"] += long(table.GetWaits());
        }
    }
    WriteReport(args.at(3), figures, notes);
    return figures["torn"] == 0 && figures["failures"] == 0 ? 0 : 1;
}

// args: report, then faxsim's arguments.
ORVANE_CHILD(LoadFaxServer)
{
    const std::vector<std::string> arguments(args.begin() + 1, args.end());
    const CToolRun run = RunTool("faxsim", arguments);
    WriteWholeFile(args.at(0), run.output + run.errors);
    return run.status;
}

TEST(LoadTest, RequestsSurviveConcurrentWritersReadersAndTheFaxServer)
{
    CTempDirectory temp;
    const std::string share = temp.File("share");
    MakeShare(share);
    if (HasFatalFailure())
        return;
    const std::string query = temp.File("queue.qry");
    WriteReaderQuery(query, share);
    const std::string stop = temp.File("stop");
    const int requests = kWriters * kRequestsPerWriter;
    const auto began = std::chrono::steady_clock::now();

    // The server ends when it has worked off every request; its time limit only keeps a broken
    // run from hanging, so it is generous enough for a loaded machine and a sanitizer build.
    const pid_t server = SpawnChild(
        "LoadFaxServer", {temp.File("faxsim.txt"), share, "--operations", std::to_string(requests),
                          "--seconds", "240", "--pace", "0", "--receive", "0", "--seed", "7"});
    std::vector<pid_t> readers;
    for (int r = 1; r <= kReaders; ++r)
        readers.push_back(SpawnChild(
            "LoadReader", {share, query, stop, temp.File("reader-" + std::to_string(r))}));
    const std::string start = temp.File("start");
    std::vector<pid_t> writers;
    for (int k = 1; k <= kWriters; ++k)
        writers.push_back(SpawnChild("LoadSubmitter",
                                     {share, std::to_string(k), std::to_string(kRequestsPerWriter),
                                      temp.File("writer-" + std::to_string(k)),
                                      temp.File("ready-" + std::to_string(k)), start}));
    for (int k = 1; k <= kWriters; ++k) {
        while (!PathExists(temp.File("ready-" + std::to_string(k))) &&
               std::chrono::steady_clock::now() - began < std::chrono::seconds(20))
            Platform::Sleep(5);
    }
    const auto together = std::chrono::steady_clock::now();
    WriteWholeFile(start, "");
    std::vector<int> writerStatus;
    for (pid_t pid : writers)
        writerStatus.push_back(WaitChild(pid));
    const double submitted =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - together).count();
    WriteWholeFile(stop, "");
    std::vector<int> readerStatus;
    for (pid_t pid : readers)
        readerStatus.push_back(WaitChild(pid));
    const int serverStatus = WaitChild(server);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // What each process said.
    long slow = 0;
    long longest = 0;
    for (int k = 1; k <= kWriters; ++k) {
        const std::string report = temp.File("writer-" + std::to_string(k));
        const std::map<std::string, long> figures = ReadReport(report);
        EXPECT_EQ(writerStatus[size_t(k - 1)], 0) << "writer " << k << ":\n"
                                                  << ReadWholeFile(report + ".notes");
        slow += figures.count("slow") ? figures.at("slow") : 0;
        longest = std::max(longest, figures.count("longest") ? figures.at("longest") : 0);
    }
    long read = 0;
    long readerWaits = 0;
    long cut = 0;
    for (int r = 1; r <= kReaders; ++r) {
        const std::string report = temp.File("reader-" + std::to_string(r));
        std::map<std::string, long> figures = ReadReport(report);
        EXPECT_EQ(readerStatus[size_t(r - 1)], 0) << "reader " << r << ":\n"
                                                  << ReadWholeFile(report + ".notes");
        EXPECT_GT(figures["runs"], 0);
        read += figures["records"];
        readerWaits += figures["waits"];
        cut += figures["cut"];
    }
    const std::string serverReport = ReadWholeFile(temp.File("faxsim.txt"));
    EXPECT_EQ(serverStatus, 0) << serverReport;

    // Every request once, whole, in the queue or the send log.
    std::map<std::string, int> seen;
    for (const char* name : {"pending.dbf", "sendlog.dbf"}) {
        for (const CLiveRecord& record : ReadLiveRecords(share + "/" + name)) {
            const std::string& subject = record.at("SUBJECT");
            ++seen[subject];
            EXPECT_TRUE(IsWhole(subject, record.at("SENDER_1"), record.at("SEND_TO_1"),
                                record.at("PRI_DEST")))
                << name << " record " << record.at("#") << ": " << subject;
        }
    }
    int missing = 0;
    int twice = 0;
    for (int k = 1; k <= kWriters; ++k) {
        for (int n = 1; n <= kRequestsPerWriter; ++n) {
            const auto found = seen.find("writer-" + std::to_string(k) + "-" + std::to_string(n));
            missing += found == seen.end();
            twice += found != seen.end() && found->second > 1;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(seen.size(), size_t(requests + kWriters));

    printf(
        "load: %d requests from %d writers in %.1f s; %ld records read by %d readers "
        "(%ld scans cut short by a shrinking queue)\n",
        requests, kWriters, submitted, read, kReaders, cut);
    printf(
        "load: retry waits: readers %ld; submissions of 100 ms or more %ld, the longest %ld ms\n",
        readerWaits, slow, longest);
    printf("load: %s", serverReport.c_str());
    printf("load: wall time %.1f s\n", wall);
}
