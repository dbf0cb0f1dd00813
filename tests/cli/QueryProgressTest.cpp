// orvane-query --progress: how far the load has come on standard error, in lines of records
// read of the tables' counts ending with one for the whole, and standard output as without it.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/cli/CliFixture.h"

namespace {

TEST_F(CliTest, ProgressGoesToStandardErrorAndLeavesTheOutputAlone)
{
    // Two tables of more records than one progress step, a deleted one among them.
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < 6000; ++i)
        records.push_back({"R", "0", "F", "19980213", "093000", "19980213", "093500",
                           "fax " + std::to_string(i), "555-" + std::to_string(i), "1"});
    records[17].insert(records[17].begin(), "*");
    const std::string first = WriteSendTable("first.dbf", records);
    records.resize(2500);
    const std::string second = WriteSendTable("second.dbf", records);
    const std::string query = WriteSendQuery({first, second});

    const CCliRun plain = RunQuery({query});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    EXPECT_EQ(plain.errors, "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--progress", query}, {query, "--progress"}, {"--format", "csv", "--progress", query}}) {
        SCOPED_TRACE(args.front());
        const CCliRun shown = RunQuery(args);
        ASSERT_EQ(shown.status, 0) << shown.errors;
        if (args.front() != "--format") {
            EXPECT_EQ(shown.output, plain.output);
        }
        std::istringstream lines(shown.errors);
        std::string line;
        std::string last;
        unsigned long previous = 0;
        const std::regex pattern("orvane-query: ([0-9]+) of 8500 records read");
        while (std::getline(lines, line)) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, pattern)) << line;
            const unsigned long read = std::stoul(match[1]);
            EXPECT_GE(read, previous);
            previous = read;
            last = line;
        }
        EXPECT_EQ(last, "orvane-query: 8500 of 8500 records read");
        EXPECT_EQ(shown.errors.back(), '\n');
    }
}

TEST_F(CliTest, HelpNamesTheProgressOption)
{
    const CCliRun help = RunQuery({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("[--progress] [--contacts FILE]"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("  --progress "), std::string::npos);
    EXPECT_EQ(help.errors, "");
}

}  // namespace
