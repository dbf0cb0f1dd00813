// Texts that fill their fields: orvane-query prints them whole in every format, as
// python3-dbfread reads them from the same table.
#include <sstream>

#include "tests/cli/CliFixture.h"

namespace {

// "\xE9" (e acute) at the end: the last character is a cp1252 one.
const std::string kSubject = std::string(59, 'S') + "\xE9";
const std::string kNumber = "12345678901234567890";
const std::string kAddressee = "An addressee whose name takes forty bytZ";

class QueryWholeTextTest : public CliTest {
protected:
    // A send log with SUBJECT (60), PRI_DEST (20) and SEND_TO_1 (40) filled to their widths in
    // the newer record and short in the older one; the query's text lengths are the fields'
    // widths, as a query file may store them.
    std::string WriteQuery()
    {
        CDbfWriter writer;
        writer.AddField("SUB_DATE", 'D', 8);
        writer.AddField("SUB_TIME", 'C', 6);
        writer.AddField("SUBJECT", 'C', 60);
        writer.AddField("PRI_DEST", 'C', 20);
        writer.AddField("SEND_TO_1", 'C', 40);
        table = m_dir.File("sendlog.dbf");
        EXPECT_TRUE(writer.Create(table.c_str()));
        EXPECT_TRUE(writer.AddRecord({"20260703", "115236", kSubject, kNumber, kAddressee}));
        EXPECT_TRUE(writer.AddRecord({"20260702", "090000", "Short", "555-0100", "Anne"}));
        EXPECT_TRUE(writer.Close());
        CQueryFileWriter query(0);
        query.AddTable(table.c_str());
        query.AddColumn(TEXT, 1, 150, 60, "SUBJECT", "Subject");
        query.AddColumn(TEXT, 1, 120, 20, "PRI_DEST", "Fax Number");
        query.AddColumn(TEXT, 1, 120, 40, "SEND_TO_1", "To");
        query.AddColumn(DATE, 0, 120, 40, "SUB_DATE/TIME", "Submission Date/Time");
        const std::string path = m_dir.File("full.qry");
        EXPECT_TRUE(query.Write(path.c_str()));
        return path;
    }

    // The three fields of each record as dbfread reads them, in UTF-8, one record a line.
    std::vector<std::vector<std::string>> DbfreadRecords() const
    {
        std::string output;
        EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c",
                              "import sys, dbfread\n"
                              "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                              "    sys.stdout.buffer.write(('\\t'.join([r['SUBJECT'], r['PRI_DEST'], "
                              "r['SEND_TO_1']]) + '\\n').encode('utf-8'))\n",
                              table},
                             &output),
                  0);
        std::vector<std::vector<std::string>> records;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '\t');)
                fields.push_back(field);
            records.push_back(fields);
        }
        return records;
    }

    std::string table;
};

}  // namespace

TEST_F(QueryWholeTextTest, TextsThatFillTheirFieldsArePrintedWholeInEveryFormat)
{
    if (kWhyNoLinuxPeers)
        GTEST_SKIP() << kWhyNoLinuxPeers;
    const std::string query = WriteQuery();
    const std::vector<std::vector<std::string>> records = DbfreadRecords();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0], (std::vector<std::string>{std::string(59, 'S') + "\xC3\xA9", kNumber, kAddressee}));

    // Newest first: the records in file order, each text as dbfread reads it.
    std::string tsv = "Subject\tFax Number\tTo\n";
    for (const std::vector<std::string>& record : records)
        tsv += record[0] + "\t" + record[1] + "\t" + record[2] + "\n";
    EXPECT_EQ(RunQuery({query}).output, tsv);

    const std::vector<std::string>& whole = records[0];
    struct CFormat {
        const char* name;
        std::string row;
    };
    const CFormat formats[] = {
        {"tsv", whole[0] + "\t" + whole[1] + "\t" + whole[2] + "\n"},
        {"csv", whole[0] + "," + whole[1] + "," + whole[2] + "\r\n"},
        {"json", "[{\"text\": \"" + whole[0] + "\", \"value\": 0}, {\"text\": \"" + whole[1] +
                     "\", \"value\": 0}, {\"text\": \"" + whole[2] + "\", \"value\": 0}"},
    };
    for (const char* sort : {"SUBJECT", "PRI_DEST", "SEND_TO_1", "@SubmitDateTime"}) {
        for (const CFormat& format : formats) {
            const CCliRun run = RunQuery({"--sort", sort, "--format", format.name, query});
            ASSERT_EQ(run.status, 0) << run.errors;
            EXPECT_NE(run.output.find(format.row), std::string::npos) << sort << "\n" << run.output;
        }
    }
}
