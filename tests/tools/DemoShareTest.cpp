// orvane-demo: the share it makes (layout, records, files, query files), that the same seed
// makes the same share again, and that it never writes into directories it did not make.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <set>
#include <sstream>

#include "browser/PxQueueDoc.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "statustext/Pyrite.h"
#include "storage/StringBuffer.h"
#include "storage/TextList.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/DemoQueries.h"
#include "tools/DemoShare.h"

namespace {

// Reads the text as a decimal number, with an empty text counted as 0. Code 0 passes before
// statusClass is asked; another code fails only when its class is 3. Text that does not start with
// a number makes std::stoul throw, which ends the calling test as a failure.
bool IsKnownStatus(const std::string& text)
{
    const unsigned code = unsigned(std::stoul(text.empty() ? "0" : text));
    return code == 0 || statusClass(code) != 3;
}

// Splits at newlines, then at tabs, with no quoting or escapes. std::getline yields no cell after
// a final tab, so "a\t\tb" gives three cells but "a\t" gives one, and an empty line gives a row
// without cells. Rows can therefore be shorter than the header, and callers must check a cell's
// index first.
std::vector<std::vector<std::string>> ParseTsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The texts of the column captioned caption, header line left out.
std::multiset<std::string> ColumnTexts(const std::vector<std::vector<std::string>>& rows,
                                       const std::string& caption)
{
    // A multiset keeps repeated texts, so its size is the number of data rows and count() tells
    // how many rows hold a given word.
    std::multiset<std::string> texts;
    if (rows.empty())
        return texts;
    // When no caption matches, column ends up equal to the header's length, and rows no longer
    // than the header then give "". CheckQueryRuns rejects empty status texts, so a missing Status
    // column shows up there instead of passing unnoticed.
    size_t column = 0;
    while (column < rows[0].size() && rows[0][column] != caption)
        ++column;
    for (size_t i = 1; i < rows.size(); ++i)
        texts.insert(column < rows[i].size() ? rows[i][column] : "");
    return texts;
}

// Stands outside the fixture because the refusal test builds its own pair of directories for each
// case. The extra arguments follow the two directories, so a test can add options such as --seed.
CToolRun MakeDemoIn(const std::string& share, const std::string& queries,
                    const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {share, "--queries", queries};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTool("orvane-demo", args);
}

// googletest builds a new fixture for each TEST_F, so each test gets its own temporary directory.
// The constructor only works out the two paths and creates neither directory: a test that wants
// them to exist beforehand makes them itself. The Check methods expect a successful MakeDemo
// first.
class DemoShareTest : public testing::Test {
protected:
    DemoShareTest() : share(temp.File("share")), queries(temp.File("queries")) {}

    CToolRun MakeDemo(const std::vector<std::string>& extra = {}) const
    {
        return MakeDemoIn(share, queries, extra);
    }

