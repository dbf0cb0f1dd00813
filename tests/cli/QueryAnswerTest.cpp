/*
 * Runs orvane-query with --answer options on queries whose criteria hold prompts such as %Date:%,
 * and checks which rows and messages come back. Accepted answers are judged by comparison: one
 * table is queried with prompts and again with the values written into the query, and both outputs
 * must agree. Prompts left open must let records through and be named on standard error, while a
 * refused answer must end the run with 1.
 */
#include <algorithm>

#include "tests/cli/CliFixture.h"

namespace {

class QueryAnswerTest : public CliTest {};

TEST_F(QueryAnswerTest, AnsweredPromptsGiveTheRowsOfFixedValues)
{
    // The answers are the arguments that follow a first --answer, so a case with more than one
    // answer brings the further option words itself, either as a separate word or joined by an
    // equals sign.
    struct CCase {
        const char* what;
        std::vector<std::vector<std::string>> prompted;
        std::vector<std::string> answers;
        std::vector<std::vector<std::string>> fixed;
    };
    // Two answers to SUB_DATE fill its two prompts in order: 1998-02-12 becomes the lower bound
    // 19980212 and 2/13/1998 the upper bound 19980213. A status answer can stand for a pair of
    // criteria: FAILED equals STATUS > 0 together with COMP_DATE > 19000101.
    const CCase cases[] = {
        {"a date range and a text",
         {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}, {"SUBJECT", "?", "%Subject:%"}},
         {"SUB_DATE=1998-02-12", "--answer", "SUB_DATE=2/13/1998", "--answer=SUBJECT=i"},
         {{"SUB_DATE", ">=", "19980212"}, {"SUB_DATE", "<=", "19980213"}, {"SUBJECT", "?", "i"}}},
        {"Failed with its completion criterion", {{"STATUS", ">=", "%Status:%"}},
         {"status=FAILED"}, {{"STATUS", ">", "0"}, {"COMP_DATE", ">", "19000101"}}},
        {"Pending", {{"STATUS", ">=", "%Status:%"}}, {"STATUS=pending"},
         {{"STATUS", ">=", "0"}, {"COMP_DATE", "", ""}}},
        // Answers are compared as given: the stored values' refusals do not apply to them.
        {"a text with operator characters", {{"SUBJECT", "?", "%Subject:%"}},
         {"SUBJECT=\"quoted\""}, {{"SUBJECT", "?", "\"quoted\""}}},
    };
    const std::string table = WriteSendLog();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--answer"};
        args.insert(args.end(), c.answers.begin(), c.answers.end());
        args.push_back(WriteSendQuery({table}, c.prompted, "prompted.qry"));
        const CCliRun answered = RunQuery(args);
        const CCliRun fixed = RunQuery({WriteSendQuery({table}, c.fixed, "fixed.qry")});
        EXPECT_EQ(answered.status, 0) << answered.errors;
        EXPECT_EQ(answered.errors, "");
        EXPECT_EQ(fixed.status, 0);
        EXPECT_EQ(answered.output, fixed.output);
        // The header and the five live records make six lines, so fewer than six proves that the
        // fixed criteria dropped something; otherwise two unfiltered lists would also compare
        // equal.
        EXPECT_LT(std::count(fixed.output.begin(), fixed.output.end(), '\n'), 6);
    }
}

TEST_F(QueryAnswerTest, UnansweredPromptsAcceptEveryRecordAndAreNamed)
{
    const std::string table = WriteSendLog();
    const std::string query = WriteSendQuery(
        {table}, {{"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}, {"SUBJECT", "?", "%Subject:%"}});
    const CCliRun run = RunQuery({"--answer", "SUBJECT=Invoice", query});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(FirstColumn(run.output), std::vector<std::string>{"Invoice 12"});
    // Both SUB_DATE criteria are open, yet the field is named once.
    EXPECT_EQ(run.errors,
              "orvane-query: prompted criteria are not answered; they accept every record: "
              "SUB_DATE\n");
}

TEST_F(QueryAnswerTest, RefusedAnswersAreNamedAndPrintNothing)
{
    struct CCase {
        std::string good;  // a good answer before the refused one, which is not stored either
        std::string answer;
        std::string error;
    };
    // The check mark in the second case has no cp1252 byte. 2100-01-01 is a real calendar day and
    // is refused all the same, with the text that the impossible month 13 gets.
    const CCase cases[] = {
        {"SUBJECT=x", "PRI_DEST=555", "--answer PRI_DEST=555: the query prompts for no field PRI_DEST"},
        {"STATUS=All", "SUBJECT=\xE2\x9C\x93",
         "--answer SUBJECT=\xE2\x9C\x93: The answer holds a character that a query cannot store."},
        {"SUBJECT=x", "SUB_DATE=2100-01-01", "--answer SUB_DATE=2100-01-01: Date is Invalid"},
        {"SUBJECT=x", "SUB_DATE=13/13/1998", "--answer SUB_DATE=13/13/1998: Date is Invalid"},
        {"SUBJECT=x", "STATUS=Read", "--answer STATUS=Read: unknown status Read (All, Failed, Sent, Pending)"},
    };
    const std::string table = WriteSendLog();
    const std::string query = WriteSendQuery(
        {table}, {{"SUB_DATE", ">=", "%Date:%"}, {"STATUS", ">=", "%Status:%"}, {"SUBJECT", "?", "%Subject:%"}});
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.answer);
        const CCliRun run = RunQuery({"--answer", c.good, "--answer", c.answer, query});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "orvane-query: " + c.error + "\n");
    }

    // The lower-case name still finds the SUBJECT prompt, which the first answer has used up; the
    // message keeps the spelling that was typed.
    const CCliRun tooMany = RunQuery({"--answer", "SUBJECT=a", "--answer", "subject=b", query});
    EXPECT_EQ(tooMany.status, 1);
    EXPECT_EQ(tooMany.errors,
              "orvane-query: --answer subject=b: more answers than the query prompts for subject\n");

    const CCliRun unprompted =
        RunQuery({"--answer", "SUBJECT=a", WriteSendQuery({table}, {}, "plain.qry")});
    EXPECT_EQ(unprompted.status, 1);
    EXPECT_EQ(unprompted.output, "");
    EXPECT_EQ(unprompted.errors,
              "orvane-query: --answer SUBJECT=a: the query prompts for no field SUBJECT\n");

    const CCliRun malformed = RunQuery({"--answer", "=x", query});
    EXPECT_EQ(malformed.status, 1);
    EXPECT_EQ(malformed.output, "");
    // Searching backwards from position 0 is a prefix test, so text after this line does not
    // matter.
    EXPECT_EQ(malformed.errors.rfind("orvane-query: --answer needs FIELD=VALUE\n", 0), 0u);
}

}  // namespace
