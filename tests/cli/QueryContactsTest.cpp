// orvane-query --contacts FILE: a Contact column after each fax number column; damaged lines
// named, a book that cannot be used refused with nothing printed. A query's own Contact column:
// the names of the settings file's address book, or of --contacts, and --sort by it.
// --no-header. --journal's usage and a journal that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/AddressBookFile.h"
#include "storage/SettingsFile.h"
#include "tests/QueryProgramCopy.h"
#include "tests/cli/CliFixture.h"

namespace {

// Runs orvane-query as a separate program over small logs and address books written to the test's
// temporary directory, then compares its exit status, output and error text. Most expected outputs
// are spelled out whole, so column order, row order and character conversion are checked along
// with the contacts. Where the settings file matters, a copy of the program runs beside its own
// Orvane.ini, and the built program serves as the reference without that setting.
class QueryContactsTest : public CliTest {
protected:
    std::string Book(const char* name, const std::string& text) const
    {
        const std::string path = m_dir.File(name);
        WriteWholeFile(path, text);
        return path;
    }
};

TEST_F(QueryContactsTest, AContactFollowsTheNumberColumnsOfBothFolders)
{
    // Semicolons separate the fields here, so the comma belongs to the quoted name. Numbers match
    // despite their punctuation: "555 0101" finds 555-0101, and "+1 (555) 0199" finds +1 555 0199.
    const std::string book = Book("book.csv", "Name;Fax\n\"Caf\xC3\xA9, Paris\";555 0101\nSender Co;+1 (555) 0199\n");
    const std::string send = WriteSendQuery({WriteSendLog()});
    CCliRun run = RunQuery({"--contacts", book, "--no-header", send});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The contact stands right after the number, and a number the book lacks leaves an empty
    // field. Rows run from the newest submission to the oldest, without the deleted record. The
    // cp1252 bytes of the subject come out as UTF-8, its tab as a space, and a blank page count as
    // 0.
    EXPECT_EQ(run.output,
              "Price list\tDeferred\t555-0101\tCaf\xC3\xA9, Paris\t1\t2/14/1998 12:00:00 PM\n"
              "Caf\xC3\xA9 \xE2\x82\xAC, \"quoted\"\tfax protocol error\t555-0103\t\t0\t2/13/1998 3:00:00 PM\n"
              "Invoice 12\tPending\t+44 20 7946 0001\t\t3\t2/13/1998 9:30:00 AM\n"
              "weekly report\tSent\t555-0100\t\t12\t2/12/1998 8:00:00 AM\n"
              "Tab here\tCancelled\t555-0102\t\t3\t2/11/1998 5:00:00 PM\n");
    run = RunQuery({"--contacts", book, "--format", "csv", WriteReceiveQuery(WriteReceiveLog())});
    // The lookup goes by number only: the CSID "SENDER CO" gets no contact although the book holds
    // that name.
    EXPECT_EQ(run.output,
              "Date/Time,CSID,Contact,Status,Pages\r\n"
              "3/2/1998 12:00:00 AM,SENDER CO,,fax server problem,10\r\n"
              "3/1/1998 10:15:00 AM,+1 555 0199,Sender Co,Received,2\r\n"
              "2/28/1998 11:59:59 PM,,,Received,0\r\n");
}

TEST_F(QueryContactsTest, DamagedLinesAreNamedAndABookThatCannotBeUsedIsRefused)
{
    const std::string send = WriteSendQuery({WriteSendLog()});
    const std::string damaged =
        Book("damaged.vcf", "BEGIN:VCARD\nFN:Good\nTEL:555-0100\nEND:VCARD\nBEGIN:VCARD\nTEL:555-0101\nEND:VCARD\n");
    CCliRun run = RunQuery({"--contacts", damaged, "--no-header", send});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "orvane-query: the address book " + damaged +
                              ", line 5: the card of the number \"555-0101\" has no name (left out)\n");
    // The damaged card costs only itself: the good one still names 555-0100, and the run ends with
    // 0.
    EXPECT_NE(run.output.find("weekly report\tSent\t555-0100\tGood\t"), std::string::npos) << run.output;

