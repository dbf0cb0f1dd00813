// The address book: numbers compared normalised, CSV files found by their header, vCard files of
// the three versions, damaged lines named and left out, and books refused whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "browser/ContactBook.h"
#include "tests/TestSupport.h"

namespace {

// Each problem as "line: text".
std::vector<std::string> Problems(const CContactBook& book)
{
    std::vector<std::string> problems;
    // The order is the book's own, and the tests compare the whole vector, so a missing, extra or
    // reordered problem fails them.
    for (const CContactBook::CProblem& problem : book.GetProblems())
        problems.push_back(std::to_string(problem.line) + ": " + problem.text);
    return problems;
}

std::string NameOf(const CContactBook& book, const char* number)
{
    const std::string* name = book.Find(number);
    return name ? *name : "<none>";
}

TEST(ContactBookTest, NumbersAreComparedNormalised)
{
    // A leading 00 becomes a plus, and a (0) after the country code is dropped. A plus counts only
    // in front, so "1+2" gives "12". A national number keeps its zero, as no country is assumed:
    // "020 7946 0001" does not become the +44 number. Text without digits, and a bare "00", give
    // the empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"+44 20 7946 0001", "+442079460001"},
        {"0044 20 7946 0001", "+442079460001"},
        {"+44 (0)20 7946-0001", "+442079460001"},
        {"  +1 (212) 555-0147 ext", "+12125550147"},
        {"020 7946 0001", "02079460001"},
        {"555.0100", "5550100"},
        {"1+2", "12"},
        {"SENDER CO", ""},
        {"00", ""},
        {"", ""},
    };
    for (const auto& [number, normal] : cases)
        EXPECT_EQ(CContactBook::NormalizeNumber(number), normal) << number;
    // Field names are matched with their case: "PRI_DEST" is a number field, "pri_dest" is not.
    EXPECT_TRUE(CContactBook::IsNumberField("PRI_DEST"));
    EXPECT_TRUE(CContactBook::IsNumberField("RECV_CSID"));
    EXPECT_FALSE(CContactBook::IsNumberField("ACT_DEST"));
    EXPECT_FALSE(CContactBook::IsNumberField("pri_dest"));
}

// The separator follows the file: comma, semicolon or tab. A row with two fax columns gives two
// contacts of the same name. Inside quotes a line break is kept and a doubled quote becomes one. A
// lone byte E9 is not valid UTF-8, so that file is read as cp1252 and the name comes out with C3
// A9.
TEST(ContactBookTest, ACsvFileIsReadByItsHeader)
{
    const struct {
        const char* name;
        const char* text;
        // Lists every contact of the file, since its size is also the count expected of the book.
        std::vector<std::pair<const char*, const char*>> found;
    } cases[] = {
        {"commas, quotes and a byte-order mark",
         "\xEF\xBB\xBF"
         "Name,Fax\r\n\"Weber, Dr. M.\",+44 113 496 0250\r\n\"Line\r\nbreak \"\"Ltd\"\"\",0044 20 7946 0181\r\n",
         {{"+44 113 496 0250", "Weber, Dr. M."}, {"+442079460181", "Line\r\nbreak \"Ltd\""}}},
        {"semicolons of a European spreadsheet, names in any case",
         "full name;E-Mail;BUSINESS FAX;Home Fax\nJo Caf\xC3\xA9;jo@example.com;+1 212 555 0147;+1 212 555 0148\n",
         {{"+12125550147", "Jo Caf\xC3\xA9"}, {"+12125550148", "Jo Caf\xC3\xA9"}}},
        {"first and last name, else the company; bytes that are no UTF-8 read as cp1252",
         "First Name,Last Name,Company,Fax Number\nAnna,Smith,Acme,555-0100\n,,Caf\xE9 Ltd,555-0101\n",
         {{"5550100", "Anna Smith"}, {"5550101", "Caf\xC3\xA9 Ltd"}}},
        {"tabs", "Contact\tNumber\nFront Desk\t+61 2 5550 1234\n", {{"+61255501234", "Front Desk"}}},
    };
    // Each case gets a fresh book, so that the count is that of its own file alone.
    for (const auto& c : cases) {
        CContactBook book;
        std::string error;
        ASSERT_TRUE(book.LoadText(c.text, "book.csv", error)) << c.name << ": " << error;
        EXPECT_TRUE(book.GetProblems().empty()) << c.name;
        EXPECT_EQ(book.GetCount(), c.found.size()) << c.name;
        for (const auto& [number, name] : c.found)
            EXPECT_EQ(NameOf(book, number), name) << c.name;
    }
}

