// Extracts: dBase files with the first table's header and the selected raw records, readable by
// our engine and by dbfread.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/query/RecordSetFixture.h"

namespace {

class RecordSetExtract : public CRecordSetTest {
protected:
    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables,
                                            const std::vector<std::vector<const char*>>& criteria)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        const std::string path = directory.File("query" + std::to_string(files.size()) + ".pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        files.push_back(OpenQueryFile(path));
        return std::make_unique<CQueryDefinition>(files.back().get());
    }

    std::string EmptyExtract(const char* name = "extract.dbf")
    {
        const std::string path = directory.File(name);
        WriteWholeFile(path, "");
        return path;
    }

    static std::vector<std::string> Subjects(const std::string& path)
    {
        CQueueTable table(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ);
        std::vector<std::string> subjects;
        EXPECT_TRUE(table.Open());
        const int field = table.FindField("SUBJECT");
        for (BOOL found = table.First(); found; found = table.Next()) {
            char text[64];
            EXPECT_TRUE(table.GetText(field, text, 63));
            subjects.push_back(text);
        }
        return subjects;
    }

    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
};

TEST_F(RecordSetExtract, ExtractQueryWritesTheAcceptedRecordsOfEveryTable)
{
    const std::string first = Table("first.dbf", {{.subject = "Invoice 1", .pages = "2"},
                                                  {.subject = "Letter"},
                                                  {.subject = "Invoice gone", .deleted = true}});
    const std::string second = Table("second.dbf", {{.subject = "invoice 2", .pages = "5"}});
    auto definition = Query({first, second}, {{"SUBJECT", "?", "invoice"}});
    CRecordSet recordSet(nullptr);
    ASSERT_NE(recordSet.Run(definition.get(), TRUE, TRUE, TRUE), nullptr);

    const std::string extract = EmptyExtract();
    ASSERT_TRUE(recordSet.ExtractQuery(extract.c_str()));
    EXPECT_EQ(Subjects(extract), (std::vector<std::string>{"Invoice 1", "invoice 2"}));

    // The header is the first table's with the new count; the records follow it unchanged.
    const std::string bytes = ReadWholeFile(extract);
    const std::string source = ReadWholeFile(first);
    const size_t headerLength = static_cast<BYTE>(source[8]) | static_cast<BYTE>(source[9]) << 8;
    const size_t recordLength = static_cast<BYTE>(source[10]) | static_cast<BYTE>(source[11]) << 8;
    ASSERT_EQ(bytes.size(), headerLength + 2 * recordLength);
    EXPECT_EQ(bytes.substr(0, 4), source.substr(0, 4));
    EXPECT_EQ(static_cast<BYTE>(bytes[4]), 2);
    EXPECT_EQ(bytes.substr(8, headerLength - 8), source.substr(8, headerLength - 8));
    EXPECT_EQ(bytes.substr(headerLength, recordLength), source.substr(headerLength, recordLength));

    // python3-dbfread is a test peer of the build machine.
    if (kWhyNoLinuxPeers) {
        RecordProperty("dbfread", kWhyNoLinuxPeers);
    } else if (access("/usr/bin/python3", X_OK) == 0) {
        std::string output;
        const int status = RunProgram(
            {"/usr/bin/python3", "-c",
             "import sys, dbfread\n"
             "for r in dbfread.DBF(sys.argv[1], char_decode_errors='replace'):\n"
             "    print(r['SUBJECT'], r['N_PAGES'])\n",
             extract},
            &output);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, "Invoice 1 2\ninvoice 2 5\n");
    }
}

TEST_F(RecordSetExtract, ExtractRecordsWritesEachTablesCurrentRecord)
{
    const std::string first = Table("first.dbf", {{.subject = "a0"}, {.subject = "a1"}});
    const std::string second = Table("second.dbf", {{.subject = "b0"}, {.subject = "b1"}});
    auto definition = Query({first}, {});
    CRecordSet recordSet(nullptr);
    ASSERT_NE(recordSet.Run(definition.get(), TRUE, TRUE, TRUE), nullptr);

    const DWORD share = Platform::SHARE_READ | Platform::SHARE_WRITE;
    CQueueTable one(first.c_str(), Platform::ACCESS_READ, share);
    CQueueTable two(second.c_str(), Platform::ACCESS_READ, share);
    ASSERT_TRUE(one.Open());
    ASSERT_TRUE(two.Open());
    ASSERT_TRUE(one.GoTo(1));
    ASSERT_TRUE(two.GoTo(0));
    const std::string extract = EmptyExtract();
    ASSERT_TRUE(recordSet.ExtractRecords(extract.c_str(), {&two, &one}));
    EXPECT_EQ(Subjects(extract), (std::vector<std::string>{"b0", "a1"}));

    const std::string none = EmptyExtract("none.dbf");
    ASSERT_TRUE(recordSet.ExtractRecords(none.c_str(), {}));
    EXPECT_TRUE(Subjects(none).empty());
}

TEST_F(RecordSetExtract, FailsWithoutWritingWrongData)
{
    const std::string table = Table("send.dbf", {{.subject = "a"}});
    CDbfWriter other;
    other.AddField("SUBJECT", 'C', 12);
    const std::string otherTable = directory.File("other.dbf");
    ASSERT_TRUE(other.Write(otherTable.c_str(), {{"x"}}));

    CRecordSet recordSet(nullptr);
    auto good = Query({table}, {});
    ASSERT_NE(recordSet.Run(good.get(), TRUE, TRUE, TRUE), nullptr);
    // No extract file: the caller creates it.
    EXPECT_FALSE(recordSet.ExtractQuery(directory.File("not-created.dbf").c_str()));
    EXPECT_FALSE(Platform::CFileHandle().Open(directory.File("not-created.dbf").c_str(),
                                              Platform::ACCESS_READ, Platform::SHARE_READ,
                                              Platform::Disposition::OpenExisting));

    // The extract file held open by another handle: it is opened without sharing.
    const std::string busy = EmptyExtract("busy.dbf");
    Platform::CFileHandle holder;
    ASSERT_TRUE(holder.Open(busy.c_str(), Platform::ACCESS_READ,
                            Platform::SHARE_READ | Platform::SHARE_WRITE,
                            Platform::Disposition::OpenExisting));
    EXPECT_FALSE(recordSet.ExtractQuery(busy.c_str()));
    holder.Close();

    // Records of another layout would not match the header of the first table.
    auto mixed = Query({table, otherTable}, {});
    ASSERT_NE(recordSet.Run(mixed.get(), TRUE, TRUE, TRUE), nullptr);
    const std::string extract = EmptyExtract("mixed.dbf");
    EXPECT_FALSE(recordSet.ExtractQuery(extract.c_str()));
    EXPECT_EQ(ReadWholeFile(extract), "");

    // A first table that cannot be opened.
    auto missing = Query({directory.File("missing.dbf")}, {});
    recordSet.Run(missing.get(), TRUE, TRUE, TRUE);
    EXPECT_FALSE(recordSet.ExtractQuery(extract.c_str()));
    EXPECT_FALSE(recordSet.ExtractRecords(extract.c_str(), {}));
}

}  // namespace
