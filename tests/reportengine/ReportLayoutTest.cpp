// Pages of a started job: the order of groups and records from the group and the sort fields,
// page breaks with header and footer on every page, the summary, copies, and a preview that
// keeps its pages after the job and its table are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/FileSystem.h"
#include "tests/reportengine/ReportEngineFixture.h"

namespace {

// The tests rely on details of this text. The table statement must stay first, because the page
// test cuts it off by its length. GroupItem is a formula so that a test can group by something
// else with SetFormula, and Stamp is printed nowhere: it serves as a sort field for date and time
// together. The Day column is four characters wide, so 2/13/1998 appears as 2/13.
constexpr const char* kGroupedTemplate =
    "table send\n"
    "formula GroupItem = {send.USER_ID}\n"
    "formula Stamp = {SUB_DATE/TIME}\n"
    "header \"Faxes\"\n"
    "group {@GroupItem}\n"
    "grouphead \"By \" + {@GroupItem}\n"
    "column 8 \"Fax\" {PRI_DEST}\n"
    "column 4 \"Day\" {SUB_DATE}\n"
    "footer \"Page \" + PageNumber()\n"
    "summary RecordCount() + \" faxes\"\n";

class ReportLayoutTest : public ReportEngineTest {
protected:
    // The records are in order neither by user nor by number, so any order in the output is the
    // engine's doing. Number 111 occurs twice, with different users and dates.
    std::string WriteFaxes()
    {
        // USER_ID, PRI_DEST, STATUS, SUB_DATE, SUB_TIME
        return WriteTable({{"ZOE", "111", "", "19980210", "090000"},
                           {"ADA", "333", "", "19980211", "090000"},
                           {"ZOE", "222", "", "19980212", "090000"},
                           {"ADA", "111", "", "19980213", "090000"}});
    }
};

TEST_F(ReportLayoutTest, GroupsComeInTheirOrderAndTheSortFieldsOrderWithin)
{
    std::unique_ptr<CReportJob> job = OpenJob(kGroupedTemplate, WriteFaxes());
    ASSERT_TRUE(job);
    // Ascending by fax number, newest first among equal numbers.
    ASSERT_TRUE(job->SetSortField(0, "{PRI_DEST}", CReportJob::kSortAscending));
    ASSERT_TRUE(job->SetSortField(1, "{@Stamp}", CReportJob::kSortDescending));
    ASSERT_TRUE(job->OutputToPrinter(1));
    ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    // The group's value sorts ahead of the sort fields: by number alone both 111 records would
    // come first, but here ADA's 111 and 333 precede ZOE's 111 and 222. Captions are padded to the
    // column width plus one space, and an empty line closes each group.
    EXPECT_EQ(renderer.BodyLines(),
              (std::vector<std::string>{"Faxes", "Fax      Day", "By ADA", "111      2/13",
                                        "333      2/11", "", "By ZOE", "111      2/10",
                                        "222      2/12", "", "4 faxes"}));
    ASSERT_EQ(renderer.pages.size(), 1u);
    // BodyLines leaves footers out, so the footer is read from the page itself, where it is the
    // last line.
    EXPECT_EQ(renderer.pages[0].back(), "Page 1");
}

TEST_F(ReportLayoutTest, AGroupByTheSortFieldGivesHeadingsInSortOrder)
{
    std::unique_ptr<CReportJob> job = OpenJob(kGroupedTemplate, WriteFaxes());
    ASSERT_TRUE(job);
    // The grouping and the heading both refer to GroupItem, so replacing this one formula changes
    // the two together. It must happen before Start, which lays out the report.
    ASSERT_TRUE(job->SetFormula("GroupItem", "{PRI_DEST}"));
    ASSERT_TRUE(job->SetSortField(0, "{PRI_DEST}", CReportJob::kSortAscending));
    ASSERT_TRUE(job->SetSortField(1, "{@Stamp}", CReportJob::kSortDescending));
    ASSERT_TRUE(job->OutputToPrinter(1));
    ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    std::vector<std::string> headings;
    for (const std::string& line : renderer.BodyLines()) {
        if (line.rfind("By ", 0) == 0)
            headings.push_back(line);
    }
    // Four records give three headings, because the two records with number 111 share a group.
    EXPECT_EQ(headings, (std::vector<std::string>{"By 111", "By 222", "By 333"}));
}

TEST_F(ReportLayoutTest, LongReportsBreakIntoPagesWithHeaderAndFooterOnEach)
{
    std::vector<std::vector<std::string>> records;
    // Dividing by 30 makes groups U0, U1 and U2 of thirty records and U3 of ten. The numbers run
    // from 1000 to 1099, all four digits long, so sorting them as text or as numbers gives the
    // same order.
    for (int i = 0; i < 100; ++i)
        records.push_back({"U" + std::to_string(i / 30), std::to_string(1000 + i), "", "19980213",
                           "090000"});
    // The page statement has to come after the table statement, so the template's own first line
    // is skipped and written again in front of it.
    std::unique_ptr<CReportJob> job = OpenJob(
        std::string("table send\npage 20\n") + (kGroupedTemplate + strlen("table send\n")),
        WriteTable(records));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->SetSortField(0, "{PRI_DEST}", CReportJob::kSortAscending));
    ASSERT_TRUE(job->OutputToPrinter(1));
    ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    // With a header and a footer at most 18 of the 20 lines can hold records, so 100 records need
    // at least six pages.
    ASSERT_GT(renderer.pages.size(), 5u);
    int details = 0;
    for (size_t p = 0; p < renderer.pages.size(); ++p) {
        const auto& page = renderer.pages[p];
        // The page length covers header, body and footer; the extra line is the "--" that the
        // collecting renderer puts between body and footer.
        EXPECT_LE(page.size(), 20u + 1u);
        EXPECT_EQ(page.front(), "Faxes");
        EXPECT_EQ(page.back(), "Page " + std::to_string(p + 1));
        // Every record has the same date and no other line contains it, so counting it counts
        // records. A total of 100 shows that page breaks neither drop nor repeat one.
        for (const std::string& line : page)
            details += line.find("2/13") != std::string::npos ? 1 : 0;
        // A heading never ends a page.
        const auto end = std::find(page.begin(), page.end(), "--");
        EXPECT_NE(*(end - 1), "By U1");
    }
    EXPECT_EQ(details, 100);
    EXPECT_EQ(renderer.BodyLines().back(), "100 faxes");
}