TEST(ContactBookTest, DamagedCsvLinesAreNamedAndLeftOut)
{
    CContactBook book;
    std::string error;
    ASSERT_TRUE(book.LoadText("Name,Fax\n"
                              "Good,555-0100\n"
                              "Smith, John,555-0101\n"
                              "No digits,fax me\n"
                              ",555-0102\n"
                              "No fax,\n"
                              "\n"
                              "Other,555 0100\n"
                              "Open,\"555-0103\n"
                              "Lost,555-0104\n",
                              "book.csv", error))
        << error;
    // Messages quote the number as the file writes it, while duplicates are found by the
    // normalised form: "555 0100" and "555-0100" are both 5550100, and the first name wins.
    EXPECT_EQ(Problems(book),
              (std::vector<std::string>{"3: 3 fields where the header has 2", "4: the number \"fax me\" has no digits",
                                        "5: the number \"555-0102\" has no name",
                                        "8: the number \"555 0100\" belongs to \"Good\" already (line 2); that name is "
                                        "kept",
                                        "9: a quoted field has no closing quote up to the end of the file"}));
    EXPECT_EQ(book.GetCount(), 1u);
    EXPECT_EQ(NameOf(book, "5550100"), "Good");
    EXPECT_EQ(NameOf(book, "555-0104"), "<none>");
}

TEST(ContactBookTest, VCardsOfEachVersion)
{
    CContactBook book;
    std::string error;
    // The second card's trailing "=" joins the empty line after it, and byte FC is converted from
    // ISO-8859-1 to UTF-8. The third shows that case and the "item1." group do not matter, that a
    // folded line loses one leading space, and that ";ext=9" adds no digit to the number. The last
    // has neither FN nor N, so the first part of ORG names it.
    ASSERT_TRUE(book.LoadText("BEGIN:VCARD\r\n"
                              "VERSION:3.0\r\n"
                              "FN:Ms. K. Lee\r\n"
                              "TEL;TYPE=WORK,VOICE:+44 161 496 0000\r\n"
                              "TEL;TYPE=WORK,FAX:+44 161 496 0433\r\n"
                              "END:VCARD\r\n"
                              "BEGIN:VCARD\r\n"
                              "VERSION:2.1\r\n"
                              "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;Hans=\r\n"
                              "\r\n"
                              "TEL;FAX;WORK:0049 69 1234567\r\n"
                              "END:VCARD\r\n"
                              "begin:vcard\n"
                              "version:4.0\n"
                              "item1.fn:Front\n"
                              "  Desk\\, Grand Hotel\n"
                              "tel;type=fax;value=uri:tel:+61-2-5550-1234;ext=9\n"
                              "end:vcard\n"
                              "BEGIN:VCARD\n"
                              "ORG:Contoso Pharma;Purchasing\n"
                              "TEL;TYPE=CELL:+1 312 555 0163\n"
                              "END:VCARD\n",
                              "book.vcf", error))
        << error;
    // front() is evaluated only when the expectation fails, and then the list has an entry; on
    // success it would be called on an empty vector.
    EXPECT_TRUE(book.GetProblems().empty()) << Problems(book).front();
    EXPECT_EQ(NameOf(book, "+44 161 496 0433"), "Ms. K. Lee");
    // A card with a fax number gives only that; one without any gives all its numbers.
    EXPECT_EQ(NameOf(book, "+44 161 496 0000"), "<none>");
    EXPECT_EQ(NameOf(book, "+49 69 1234567"), "Hans M\xC3\xBCller");
    EXPECT_EQ(NameOf(book, "+61 2 5550 1234"), "Front Desk, Grand Hotel");
    EXPECT_EQ(NameOf(book, "+1 312 555 0163"), "Contoso Pharma");
}