    // The tables carry the fields of the field dictionary, typed as the server types them.
    void CheckLayout() const
    {
        // The type letters are compared with what CQueueTable reports for the field. Fields are
        // looked up by name, so neither their order in the table nor additional fields affect the
        // result.
        const struct {
            const char* table;
            std::vector<std::pair<const char*, char>> fields;
        } layouts[] = {
            {"sendlog.dbf",
             {{"IDENT", 'C'},          {"PRI_DEST", 'C'},      {"ALT_DEST", 'C'},
              {"ACT_DEST", 'C'},       {"SENDER_1", 'C'},      {"SENDER_2", 'C'},
              {"SEND_TO_1", 'C'},      {"SEND_TO_2", 'C'},     {"SUBJECT", 'C'},
              {"USER_ID", 'C'},        {"USER_TYPE", 'C'},     {"ACCOUNT", 'C'},
              {"PRIORITY", 'C'},       {"DEFERRED", 'L'},      {"SUB_DATE/TIME", 'T'},
              {"ACC_DATE/TIME", 'T'},  {"DEF_DATE/TIME", 'T'}, {"TRY_1_DATE/TIME", 'T'},
              {"COMP_DATE/TIME", 'T'}, {"STATUS", 'C'},        {"N_TRIES", 'N'},
              {"N_PAGES", 'N'},        {"PAGES_SENT", 'N'},    {"DURATION", 'N'},
              {"SPEED", 'N'},          {"SIG_QUAL", 'N'},      {"SIG_STRGTH", 'N'},
              {"SIG_NOISE", 'N'},      {"CALL_COST", 'N'},     {"TX_LINE", 'C'},
              {"TX_SERVER", 'C'},      {"SEND_CSID", 'C'},     {"RESOLUTION", 'L'},
              {"CIU_FILE", 'C'},       {"SEND_FILE", 'C'},     {"ARCH_FILE", 'C'},
              {"KEY_FILE", 'C'},       {"COVER_FILE", 'C'},    {"SEND_TYPE", 'C'},
              {"HEADER", 'C'}}},
            {"recvlog.dbf",
             {{"RECV_DATE/TIME", 'T'},
              {"RECV_CSID", 'C'},
              {"RECV_FILE", 'C'},
              {"PAGES", 'N'},
              {"DURATION", 'N'},
              {"SPEED", 'N'},
              {"STATUS", 'C'},
              {"VIEWED", 'L'},
              {"R_DIGITS", 'C'},
              {"MSN", 'C'},
              {"RX_LINE", 'C'},
              {"RX_SERVER", 'C'},
              {"PROTOCOL", 'C'},
              {"SIG_QUAL", 'N'},
              {"SIG_STRGTH", 'N'},
              {"SIG_NOISE", 'N'},
              {"USER_ID", 'C'},
              {"USER_TYPE", 'C'}}},
        };
        for (const auto& layout : layouts) {
            // pending.dbf is checked against the same field list as sendlog.dbf. The size test
            // picks that list out: it has 40 fields and the receive log's has 18, so for
            // recvlog.dbf the second name is empty and is skipped. Keep the lists on their own
            // sides of 20 when changing them.
            for (const char* table :
                 {layout.table, layout.fields.size() > 20 ? "pending.dbf" : ""}) {
                if (!*table)
                    continue;
                SCOPED_TRACE(table);
                CQueueTable queue((share + "/" + table).c_str(), Platform::ACCESS_READ,
                                  Platform::SHARE_READ | Platform::SHARE_WRITE);
                // A failed ASSERT returns from this helper only, not from the test that called it,
                // so the checks the test calls afterwards still run.
                ASSERT_TRUE(queue.Open());
                for (const auto& [name, type] : layout.fields) {
                    const int index = queue.FindField(name);
                    EXPECT_GE(index, 0) << name;
                    EXPECT_EQ(queue.GetFieldType(index), type) << name;
                }
            }
        }
    }