// Each page that a group runs onto starts with the group's heading again, marked as continued;
// a group that starts at the top of a page has its plain heading there, and a heading too long
// for the line keeps its mark in sight.
TEST_F(ReportLayoutTest, AGroupRunningOntoANewPageShowsItsHeadingAgainMarkedContinued)
{
    std::vector<std::vector<std::string>> records;
    // Pages of 20 lines hold 12 records under a heading: U0 fills one page exactly and U1 starts
    // the next; U1 and U2 run over a page break each.
    for (int i = 0; i < 12; ++i)
        records.push_back({"U0", std::to_string(100 + i), "", "19980213", "090000"});
    for (int i = 0; i < 30; ++i)
        records.push_back({i < 20 ? "U1" : "U2", std::to_string(200 + i), "", "19980213", "090000"});
    std::unique_ptr<CReportJob> job = OpenJob(
        std::string("table send\npage 20\n") + (kGroupedTemplate + strlen("table send\n")),
        WriteTable(records));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->SetSortField(0, "{PRI_DEST}", CReportJob::kSortAscending));
    ASSERT_TRUE(job->OutputToPrinter(1));
    ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    // The first line under each page's captions and rule, and the first record there.
    std::vector<std::string> tops;
    std::vector<std::string> firsts;
    for (const auto& page : renderer.pages) {
        ASSERT_GT(page.size(), 6u);
        EXPECT_EQ(page[1], "----");
        EXPECT_EQ(page[3], "----");
        tops.push_back(page[4]);
        firsts.push_back(page[5].substr(0, 3));
    }
    EXPECT_EQ(tops, (std::vector<std::string>{"By U0", "By U1", "By U1 (continued)", "By U2 (continued)"}));
    EXPECT_EQ(firsts, (std::vector<std::string>{"100", "200", "213", "224"}));
    // Every record once; each group's own heading once, where the group starts.
    const std::vector<std::string> lines = renderer.BodyLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("2/13") != std::string::npos; }),
              42);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "By U2"), 1);

    // A heading as wide as the page: the mark takes the place of its end.
    renderer.pages.clear();
    const std::string wide(90, 'W');
    records.assign(30, {wide.substr(0, 10), "300", "", "19980213", "090000"});
    job = OpenJob(std::string("table send\npage 20\n") +
                      "group {USER_ID}\ngrouphead {USER_ID} + \"" + wide.substr(10) + "\"\n" +
                      "column 8 \"Fax\" {PRI_DEST}\n",
                  WriteTable(records));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->OutputToPrinter(1));
    ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    ASSERT_EQ(renderer.pages.size(), 2u);
    EXPECT_EQ(renderer.pages[0][3], wide);
    EXPECT_EQ(renderer.pages[1][3], wide.substr(0, 80 - 12) + " (continued)");
}

TEST_F(ReportLayoutTest, CopiesRepeatEveryPageAndATableWithoutRecordsHasOnePage)
{
    std::unique_ptr<CReportJob> job = OpenJob(kGroupedTemplate, WriteTable({}));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->OutputToPrinter(3));
    ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    ASSERT_EQ(renderer.pages.size(), 3u);
    // The whole pages are compared, footers included, so the page number must start again with
    // each copy.
    EXPECT_EQ(renderer.pages[0], renderer.pages[2]);
    // Without records there is no group heading, yet the header, the captions and the summary with
    // a count of 0 are still printed.
    EXPECT_EQ(renderer.BodyLines(),
              (std::vector<std::string>{"Faxes", "Fax      Day", "", "0 faxes", "Faxes",
                                        "Fax      Day", "", "0 faxes", "Faxes", "Fax      Day",
                                        "", "0 faxes"}));
}

