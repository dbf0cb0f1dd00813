// The formula language: what does not parse and why, and what each kind of term and each
// function gives on a record of a real table.
#include <gtest/gtest.h>

#include "reportengine/Formula.h"
#include "tests/reportengine/ReportEngineFixture.h"

namespace {

struct CBadFormula {
    const char* text;
    const char* reason;
};

TEST(FormulaParseTest, RejectsBrokenTextsSayingWhereAndWhy)
{
    // Positions count from 1. A text or reference left open is reported where it begins, a missing
    // token where it was expected: "a" followed by a plus sign and a space is six characters long,
    // so its absent value is at 7, and the unfinished IfEmpty call is sixteen long, so its
    // parenthesis is missed at 17. A wrong argument count points at the function's name, and text
    // left over after a complete formula points at its first character.
    const CBadFormula cases[] = {
        {"\"open", "a text has no closing quote at character 1"},
        {"\"a\" + ", "a value is missing at character 7"},
        {"{PRI_DEST", "a reference has no closing brace at character 1"},
        {"{}", "a reference names nothing at character 1"},
        {"{@}", "a reference names nothing at character 1"},
        {"Shell(\"rm\")", "unknown function at character 1"},
        {"IfEmpty(\"a\")", "wrong number of arguments at character 1"},
        {"PageNumber(1)", "wrong number of arguments at character 1"},
        {"IfEmpty(\"a\", \"b\"", "a closing parenthesis is missing at character 17"},
        {"\"a\" \"b\"", "unexpected text at character 5"},
        {"\"a\" - \"b\"", "unexpected text at character 5"},
        {"Date", "an opening parenthesis is missing at character 5"},
    };
    for (const CBadFormula& bad : cases) {
        CFormula formula;
        std::string error;
        EXPECT_FALSE(formula.Parse(bad.text, error)) << bad.text;
        // The whole message is compared, so a change to the parser's wording or to its way of
        // counting characters has to be made here too.
        EXPECT_EQ(error, bad.reason) << bad.text;
    }
}

TEST(FormulaParseTest, AFailedParseKeepsTheFormerFormula)
{
    CFormula formula;
    std::string error;
    ASSERT_TRUE(formula.Parse("\"kept\"", error));
    // The second parse runs on the same object. A parser that stored the new text before it had
    // succeeded would lose "kept" here.
    EXPECT_FALSE(formula.Parse("\"broken", error));
    EXPECT_EQ(formula.GetText(), "\"kept\"");
}

TEST(FormulaParseTest, ListsTheFormulasItRefersToInOrder)
{
    CFormula formula;
    std::string error;
    // References inside a function's arguments count too, a name used twice is listed twice, and
    // the field PRI_DEST is left out because it names no formula. The names come back without
    // their @ sign.
    ASSERT_TRUE(formula.Parse("{@A} + IfEmpty({@B}, {PRI_DEST}) + {@A}", error));
    std::vector<std::string> names;
    formula.GetFormulaReferences(names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A"}));
}

struct CValueCase {
    const char* formula;
    const char* text;
};

class FormulaValueTest : public ReportEngineTest {};

TEST_F(FormulaValueTest, EveryTermAndFunctionOnARecord)
{
    // USER_ID, PRI_DEST, STATUS, SUB_DATE, SUB_TIME, N_PAGES, CALL_COST, SPEED, SIG_QUAL,
    // SIG_STRGTH, SIG_NOISE, DEFERRED, SUBJECT
    const std::string table = WriteTable(
        {{"JSMITH", "+44 20 7946", "3", "19980213", "174501", "2", "1205", "9600", "480", "6750",
          "1390", "T", "Say \"hi\""}});
    // SUB_DATE/TIME is no column of the table: its value joins SUB_DATE and SUB_TIME, so 19980213
    // and 174501 give 2/13/1998 5:45:01 PM in the fixture's US locale. Choose compares its first
    // argument with the second: DEFERRED is T and gives Yes, while JSMITH is not R and falls to
    // the last argument.
    const CValueCase cases[] = {
        {"\"a \"\"quoted\"\" text\"", "a \"quoted\" text"},
        {"{PRI_DEST}", "+44 20 7946"},
        {"{send.USER_ID} + \"/\" + {N_PAGES}", "JSMITH/2"},
        {"{SUBJECT}", "Say \"hi\""},
        {"42", "42"},
        {"{SUB_DATE}", "2/13/1998"},
        {"{SUB_DATE/TIME}", "2/13/1998 5:45:01 PM"},
        {"Date({SUB_DATE/TIME})", "2/13/1998"},
        {"DateTime({SUB_DATE/TIME})", "2/13/1998 5:45:01 PM"},
        {"{DEFERRED}", "T"},
        {"Currency({CALL_COST})", "$12.05"},
        {"SignalStrength({SIG_STRGTH})", "Weak"},
        {"SignalNoise({SIG_NOISE})", "Bad Noise"},
        {"SignalQuality({SIG_QUAL}, {SPEED})", "Average"},
        {"IfEmpty({SUBJECT}, \"(None)\")", "Say \"hi\""},
        {"Unit({SPEED}, \" bps\")", "9600 bps"},
        {"Choose({DEFERRED}, \"T\", \"Yes\", \"No\")", "Yes"},
        {"Choose({USER_ID}, \"R\", \"Routine\", \"Normal\")", "Normal"},
        {"StatusText({STATUS})", "3"},
        {"RecordCount() + \" faxes\"", "1 faxes"},
    };
    for (const CValueCase& value : cases) {
        // The renderer appends pages from print to print and BodyLines reads them all, so without
        // this the front line would still be that of the first case.
        renderer.pages.clear();
        // The formula becomes the value of a single field captioned v, which prints as the
        // caption, a space and the value. If the job cannot start, Print returns a line beginning
        // with (failed) and the comparison below shows its error text.
        const std::vector<std::string> lines =
            Print(std::string("table send\nfield \"v\" ") + value.formula + "\n", table);
        ASSERT_FALSE(lines.empty()) << value.formula;
        EXPECT_EQ(lines.front(), std::string("v ") + value.text) << value.formula;
    }
}

TEST_F(FormulaValueTest, EmptyFieldsAndTheSignalTablesAtTheirEdges)
{
    struct CSignalCase {
        const char* quality;
        const char* speed;
        const char* strength;
        const char* noise;
        const char* words;
    };
    // The numbers sit on either side of the class limits. At speed 9600 a quality of 479 is High
    // and 1439 still Average, while 1440 is Marginal; strength turns from Strong to Very Strong
    // between 19749 and 19750. An empty speed and negative readings still give words, and zero
    // readings give (None).
    const CSignalCase cases[] = {
        {"479", "9600", "6749", "17", "High Marginal Extra Quiet"},
        {"1439", "9600", "19749", "18", "Average Strong Very Quiet"},
        {"1440", "9600", "19750", "1389", "Marginal Very Strong Noisy"},
        {"100", "", "-5", "-5", "Marginal Marginal Extra Quiet"},
        {"0", "14400", "0", "0", "(None) (None) (None)"},
        {"767", "14400", "13250", "460", "High Good Noise Acceptable"},
    };
    for (const CSignalCase& signal : cases) {
        renderer.pages.clear();
        // Seven empty values stand before SPEED, and the record ends at SIG_NOISE, so DEFERRED
        // gets no value at all and is expected to read as F.
        const std::string table = WriteTable(
            {{"", "", "", "", "", "", "", signal.speed, signal.quality, signal.strength, signal.noise}});
        // Unit must give nothing for an empty number, not a lone " p", or the IfEmpty around it
        // would never choose (None). Currency of an empty cost is empty as well, hence the two
        // bars side by side in the expected line.
        const auto lines = Print(
            "table send\nfield \"v\" SignalQuality({SIG_QUAL}, {SPEED}) + \" \" + "
            "SignalStrength({SIG_STRGTH}) + \" \" + SignalNoise({SIG_NOISE})\n"
            "field \"w\" IfEmpty({SUB_DATE}, \"(None)\") + \"|\" + IfEmpty(Unit({N_PAGES}, \" p\"), "
            "\"(None)\") + \"|\" + Currency({CALL_COST}) + \"|\" + {DEFERRED}\n",
            table);
        ASSERT_EQ(lines.size(), 2u) << lines.front();
        EXPECT_EQ(lines[0], std::string("v ") + signal.words);
        EXPECT_EQ(lines[1], "w (None)|(None)||F");
    }
}

TEST_F(FormulaValueTest, CurrencyCountsHundredths)
{
    const CValueCase cases[] = {{"1234", "$12.34"}, {"1205", "$12.05"}, {"7", "$0.07"},
                                {"123456", "$1,234.56"}};
    for (const CValueCase& cost : cases) {
        renderer.pages.clear();
        // The formula member holds the raw CALL_COST value here, the seventh column, and not a
        // formula. The last two digits are the hundredths: 7 becomes $0.07 and 123456 becomes
        // $1,234.56.
        const std::string table = WriteTable({{"", "", "", "", "", "", cost.formula}});
        const auto lines = Print("table send\nfield \"v\" Currency({CALL_COST})\n", table);
        EXPECT_EQ(lines.front(), std::string("v ") + cost.text);
    }
}

}  // namespace