    // Requests waiting, deferred and cancelled; sent and failed faxes over months; read and unread
    // received ones.
    void CheckRecords() const
    {
        // Sorts each live request into one of three classes. The order of the tests matters:
        // priority "0" makes a request cancelled even if it is also deferred, and deferred needs
        // both the flag and a date. A flag without a date counts as waiting.
        std::map<std::string, int> pending;
        for (const CLiveRecord& record : Pending()) {
            EXPECT_TRUE(record.at("STATUS").empty() || record.at("STATUS") == "0");
            EXPECT_TRUE(record.at("COMP_DATE/TIME").empty());
            EXPECT_FALSE(record.at("SUB_DATE/TIME").empty());
            if (record.at("PRIORITY") == "0")
                ++pending["cancelled"];
            else if (record.at("DEFERRED") == "T" && !record.at("DEF_DATE/TIME").empty())
                ++pending["deferred"];
            else
                ++pending["waiting"];
        }
        // Comparing whole maps also fails when a class is absent, since its key would be missing.
        // The three counts add up to 37 live requests.
        EXPECT_EQ(pending,
                  (std::map<std::string, int>{{"cancelled", 5}, {"deferred", 8}, {"waiting", 24}}));
        CQueueTable queue((share + "/pending.dbf").c_str(), Platform::ACCESS_READ,
                          Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(queue.Open());
        // GetRecordCount includes deleted records while Pending() leaves them out: 40 records less
        // 3 deleted ones are the 37 counted above.
        EXPECT_EQ(queue.GetRecordCount(), 40u);  // three of them deleted

        int sent = 0, failed = 0;
        std::set<std::string> months;
        for (const CLiveRecord& record : SendLog()) {
            EXPECT_TRUE(IsKnownStatus(record.at("STATUS"))) << record.at("STATUS");
            EXPECT_FALSE(record.at("COMP_DATE/TIME").empty());
            EXPECT_FALSE(record.at("TX_SERVER").empty());
            if (record.at("STATUS") == "0") {
                ++sent;
                EXPECT_EQ(record.at("PAGES_SENT"), record.at("N_PAGES"));
            } else {
                ++failed;
            }
            // Takes the text before the first slash as the month, so a date starting "11/05/" adds
            // "11". The year is not part of the key, and the same month in two years counts once.
            months.insert(
                record.at("SUB_DATE/TIME").substr(0, record.at("SUB_DATE/TIME").find('/')));
        }
        // The total is exact and the split is given by bounds. With 120 records, more than 80 sent
        // and more than 10 failed, sent must lie between 81 and 109.
        EXPECT_EQ(sent + failed, 120);
        EXPECT_GT(sent, 80);
        EXPECT_GT(failed, 10);
        EXPECT_GE(months.size(), 5u);

        int viewed = 0, unread = 0;
        for (const CLiveRecord& record : ReceiveLog()) {
            EXPECT_TRUE(IsKnownStatus(record.at("STATUS"))) << record.at("STATUS");
            (record.at("VIEWED") == "T" ? viewed : unread)++;
        }
        // Together with the two bounds below, 60 received faxes leave between 4 and 29 unread.
        EXPECT_EQ(viewed + unread, 60);
        EXPECT_GT(unread, 3);
        EXPECT_GT(viewed, unread);
    }

    // Documents, send lists and key files in Attach, fax images, received faxes beside the receive
    // log.
    void CheckFiles() const
    {
        // Returns the number of pages read from a TIFF file. It uses EXPECT because an ASSERT
        // needs a function returning void; after a failed read the count comes from whatever pages
        // holds, and the caller's own comparison still runs.
        auto pagesOf = [](const std::string& path) {
            std::vector<CTiffImage> pages;
            EXPECT_TRUE(ReadTiff(ReadWholeFile(path), pages)) << path;
            return int(pages.size());
        };
        int lists = 0;
        for (const std::vector<CLiveRecord>& table : {Pending(), SendLog()}) {
            for (const CLiveRecord& record : table) {
                const std::string& sendFile = record.at("SEND_FILE");
                // rfind with position 0 can match only at the very start, so a result of 0 means
                // "begins with". SEND_FILE must hold the share's path in full, as it is opened
                // below without anything put in front.
                ASSERT_EQ(sendFile.rfind(share + "/Attach/", 0), 0u) << sendFile;
                // A name ending in ".fls" is a text list of documents; any other is read as a TIFF
                // itself. The length is tested first because size() - 4 would wrap around for a
                // shorter name and make substr throw.
                if (CTextList list;
                    sendFile.size() > 4 && sendFile.substr(sendFile.size() - 4) == ".fls") {
                    ++lists;
                    const std::string text = ReadWholeFile(sendFile);
                    // The last line must be ended with CR LF too, not just separated from the one
                    // before. This is checked on the raw bytes, before CTextList splits them.
                    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
                    ASSERT_TRUE(list.LoadTextFile(sendFile.c_str()));
                    EXPECT_GE(list.GetCount(), 2u);
                    for (size_t i = 0; i < list.GetCount(); ++i)
                        EXPECT_GT(pagesOf(list.GetAt(i)), 0);
                } else {
                    EXPECT_GT(pagesOf(sendFile), 0);
                }
                if (!record.at("KEY_FILE").empty()) {
                    EXPECT_FALSE(ReadWholeFile(record.at("KEY_FILE")).empty());
                }
                if (!record.at("CIU_FILE").empty()) {
                    // Both sides are compared as text, so N_PAGES has to read as a plain number
                    // such as "3", without padding.
                    EXPECT_EQ(std::to_string(pagesOf(record.at("CIU_FILE"))), record.at("N_PAGES"));
                }
            }
        }
        // Without this, a share with no send lists would pass, as the checks in the list branch
        // would never have run.
        EXPECT_GT(lists, 0);
        for (const CLiveRecord& record : ReceiveLog()) {
            const std::string& file = record.at("RECV_FILE");
            ASSERT_EQ(file.rfind("Received/", 0), 0u) << file;  // relative to the receive log
            // The share's path has to be put in front here, unlike for SEND_FILE, which already
            // carries it.
            EXPECT_EQ(std::to_string(pagesOf(share + "/" + file)), record.at("PAGES"));
        }
    }

    // Criteria as the Filter pages store them; shown columns captioned by the field dictionary,
    // then the hidden columns the record list needs.
    void CheckQueryFiles() const
    {
        CPxQueueDoc dictionary;
        const struct {
            // Covers the eight demo queries whose criteria are spelled out here. All Outgoing, All
            // Incoming and Outgoing/Deferred are left to CheckQueryRuns, which judges them by
            // their rows. Type 0 goes with the outgoing queries and type 1 with the incoming ones.
            const char* file;
            DWORD fileType;
            std::vector<std::string> criteria;  // in stored order, as "name|operator|value"
        } expected[] = {
            {"Outgoing/Pending", 0, {"COMP_DATE|6|", "STATUS|4|0"}},
            {"Outgoing/Sent", 0, {"STATUS|0|0"}},
            {"Outgoing/Failed", 0, {"STATUS|3|0"}},
            {"Incoming/Unread", 1, {"VIEWED|0|FALSE", "STATUS|4|0"}},
            {"Search/Outgoing by Date", 0, {"STATUS|4|0", "SUB_DATE|4|%Date:%", "SUB_DATE|2|%%"}},
            {"Search/Outgoing by Status", 0, {"STATUS|4|%Status:%"}},
            {"Search/Outgoing by Fax Number", 0, {"STATUS|4|0", "PRI_DEST|5|%Fax Number:%"}},
            {"Search/Incoming by Date", 1, {"STATUS|4|0", "RECV_DATE|4|%Date:%", "RECV_DATE|2|%%"}},
        };
        for (const auto& query : expected) {
            SCOPED_TRACE(query.file);
            Platform::CFileHandle file;
            ASSERT_TRUE(file.Open((queries + "/" + query.file).c_str(), Platform::ACCESS_READ,
                                  Platform::SHARE_READ | Platform::SHARE_WRITE,
                                  Platform::Disposition::OpenExisting));
            CQueryDefinition definition(&file);
            ASSERT_TRUE(definition.IsValid());
            EXPECT_EQ(definition.GetFileType(), query.fileType);
            for (size_t t = 0; t < definition.GetTableCount(); ++t)
                EXPECT_EQ(std::string(definition.GetTablePath(t)).rfind(share + "/", 0), 0u);

            // Collects the criteria of all groups into one list, so the comparison covers their
            // order but not where one group ends and the next begins. The operator appears as its
            // number: the criterion of Outgoing/Sent becomes "STATUS|0|0", which is field STATUS,
            // operator 0, value "0".
            std::vector<std::string> criteria;
            for (size_t g = 0; g < definition.GetGroupCount(); ++g) {
                CCriteriaGroup group(definition, g);
                for (size_t c = 0; c < group.GetCount(); ++c) {
                    const CCriterion& criterion = *group.GetAt(c);
                    criteria.push_back(std::string(criterion.GetName()) + "|" +
                                       std::to_string(criterion.GetOperator()) + "|" +
                                       criterion.GetValue());
                }
            }
            EXPECT_EQ(criteria, query.criteria);

            // Shown columns captioned by the field dictionary, then the columns the record list
            // needs that are not shown, in the Columns page's order.
            std::set<std::string> shown;
            std::vector<std::string> hidden;
            for (size_t c = 0; c < definition.GetColumnCount(); ++c) {
                const CQueryColumn column(definition.GetColumnRecord(c));
                CStringBuffer caption;
                // The caption is looked up for hidden columns as well, so both kinds must agree
                // with the dictionary.
                dictionary.GetFieldCaption(column.GetName(), caption);
                EXPECT_STREQ(column.GetCaption(), caption.GetText());
                EXPECT_GE(column.GetTextLength(), 30u);
                if (definition.IsColumnShown(c)) {
                    // Once a hidden column has been seen, a later shown one fails here. That is
                    // what holds the shown columns to the front.
                    EXPECT_TRUE(hidden.empty()) << "a shown column after the hidden ones";
                    shown.insert(column.GetName());
                } else {
                    hidden.push_back(column.GetName());
                }
            }
            // Works out which columns should be hidden: the needed ones that are not shown, in
            // list order. If an outgoing query shows PRIORITY and SUB_DATE/TIME, its hidden
            // columns must be exactly DEFERRED and COMP_DATE/TIME, in that order; an extra one, a
            // repeated one or a swapped pair fails the comparison.
            std::vector<std::string> missing;
            for (const char* name :
                 query.fileType == 1
                     ? std::vector<const char*>{"VIEWED", "RECV_DATE/TIME"}
                     : std::vector<const char*>{"PRIORITY", "DEFERRED", "COMP_DATE/TIME",
                                                "SUB_DATE/TIME"}) {
                if (!shown.count(name))
                    missing.push_back(name);
            }
            EXPECT_EQ(hidden, missing);
            EXPECT_FALSE(shown.empty());
        }
    }

    // Every query runs through orvane-query and finds what the tables hold.
    void CheckQueryRuns() const
    {
        // The expected row counts come from the tables themselves, read once here, so apart from
        // the 8 deferred requests they follow whatever the generator produced.
        const std::vector<CLiveRecord> pending = Pending(), sendLog = SendLog(),
                                       received = ReceiveLog();
        size_t sentCount = 0, unreadCount = 0;
        for (const CLiveRecord& record : sendLog)
            sentCount += record.at("STATUS") == "0";
        for (const CLiveRecord& record : received)
            unreadCount += record.at("VIEWED") != "T";
        // Outgoing queries without a narrowing criterion draw on both pending.dbf and sendlog.dbf,
        // so their row count is the sum of the two.
        const size_t outgoing = pending.size() + sendLog.size();
        const std::set<std::string> waiting = {"Pending", "Deferred", "Cancelled"};
        const struct {
            const char* file;
            size_t rows;
            std::set<std::string> statuses;  // the only status words; empty: any
        } expected[] = {
            {"All Outgoing", outgoing, {}},
            {"All Incoming", received.size(), {}},
            {"Outgoing/Pending", pending.size(), waiting},
            {"Outgoing/Deferred", 8, {"Deferred"}},
            {"Outgoing/Sent", sentCount, {"Sent"}},
            {"Outgoing/Failed", sendLog.size() - sentCount, {}},
            {"Incoming/Unread", unreadCount, {}},
            {"Search/Outgoing by Date", outgoing, {}},
            {"Search/Outgoing by Status", outgoing, {}},
            {"Search/Outgoing by Fax Number", outgoing, {}},
            {"Search/Incoming by Date", received.size(), {}},
        };
        // Ties the list above to the names the generator knows: a query added to CDemoQueries
        // stops the test here until it has an entry with its expected rows.
        ASSERT_EQ(std::size(expected), CDemoQueries::GetFileNames().size());
        for (const auto& query : expected) {
            SCOPED_TRACE(query.file);
            const CToolRun run = RunTool("orvane-query", {queries + "/" + query.file});
            ASSERT_EQ(run.status, 0) << run.errors;
            const std::vector<std::vector<std::string>> rows = ParseTsv(run.output);
            ASSERT_FALSE(rows.empty());
            // The first row is the header line, so a query that finds nothing still gives one row.
            // That is why the rows are required to be non-empty before the subtraction, which
            // would otherwise wrap around.
            EXPECT_EQ(rows.size() - 1, query.rows);
            const std::multiset<std::string> statuses = ColumnTexts(rows, "Status");
            for (const std::string& status : statuses) {
                EXPECT_FALSE(status.empty());
                if (!query.statuses.empty()) {
                    EXPECT_EQ(query.statuses.count(status), 1u) << status;
                }
            }
            // The entry for this query allows any status word, since failures can carry various
            // ones; the two words that would mean a wrongly selected record are ruled out here.
            if (std::string(query.file) == "Outgoing/Failed") {
                EXPECT_EQ(statuses.count("Sent") + statuses.count("Pending"), 0u);
            }
            // The loop above only rejects other words. This one makes sure that waiting, deferred
            // and cancelled requests each turn up at least once.
            if (std::string(query.file) == "Outgoing/Pending") {
                for (const std::string& word : waiting)
                    EXPECT_GT(statuses.count(word), 0u) << word;
            }
            // Prompted criteria stay unanswered here and say so.
            if (std::string(query.file).rfind("Search/", 0) == 0) {
                // The expected counts for these queries are those of the full tables, so an
                // unanswered prompt must not narrow the result, and the notice on the error stream
                // is the sign that it was left out.
                EXPECT_NE(run.errors.find("prompted"), std::string::npos) << run.errors;
            }
        }
    }

    // Each of these three calls reads its table from disk again and returns the records that are
    // not deleted. Keep the vector when the records are needed more than once, as CheckQueryRuns
    // does.
    std::vector<CLiveRecord> Pending() const { return ReadLiveRecords(share + "/pending.dbf"); }
    std::vector<CLiveRecord> SendLog() const { return ReadLiveRecords(share + "/sendlog.dbf"); }
    std::vector<CLiveRecord> ReceiveLog() const { return ReadLiveRecords(share + "/recvlog.dbf"); }

    // Must stay declared before share and queries. Members are initialised in declaration order,
    // whatever the constructor's list says, and both paths are made by calling temp.
    CTempDirectory temp;
    const std::string share;
    const std::string queries;
};

}  // namespace

// Makes a share, disturbs it in three ways, makes it again with the same seed and compares
// complete snapshots. The second run has to accept the changed share as its own, restore what was
// altered and remove what was added.
TEST_F(DemoShareTest, TheSameSeedMakesTheSameShareAgainWhateverHappenedToIt)
{
    const CToolRun first = MakeDemo({"--seed", "5"});
    ASSERT_EQ(first.status, 0) << first.errors;
    std::map<std::string, std::string> shareBefore, queriesBefore;
    Snapshot(share, shareBefore);
    Snapshot(queries, queriesBefore);
    // Keeps the comparison below meaningful: two empty snapshots would also be equal.
    EXPECT_GT(shareBefore.size(), 300u);
    EXPECT_EQ(queriesBefore.size(), CDemoQueries::GetFileNames().size());

    // The fax server works the share, a stray file appears, a query file is damaged.
    const CToolRun server = RunTool("faxsim", {share, "--operations", "6", "--pace", "0",
                                               "--receive", "50", "--seconds", "20"});
    // If the server failed to run, the share might be hardly changed and the rebuild would prove
    // little, so the test stops here.
    ASSERT_EQ(server.status, 0) << server.output << server.errors;
    WriteWholeFile(share + "/Attach/stray.txt", "stray");
    WriteWholeFile(queries + "/Outgoing/Pending", "damaged");

    const CToolRun again = MakeDemo({"--seed", "5"});
    ASSERT_EQ(again.status, 0) << again.errors;
    std::map<std::string, std::string> shareAfter, queriesAfter;
    Snapshot(share, shareAfter);
    Snapshot(queries, queriesAfter);
    // EXPECT_TRUE on the comparison keeps a failure short, where EXPECT_EQ would print the
    // contents of both snapshots. Equality covers names as well as contents, so the stray file
    // must be gone.
    EXPECT_TRUE(shareAfter == shareBefore);
    EXPECT_TRUE(queriesAfter == queriesBefore);

    // The tables' update date is the demo clock's, not today's.
    const std::string header = shareAfter.at("sendlog.dbf").substr(0, 4);
    // A DBF header starts with a version byte, followed by the date of the last update as years
    // since 1900, month and day. Here 0x7E is 126 years, 0x0C month 12 and 0x01 day 1, whichever
    // day the test runs.
    EXPECT_EQ(header, std::string("\x03\x7E\x0C\x01", 4));

    // Uses the same directories again on purpose of comparison: the send log stores paths below
    // the share, so in another directory it would differ even if the seed had no effect.
    const CToolRun other = MakeDemo({"--seed", "6"});
    ASSERT_EQ(other.status, 0) << other.errors;
    std::map<std::string, std::string> otherShare;
    Snapshot(share, otherShare);
    EXPECT_NE(otherShare.at("sendlog.dbf"), shareBefore.at("sendlog.dbf"));
}

// Each case puts one obstacle in the way, runs the tool and checks that nothing was touched. Both
// directories are looked at afterwards, whichever held the obstacle, so the tool must examine the
// two of them before it writes to either: with a foreign query folder, the share must not receive
// its pending.dbf.
TEST(DemoShareRefusalTest, RefusesDirectoriesItDidNotMakeAndLeavesThemAlone)
{
    using Prepare = std::function<std::string(const std::string& share, const std::string& queries,
                                              const std::string& outside)>;
    const struct {
        const char* name;
        Prepare prepare;  // returns a file that must stay as it was
    } cases[] = {
        {"a share holding a file of someone else's",
         [](const std::string& share, const std::string&, const std::string&) {
             mkdir(share.c_str(), 0755);
             WriteWholeFile(share + "/notes.txt", "mine");
             return share + "/notes.txt";
         }},
        {"a share that is a file",
         [](const std::string& share, const std::string&, const std::string&) {
             WriteWholeFile(share, "a file");
             return share;
         }},
        {"a query directory holding another query",
         [](const std::string&, const std::string& queries, const std::string&) {
             mkdir(queries.c_str(), 0755);
             WriteWholeFile(queries + "/My Query", "mine");
             return queries + "/My Query";
         }},
        {"a query directory holding another folder",
         [](const std::string&, const std::string& queries, const std::string&) {
             mkdir(queries.c_str(), 0755);
             mkdir((queries + "/Archive").c_str(), 0755);
             WriteWholeFile(queries + "/Archive/Old", "mine");
             return queries + "/Archive/Old";
         }},
        {"a demo query name that is a link",
         [](const std::string&, const std::string& queries, const std::string& outside) {
             // The link has the name of a demo query, so its name alone gives no ground for
             // refusal. Writing through it would change a file outside the query directory, which
             // is why the outside file is the one that must stay as it was.
             mkdir(queries.c_str(), 0755);
             WriteWholeFile(outside, "mine");
             EXPECT_EQ(symlink(outside.c_str(), (queries + "/All Outgoing").c_str()), 0);
             return outside;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDirectory temp;
        const std::string share = temp.File("share");
        const std::string queries = temp.File("queries");
        // Set-up comes first, then the reading of the kept file, then the run, so that before
        // holds the contents the case itself wrote. The outside path is handed to each case, but
        // only the link case creates it.
        const std::string kept = c.prepare(share, queries, temp.File("outside.txt"));
        const std::string before = ReadWholeFile(kept);
        const CToolRun run = MakeDemoIn(share, queries);
        EXPECT_EQ(run.status, CDemoShare::REFUSED);
        EXPECT_NE(run.errors.find("orvane-demo: "), std::string::npos) << run.errors;
        EXPECT_EQ(ReadWholeFile(kept), before);
        EXPECT_FALSE(PathExists(share + "/pending.dbf"));
        EXPECT_FALSE(PathExists(queries + "/Outgoing"));
    }
}

TEST_F(DemoShareTest, MakesEmptyDirectoriesAndRefusesAShareTooLongForTheFileFields)
{
    // Empty directories that already exist are accepted, in contrast to the refusal cases, where
    // something is in them. The marker file must be there after the run.
    mkdir(share.c_str(), 0755);
    mkdir(queries.c_str(), 0755);
    const CToolRun run = MakeDemo();
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(PathExists(share + "/" + CDemoShare::kMarkerName));
    EXPECT_NE(run.output.find("pending.dbf: 37 requests"), std::string::npos) << run.output;

    // Two names of 100 characters give a path of more than 200. The first folder is created so
    // that the missing-parent failure cannot occur and the length is what the tool objects to.
    std::string deep = temp.File(std::string(100, 'd'));
    mkdir(deep.c_str(), 0755);
    deep += "/" + std::string(100, 'e');
    const CToolRun tooLong = RunTool("orvane-demo", {deep, "--queries", temp.File("q2")});
    EXPECT_EQ(tooLong.status, CDemoShare::REFUSED);
    EXPECT_NE(tooLong.errors.find("too long"), std::string::npos) << tooLong.errors;
}

TEST_F(DemoShareTest, UsageErrors)
{
    // The first element is written out as a vector because the bare inner braces give the compiler
    // no element type to deduce. The cases cover no arguments, a missing, non-numeric or negative
    // seed, an unknown option, a second directory and an empty query path.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {share, "--seed"},
                                                 {share, "--seed", "x"},
                                                 {share, "--seed", "-1"},
                                                 {share, "--colour"},
                                                 {share, share + "2"},
                                                 // An empty directory is no directory, not the default one.
                                                 {share, "--queries", ""}}) {
        const CToolRun run = RunTool("orvane-demo", args);
        EXPECT_EQ(run.status, 1) << run.errors;
        // Arguments must be checked in full before anything is made: in most of these cases the
        // share's path is valid and comes before the faulty argument.
        EXPECT_FALSE(PathExists(share));
    }
    EXPECT_EQ(RunTool("orvane-demo", {"--help"}).status, 0);
}

TEST_F(DemoShareTest, SaysWhenTheShareHasNoFolderToBeMadeIn)
{
    const std::string parent = temp.File("missing");
    const CToolRun run = RunTool("orvane-demo", {parent + "/share", "--queries", queries});
    // A missing parent folder is reported as FAILED, not REFUSED. The tool must not create the
    // parent, and it must notice the problem before making the query directory, as the last two
    // checks show.
    EXPECT_EQ(run.status, CDemoShare::FAILED);
    EXPECT_EQ(run.errors, "orvane-demo: cannot make " + parent + "/share: the folder " + parent +
                              " that is to hold it does not exist\n");
    EXPECT_FALSE(PathExists(parent));
    EXPECT_FALSE(PathExists(queries));
}

TEST_F(DemoShareTest, TablesRecordsAndFilesLookLikeAWorkingServersShare)
{
    // Runs without a seed option, so the counts and bounds in CheckRecords apply to the share the
    // tool makes by default.
    ASSERT_EQ(MakeDemo().status, 0);
    CheckLayout();
    CheckRecords();
    CheckFiles();
}

TEST_F(DemoShareTest, QueryFilesAreTheQueryEditorsAndRunThroughOrvaneQuery)
{
    // The tables are needed as well as the query files, because CheckQueryRuns compares each
    // query's rows with the records in the share.
    ASSERT_EQ(MakeDemo().status, 0);
    CheckQueryFiles();
    CheckQueryRuns();
}
