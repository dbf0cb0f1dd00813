// The template's record selection and group bounds: only the selected records, only the groups
// of at least the minimum, groups by their size, GroupCount() in headings, and the statements'
// errors.
#include <gtest/gtest.h>

#include "reportengine/ReportTemplate.h"
#include "tests/reportengine/ReportEngineFixture.h"

namespace {

class ReportSelectionTest : public ReportEngineTest {
protected:
    // USER_ID, PRI_DEST, STATUS, SUB_DATE, SUB_TIME: 111 failed three times, 222 twice, 333 once;
    // 444 sent only, 222 sent once more.
    std::string WriteFaxes()
    {
        return WriteTable({{"ADA", "222", "3011", "19980210", "090000"},
                           {"ADA", "111", "3200", "19980211", "090000"},
                           {"ZOE", "333", "3011", "19980212", "090000"},
                           {"ZOE", "111", "1015", "19980213", "090000"},
                           {"ZOE", "444", "0", "19980214", "090000"},
                           {"ADA", "222", "", "19980215", "090000"},
                           {"ZOE", "222", "3011", "19980216", "090000"},
                           {"ADA", "111", "3011", "19980217", "090000"}});
    }
};

constexpr const char* kFailingNumbers =
    "table send\n"
    "formula Failed = Choose({STATUS}, \"\", \"\", \"0\", \"\", \"failed\")\n"
    "select {@Failed}\n"
    "group {PRI_DEST}\n"
    "groupmin 2\n"
    "grouporder count\n"
    "grouphead {PRI_DEST} + \": \" + GroupCount()\n"
    "column 4 \"User\" {USER_ID}\n"
    "column 6 \"Status\" {STATUS}\n"
    "summary RecordCount() + \" failures\"\n";

TEST_F(ReportSelectionTest, TheFailingNumbersMostFirstWithTheirCounts)
{
    EXPECT_EQ(Print(kFailingNumbers, WriteFaxes()),
              (std::vector<std::string>{"User Status", "111: 3", "ADA  3200", "ZOE  1015", "ADA  3011", "", "222: 2",
                                        "ADA  3011", "ZOE  3011", "", "5 failures"}));
}

TEST_F(ReportSelectionTest, EachFeatureOnItsOwn)
{
    const std::string table = WriteFaxes();
    const auto print = [&](const std::string& text) {
        renderer.pages.clear();
        return Print(text, table);
    };
    // A selection alone: the failures in table order, no group.
    EXPECT_EQ(print("table send\nselect Choose({STATUS}, \"\", \"\", \"0\", \"\", \"x\")\ncolumn 4 \"Fax\" {PRI_DEST}\n"),
              (std::vector<std::string>{"Fax", "222", "111", "333", "111", "222", "111"}));
    // Groups of at least the minimum, counted over all their records, in their value's order.
    const std::string byUser = "grouphead {USER_ID} + \" \" + GroupCount()\ncolumn 4 \"Fax\" {PRI_DEST}\n";
    EXPECT_EQ(print("table send\ngroup {USER_ID}\ngroupmin 4\n" + byUser),
              (std::vector<std::string>{"Fax", "ADA 4", "222", "111", "222", "111", "", "ZOE 4", "333", "111", "444",
                                        "222"}));
    EXPECT_EQ(print("table send\ngroup {USER_ID}\ngroupmin 5\n" + byUser), std::vector<std::string>{"Fax"});
    // By size, most first, ties in the value's order; a group count in a formula of a column.
    EXPECT_EQ(print("table send\nformula Count = GroupCount()\ngroup {PRI_DEST}\ngrouporder count\n"
                    "grouphead {PRI_DEST}\ncolumn 2 \"N\" {@Count}\n"),
              (std::vector<std::string>{"N", "111", "3", "3", "3", "", "222", "3", "3", "3", "", "333", "1", "", "444",
                                        "1"}));
}

TEST_F(ReportSelectionTest, TheStatementsTellWhatIsWrong)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"table send\nselect\ncolumn 4 \"F\" {PRI_DEST}\n", "line 2: one selection with a value"},
        {"table send\nselect \"a\"\nselect \"b\"\ncolumn 4 \"F\" {PRI_DEST}\n", "line 3: one selection with a value"},
        {"table send\nselect (\ncolumn 4 \"F\" {PRI_DEST}\n", "line 2:"},
        {"table send\ngroup {PRI_DEST}\ngroupmin 0\ncolumn 4 \"F\" {PRI_DEST}\n", "line 3: groupmin takes"},
        {"table send\ngroup {PRI_DEST}\ngroupmin 2x\ncolumn 4 \"F\" {PRI_DEST}\n", "line 3: groupmin takes"},
        {"table send\ngroup {PRI_DEST}\ngrouporder size\ncolumn 4 \"F\" {PRI_DEST}\n", "line 3: grouporder takes"},
        {"table send\ngroupmin 2\ncolumn 4 \"F\" {PRI_DEST}\n", "groupmin and grouporder need a group"},
        {"table send\ngrouporder count\ncolumn 4 \"F\" {PRI_DEST}\n", "groupmin and grouporder need a group"},
    };
    for (const auto& c : cases) {
        CReportTemplate report;
        std::string error;
        EXPECT_FALSE(report.Read(c.text, error)) << c.text;
        EXPECT_EQ(error.compare(0, strlen(c.error), c.error), 0) << c.text << ": " << error;
    }
    // A selection naming a field the table lacks stops the report.
    const std::vector<std::string> lines =
        Print("table send\nselect {NO_SUCH}\ncolumn 4 \"F\" {PRI_DEST}\n", WriteFaxes());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("unknown field NO_SUCH"), std::string::npos) << lines[0];
}

}  // namespace