    // In turn: no file, an empty file, no Fax column, and no entry with a name. The messages
    // differ in their endings, so only their common start is compared.
    for (const std::string& book : {m_dir.File("missing.csv"), Book("empty.csv", ""),
                                    Book("phones.csv", "Name,Phone\nAnna,555-0100\n"),
                                    Book("nameless.csv", "Name,Fax\n,555-0100\n")}) {
        run = RunQuery({"--contacts", book, send});
        EXPECT_EQ(run.status, 5) << book;
        EXPECT_EQ(run.output, "") << book;
        EXPECT_NE(run.errors.find("orvane-query: the address book " + book), std::string::npos) << run.errors;
    }
    // The option takes the query's path as its book, which leaves no query to run: a usage error.
    EXPECT_EQ(RunQuery({"--contacts", send}).status, 1);
}

// The tab-separated fields of every line after the header, one text a line (fields joined by
// "|").
std::vector<std::string> Lines(const std::string& tsv)
{
    std::vector<std::string> lines;
    size_t start = tsv.find('\n') + 1;
    for (size_t end; start < tsv.size(); start = end + 1) {
        end = tsv.find('\n', start);
        std::string line = tsv.substr(start, end - start);
        // A visible bar keeps an empty last field apparent in the expected texts, as in "Price
        // list|".
        for (char& c : line)
            c = c == '\t' ? '|' : c;
        lines.push_back(line);
    }
    return lines;
}

TEST_F(QueryContactsTest, AQuerysOwnContactColumnShowsTheSettingsBookUnlessContactsNamesOne)
{
    const std::string log = WriteSendLog();
    CQueryFileWriter query(0);
    query.AddTable(log.c_str());
    query.AddColumn(TEXT, 1, 150, 30, "SUBJECT", "Subject");
    // The parentheses name the field whose numbers are looked up. That field and the submission
    // are hidden columns, yet the lookup and the row order work from them.
    query.AddColumn(TEXT, 1, 120, 30, "Contact(PRI_DEST)", "Contact");
    query.AddColumn(TEXT, 0, 120, 30, "PRI_DEST", "Fax Number");
    query.AddColumn(DATE, 0, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
    const std::string own = m_dir.File("own.qry");
    ASSERT_TRUE(query.Write(own.c_str()));
    const std::string plain = WriteSendQuery({log});

    // A copy of the program whose settings file names the book.
    const std::string bin = m_dir.File("bin");
    ASSERT_TRUE(MakeDirectory(bin));
    const std::string program = CopyQueryProgram(bin);
    const CSettingsFile settings((bin + "/Orvane.ini").c_str());
    // Alpha and alpha differ only in case, to make a tie when sorted. The "(0)" of the British
    // number does not stop it from matching +44 20 7946 0001 of the log.
    const std::string book = Book("book.csv", "Name,Fax\nbeta,555 0100\nAlpha,555-0102\nalpha,+44 (0)20 7946-0001\n");
    ASSERT_TRUE(CAddressBookFile::WriteSetting(settings, book));
    const std::string other = Book("other.csv", "Name,Fax\nOther,555 0101\n");

    // Reversing turns the whole order around, ties included: Tab here of 2/11 then comes before
    // Invoice 12 of 2/13.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    } cases[] = {
        {{own}, {"Price list|", "Caf\xC3\xA9 \xE2\x82\xAC, \"quoted\"|", "Invoice 12|alpha", "weekly report|beta",
                 "Tab here|Alpha"}},
        // Names folded alike tie, and go by the submission, newest first; no name is an empty text.
        {{"--sort", "Contact(PRI_DEST)", own},
         {"Price list|", "Caf\xC3\xA9 \xE2\x82\xAC, \"quoted\"|", "Invoice 12|alpha", "Tab here|Alpha",
          "weekly report|beta"}},
        {{"--sort", "Contact(PRI_DEST)", "--reverse", own},
         {"weekly report|beta", "Tab here|Alpha", "Invoice 12|alpha", "Caf\xC3\xA9 \xE2\x82\xAC, \"quoted\"|",
          "Price list|"}},
        // --contacts wins, and adds no second Contact column where the query has its own.
        {{"--contacts", other, "--sort", "Contact(PRI_DEST)", "--reverse", own},
         {"Price list|Other", "Tab here|", "weekly report|", "Invoice 12|",
          "Caf\xC3\xA9 \xE2\x82\xAC, \"quoted\"|"}},
    };
    for (const auto& test : cases) {
        // Labels a failure with the argument before the query, or with the query itself when it
        // stands alone.
        SCOPED_TRACE(test.args[test.args.size() > 1 ? test.args.size() - 2 : 0]);
        const CCliRun run = RunQuery(test.args, {}, program);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        // Exactly two captions: the hidden columns stay out, and --contacts has added none.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "Subject\tContact");
        EXPECT_EQ(Lines(run.output), test.lines);
    }

    // A book the settings name that cannot be read: the message and status of --contacts.
    const std::string missing = m_dir.File("missing.csv");
    ASSERT_TRUE(CAddressBookFile::WriteSetting(settings, missing));
    const CCliRun refused = RunQuery({own}, {}, program);
    EXPECT_EQ(refused.status, 5);
    EXPECT_EQ(refused.output, "");
    const CCliRun given = RunQuery({"--contacts", missing, own});
    EXPECT_EQ(given.status, 5);
    // Both runs name the same missing path, so the whole error texts can be compared.
    EXPECT_EQ(refused.errors, given.errors);
    // A query without a Contact column of its own, or its statistics, read no book: as before.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{plain}, {"--stats", "user", own}}) {
        // The copy's settings still name the missing book, so reading it would end the run with 5.
        // Status 0 and the same output as the built program show that it was left alone.
        const CCliRun run = RunQuery(args, {}, program);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, RunQuery(args).output);
    }
}

