// The journal's states against a share that the fax server simulator works: copies of faxes
// written by Submit (which records them in the journal), faxsim sending the due ones, and
// orvane-query --journal telling each request's state as the share shows it then, checked
// against the send log and the queue read independently.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "browser/JournalRecorder.h"
#include "browser/RequestJournal.h"
#include "browser/SendRecord.h"
#include "tests/ScriptedPrompt.h"
#include "storage/FileTime.h"
#include "storage/JsonValue.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/DbfWriter.h"
#include "tools/QueueLayout.h"
#include "tools/RecordFiller.h"

namespace {

class JournalStatesTest : public testing::Test {
protected:
    JournalStatesTest()
    {
        MakeDirectory(share);
        MakeDirectory(share + "/docs");
        CJournalRecorder::SetJournalFile(journal);
    }
    ~JournalStatesTest() override { CJournalRecorder::SetJournalFile(""); }

    // The send log's faxes A to F, each with a document of its own, and an empty queue.
    void MakeShare()
    {
        const CQueueLayout layout(CQueueLayout::Kind::Send);
        ASSERT_TRUE(layout.CreateTable((share + "/pending.dbf").c_str()));
        CDbfWriter writer;
        layout.AddFields(writer);
        ASSERT_TRUE(writer.Create(sendLog.c_str()));
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
            const std::string document = share + "/docs/" + name + ".txt";
            WriteWholeFile(document, std::string("document ") + name);
            ASSERT_TRUE(writer.AddRecord(layout.OrderValues({{"SUBJECT", name},
                                                             {"PRI_DEST", "+44 20 7946 0181"},
                                                             {"SEND_FILE", document},
                                                             {"PRIORITY", "R"},
                                                             {"STATUS", "3011"},
                                                             {"COMP_DATE", "20240101"},
                                                             {"COMP_TIME", "100000"}})));
        }
        ASSERT_TRUE(writer.Close());
    }

    // Submit of send log record i, as the resubmit dialog makes it.
    void Resubmit(long record)
    {
        CSendRecord source(nullptr, sendLog.c_str(), record);
        ASSERT_TRUE(source.Lock());
        ASSERT_TRUE(prompt.Show(source.Submit(prompt)));
        source.Unlock();
    }

    // Changes the queue's record of the request of subject name.
    template <typename Change>
    void ChangeRequest(const char* subject, Change change)
    {
        CQueueTable queue((share + "/pending.dbf").c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                          Platform::SHARE_READ_WRITE);
        ASSERT_TRUE(queue.Open());
        ASSERT_TRUE(queue.Lock());
        for (BOOL more = queue.First(); more; more = queue.Next()) {
            if (CRecordFiller::GetText(queue, "SUBJECT") == subject) {
                change(queue);
                break;
            }
        }
        queue.Unlock();
    }

    CTempDirectory temp;
    std::string share = temp.File("share");
    std::string sendLog = share + "/sendlog.dbf";
    std::string journal = temp.File("requests.jsonl");
    CScriptedPrompt prompt;
};

TEST_F(JournalStatesTest, EachRequestIsFoundWhereTheShareHasItNow)
{
    ASSERT_NO_FATAL_FAILURE(MakeShare());
    for (long record = 0; record < 6; ++record)
        ASSERT_NO_FATAL_FAILURE(Resubmit(record));
    EXPECT_TRUE(prompt.messages.empty());
    // D and E are deferred to a day far ahead, so that the server leaves them; E has been
    // accepted by it; F has been deleted from the queue.
    for (const char* subject : {"D", "E"}) {
        ChangeRequest(subject, [](CQueueTable& queue) {
            CRecordFiller filler(queue);
            filler.SetLogical("DEFERRED", TRUE);
            filler.SetDateTime("DEF_DATE/TIME", SYSTEMTIME{2099, 1, 0, 1, 0, 0, 0, 0});
            queue.Update();
        });
    }
    ChangeRequest("E", [](CQueueTable& queue) {
        CRecordFiller(queue).SetDateTime("ACC_DATE/TIME", SYSTEMTIME{2024, 1, 0, 1, 12, 0, 0, 0});
        queue.Update();
    });
    ChangeRequest("F", [](CQueueTable& queue) { queue.Delete(); });
    // A request written into a queue that this machine cannot reach.
    CJournalEntry away;
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    away.written = now.GetSecondsSince1970();
    away.pendingTable = "\\\\NOSUCHSERVER\\FAX\\pending.dbf";
    away.subject = "away";
    away.sendFile = "\\\\NOSUCHSERVER\\FAX\\Attach\\PxQ00001.TIF";
    WriteWholeFile(journal, ReadWholeFile(journal) + CRequestJournal::FormatLine(away));

    const CToolRun faxsim =
        RunTool("faxsim", {share, "--pace", "0", "--seconds", "60", "--seed", "7", "--receive", "0", "--operations", "3"});
    ASSERT_EQ(faxsim.status, 0) << faxsim.errors;
    const CToolRun run = RunTool("orvane-query", {"--journal=" + journal, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.errors;

    // What the share holds, read here: the results of the send log by document, the queue's
    // requests by subject.
    std::map<std::string, CLiveRecord> results;
    for (const CLiveRecord& record : ReadLiveRecords(sendLog)) {
        if (record.at("SUBJECT").size() == 1 && record.at("SEND_FILE").find("Attach") != std::string::npos)
            results[record.at("SEND_FILE")] = record;
    }
    EXPECT_EQ(results.size(), 3u);
    std::map<std::string, CLiveRecord> queued;
    for (const CLiveRecord& record : ReadLiveRecords(share + "/pending.dbf"))
        queued[record.at("SUBJECT")] = record;

    CJsonValue output;
    std::string error;
    ASSERT_TRUE(CJsonValue::Parse(run.output, output, error)) << error << "\n" << run.output;
    ASSERT_NE(output.Find("rows"), nullptr);
    const std::vector<CJsonValue>& rows = output.Find("rows")->GetItems();
    ASSERT_EQ(rows.size(), 7u);
    std::map<std::string, std::string> states;
    for (const CJsonValue& row : rows) {
        const std::string subject = row.GetMemberString("subject");
        const std::string state = row.GetMemberString("state");
        states[subject] = state;
        const auto documents = row.Find("documents")->GetItems();
        if (subject == "away")
            continue;
        ASSERT_EQ(documents.size(), 1u) << subject;
        const auto result = results.find(documents[0].GetString());
        if (result != results.end()) {
            EXPECT_EQ(state, result->second.at("STATUS") == "0" ? "Sent" : "Failed") << subject;
            EXPECT_EQ(row.GetMemberString("foundIn"), sendLog + " #" + result->second.at("#")) << subject;
            int64_t count = 0;
            EXPECT_TRUE(row.Find("results")->GetInteger(count));
            EXPECT_EQ(count, 1) << subject;
        }
    }
    for (const char* sent : {"A", "B", "C"})
        EXPECT_TRUE(states[sent] == "Sent" || states[sent] == "Failed") << sent << ": " << states[sent];
    EXPECT_EQ(states["D"], "Waiting");
    EXPECT_EQ(states["E"], "Taken");
    EXPECT_EQ(states["F"], "Not found");
    EXPECT_EQ(states["away"], "Unknown");
    EXPECT_EQ(queued.count("D") + queued.count("E"), 2u);
}

}  // namespace
