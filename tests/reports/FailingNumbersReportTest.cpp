// The failing-numbers report of the demo share: the numbers with at least two failures, most
// first, each headed by its count, agreeing with orvane-query's count of the failing numbers.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace {

TEST(FailingNumbersReportTest, NumbersThatFailedTwiceMostFirst)
{
    CTempDirectory directory;
    std::string output;
    // The fixed seed keeps the demo's random choices the same from run to run.
    ASSERT_EQ(RunProgram({std::string(ORVANE_BIN_DIR) + "/orvane-demo", directory.File("share"), "--queries",
                          directory.File("Queries"), "--seed", "5"},
                         &output),
              0)
        << output;
    const std::string query = directory.File("Queries") + "/All Outgoing";
    // The offscreen platform lets Qt run without a display, and HOME in the temporary directory
    // keeps the user's own settings out of the run.
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8", "QT_QPA_PLATFORM=offscreen",
                                                  "HOME=" + directory.Path(),
                                                  "LSAN_OPTIONS=suppressions=" + std::string(ORVANE_SOURCE_DIR) +
                                                      "/tests/LeakSuppressions.txt"};
    const std::string pdf = directory.File("failing.pdf");
    std::string errors;
    ASSERT_EQ(RunProgram({std::string(ORVANE_BIN_DIR) + "/orvane-report", "--pdf", pdf, query, "o-failing-numbers.rpt"},
                         &environment, &output, &errors),
              0)
        << errors;
    // The skip leaves the test here, so without a PDF reader only the report's exit status has
    // been checked.
    if (kWhyNoPdfText)
        GTEST_SKIP() << kWhyNoPdfText;
    std::string text;
    // The -layout option keeps the cells of a table row on one line, which the matching below
    // relies on; the last "-" sends the text to standard output.
    ASSERT_EQ(RunProgram({"pdftotext", "-layout", pdf, "-"}, &text), 0);

    // The headings, in order, and the failures listed under each.
    const std::regex heading("Fax Number: (.+) - ([0-9]+) failures");
    // The two vectors run in step: listed[i] counts the rows found under the heading groups[i].
    std::vector<std::pair<std::string, int>> groups;
    std::vector<int> listed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, heading)) {
            groups.emplace_back(match[1], std::stoi(match[2]));
            listed.push_back(0);
        } else if (!groups.empty() && std::regex_search(line, std::regex("^ *[0-9]+/[0-9]+/[0-9]{4} "))) {
            // A row starting with a date such as 2/13/1998 belongs to the latest heading; lines
            // before the first heading are passed over.
            ++listed.back();
        }
    }
    // With fewer than two groups the comparison of neighbours below would test nothing.
    ASSERT_GE(groups.size(), 2u) << text;
    int total = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_GE(groups[i].second, 2) << groups[i].first;
        EXPECT_EQ(listed[i], groups[i].second) << groups[i].first;
        if (i > 0) {
            // Equal counts may follow one another; only a rise is wrong.
            EXPECT_GE(groups[i - 1].second, groups[i].second);
        }
        total += groups[i].second;
    }
    // Groups of 3 and 2, for example, need a closing line that starts with "5 failures".
    EXPECT_NE(text.find(std::to_string(total) + " failures of numbers that failed at least twice"), std::string::npos);

    // orvane-query counts the same failures of every number it lists.
    ASSERT_EQ(RunProgram({std::string(ORVANE_BIN_DIR) + "/orvane-query", "--stats", "number", "--no-header", query},
                         &environment, &output, &errors),
              0)
        << errors;
    const std::map<std::string, int> reported(groups.begin(), groups.end());
    std::istringstream rows(output);
    for (std::string row; std::getline(rows, row);) {
        const std::string number = row.substr(0, row.find('\t'));
        // The count follows the first tab, and stoi stops at the next character that is no digit:
        // "555", tab, "3", tab and more gives 3.
        const int failures = std::stoi(row.substr(row.find('\t') + 1));
        if (failures >= 2) {
            // This has to be an ASSERT, because at() on the next line throws for a number the
            // report lacks.
            ASSERT_EQ(reported.count(number), 1u) << number;
            EXPECT_EQ(reported.at(number), failures) << number;
        } else {
            EXPECT_EQ(reported.count(number), 0u) << number;
        }
    }
}

}  // namespace