TEST_F(QueryContactsTest, NoHeaderLeavesOutTheCaptionLineOnly)
{
    const std::string send = WriteSendQuery({WriteSendLog()});
    for (const char* format : {"tsv", "csv"}) {
        const CCliRun whole = RunQuery({"--format", format, send});
        const CCliRun rows = RunQuery({"--format", format, "--no-header", send});
        ASSERT_EQ(rows.status, 0) << rows.errors;
        // Cutting after the first line feed removes the caption line in both formats, since the
        // CSV line end also closes with one.
        EXPECT_EQ(rows.output, whole.output.substr(whole.output.find('\n') + 1)) << format;
    }
    // JSON has no header line to leave out.
    EXPECT_EQ(RunQuery({"--format", "json", "--no-header", send}).output, RunQuery({"--format", "json", send}).output);
}

TEST_F(QueryContactsTest, TheJournalsUsageAndAJournalThatCannotBeRead)
{
    const std::string send = WriteSendQuery({WriteSendLog()});
    // A journal file that does not exist counts as an empty one: status 0 and the captions alone.
    CCliRun run = RunQuery({"--journal=" + m_dir.File("none.jsonl")});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output,
              "Written\tUser\tSource\tSource record\tPending queue\tRecord\tNumber\tSubject\tDocuments\tState\tStatus\t"
              "Completed\tResults\tFound in\n");
    EXPECT_EQ(RunQuery({"--journal=" + m_dir.File("none.jsonl"), "--no-header"}).output, "");
    // A query, --stuck or --sort beside --journal, or an empty path after the equals sign, is a
    // usage error with nothing printed.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--journal", send}, {"--journal", "--stuck", "30"}, {"--journal", "--sort", "SUBJECT"}, {"--journal="}}) {
        run = RunQuery(args);
        EXPECT_EQ(run.status, 1) << args[1 < args.size() ? 1 : 0];
        EXPECT_EQ(run.output, "");
    }
    // A folder under the journal's name exists but cannot be read as a file, so this ends with 5,
    // unlike the absent journal above.
    ASSERT_TRUE(MakeDirectory(m_dir.File("folder.jsonl")));
    run = RunQuery({"--journal=" + m_dir.File("folder.jsonl")});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("the journal " + m_dir.File("folder.jsonl")), std::string::npos) << run.errors;
}

}  // namespace