// A summary longer than a page: after the records it takes a page of its own and stands there
// whole; the report ends (it once made pages without end, so the pages are counted up to a
// bound here).
TEST_F(ReportLayoutTest, ASummaryLongerThanAPageTakesOnePageOfItsOwn)
{
    std::string text = "table send\npage 20\ncolumn 8 \"Fax\" {PRI_DEST}\n";
    for (int i = 0; i < 25; ++i)
        text += "summary \"line " + std::to_string(i) + "\"\n";
    for (const bool withRecords : {true, false}) {
        SCOPED_TRACE(withRecords ? "after records" : "no records");
        std::unique_ptr<CReportJob> job = OpenJob(text, withRecords ? WriteFaxes() : WriteTable({}));
        ASSERT_TRUE(job);
        // A window is used because printing collects pages until the layout says it is done, which
        // would not return if the layout never ended. The preview lets the test draw the pages
        // itself.
        ASSERT_TRUE(job->OutputToWindow("Summary", 0, 0, CReportJob::kUseDefault,
                                        CReportJob::kUseDefault, 0, nullptr));
        ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
        ASSERT_TRUE(renderer.preview);
        std::vector<CReportPage> pages;
        CReportPage page;
        // The bound is tested first, so after ten pages no further one is asked for. A layout that
        // does not end then fails the count below instead of hanging.
        while (pages.size() < 10 && renderer.preview->NextPage(page))
            pages.push_back(page);
        // With records the first page is theirs and the summary takes the second. Without any, the
        // summary may use the first page, so no empty page comes before it.
        ASSERT_EQ(pages.size(), withRecords ? 2u : 1u);
        std::vector<std::string> summary;
        // Other lines such as captions may share the page, so the summary lines are picked out by
        // their prefix. All 25 must be on this one page although its length is 20.
        for (const CReportLine& line : pages.back().body) {
            if (line.text.rfind("line ", 0) == 0)
                summary.push_back(line.text);
        }
        ASSERT_EQ(summary.size(), 25u);
        EXPECT_EQ(summary.back(), "line 24");
        EXPECT_EQ(pages.back().body.back().text, "line 24");
        if (withRecords) {
            const auto& first = pages.front().body;
            EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                                    [](const CReportLine& line) { return line.text == "333"; }));
        }
    }
}

TEST_F(ReportLayoutTest, APreviewKeepsItsPagesAfterTheJobAndTheTableAreGone)
{
    // The table is written outside the inner block because its path is needed after the job has
    // been deleted at the end of that block.
    const std::string table = WriteFaxes();
    {
        std::unique_ptr<CReportJob> job = OpenJob(kGroupedTemplate, table);
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->OutputToWindow("Sent - Print", 10, 10, CReportJob::kUseDefault,
                                        CReportJob::kUseDefault, 0, nullptr));
        ASSERT_TRUE(job->Start(1)) << job->GetErrorText();
    }
    ASSERT_TRUE(Platform::DeleteFile(table.c_str()));
    EXPECT_EQ(engine.GetJobCount(), 0u);
    ASSERT_TRUE(renderer.preview);
    EXPECT_EQ(renderer.previewTitle, "Sent - Print");
    // Preview only stored the layout, so the pages are drawn here for the first time, when neither
    // job nor table exists. A layout that still read from either of them would fail at this point.
    renderer.Collect(*renderer.preview);
    EXPECT_EQ(renderer.BodyLines().back(), "4 faxes");
}

TEST_F(ReportLayoutTest, FieldBlocksFollowOneAnotherOrStartAPageEach)
{
    const std::string table = WriteFaxes();
    const std::string fields = "table send\nheading \"Fax\"\nfield \"Number :\" {PRI_DEST}\n"
                               "field \"User :\" {USER_ID}\n";
    // Captions are padded to the longest one, so User : gets two more spaces and both values begin
    // in the same column. No sort field or group is set, and the records keep the table's order.
    EXPECT_EQ(Print(fields, table),
              (std::vector<std::string>{"Fax", "Number : 111", "User :   ZOE", "Fax",
                                        "Number : 333", "User :   ADA", "Fax", "Number : 222",
                                        "User :   ZOE", "Fax", "Number : 111", "User :   ADA"}));
    EXPECT_EQ(renderer.pages.size(), 1u);
    // Print appends to the pages of the earlier call, which would otherwise be counted again
    // below.
    renderer.pages.clear();
    // The added statement starts a page for each of the four records, which shared one page
    // before.
    Print(fields + "record page\n", table);
    EXPECT_EQ(renderer.pages.size(), 4u);
}

}  // namespace