TEST(ContactBookTest, DamagedCardsAreNamedAndLeftOut)
{
    CContactBook book;
    std::string error;
    // A bad line inside a card costs only that line: the first card still gives its contact.
    ASSERT_TRUE(book.LoadText("BEGIN:VCARD\n"
                              "FN:Good\n"
                              "TEL;TYPE=FAX:555-0100\n"
                              "a line without a colon\n"
                              "END:VCARD\n"
                              "END:VCARD\n"
                              "between cards\n"
                              "BEGIN:VCARD\n"
                              "TEL:555-0101\n"
                              "END:VCARD\n"
                              "BEGIN:VCARD\n"
                              "FN:Unfinished\n"
                              "TEL:555-0102\n"
                              "BEGIN:VCARD\n"
                              "FN:Last\n"
                              "TEL:555-0103\n",
                              "book.vcf", error))
        << error;
    EXPECT_EQ(Problems(book), (std::vector<std::string>{"4: a line without a colon",
                                                        "6: END:VCARD without its BEGIN:VCARD",
                                                        "7: a line outside any card",
                                                        "8: the card of the number \"555-0101\" has no name",
                                                        "11: a card without END:VCARD",
                                                        "14: a card without END:VCARD"}));
    EXPECT_EQ(book.GetCount(), 1u);
    EXPECT_EQ(NameOf(book, "555 0100"), "Good");
}

TEST(ContactBookTest, ABookWithoutContactsIsRefusedWhole)
{
    // Each second value is only a part of the expected message. A "Phone" column does not count as
    // a fax column, so that file fails at its header, before any row matters.
    const std::pair<const char*, const char*> refused[] = {
        {"", "is neither a vCard file nor a CSV file"},
        {"Name,Phone\nAnna,555-0100\n", "header line names"},
        {"Company,Street\nAcme,Main St\n", "header line names"},
        {"Name,Fax\nAnna,\nBob,\n", "holds no contact"},
        {"Name,Fax\n,555-0100\n", "holds no contact with a fax number that can be read"},
        {"BEGIN:VCARD\nFN:Anna\nEND:VCARD\n", "holds no contact"},
    };
    for (const auto& [text, why] : refused) {
        CContactBook book;
        std::string error;
        EXPECT_FALSE(book.LoadText(text, "book", error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
        EXPECT_EQ(book.GetCount(), 0u);
    }
    CContactBook book;
    std::string error;
    // The explicit length carries the NUL into the string; built from the bare literal, it would
    // end after "A,1". The 14 bytes are 12 of text, the written NUL and the literal's terminator.
    EXPECT_FALSE(book.LoadText(std::string("Name,Fax\nA,1\0", 14), "book", error));
    EXPECT_NE(error.find("NUL"), std::string::npos) << error;
    CTempDirectory directory;
    EXPECT_FALSE(book.Load(directory.File("missing.csv").c_str(), error));
    EXPECT_NE(error.find("missing.csv cannot be read"), std::string::npos) << error;
    WriteWholeFile(directory.File("book.csv"), "Name,Fax\nAnna,555-0100\n");
    // The same book has refused two loads by now, and a refusal must not keep it from loading a
    // good file afterwards.
    ASSERT_TRUE(book.Load(directory.File("book.csv").c_str(), error)) << error;
    EXPECT_EQ(NameOf(book, "5550100"), "Anna");
}

}  // namespace
