// Extracts: dBase files with the first table's header and the selected raw records, readable by
// our engine and by dbfread.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/DirectorySearch.h"
#include "platform/LastError.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// Extracts are made from real dBase tables and then read back, both as raw bytes and through
// CQueueTable, so a wrong header, count, order or record shows. Each test writes its tables,
// builds a query over them, runs it on a CRecordSet and only then extracts, since the extract
// takes its tables and criteria from that run. The target file has to exist beforehand, which is
// why the tests create it empty. The failing cases check that the target holds nothing afterwards.
class RecordSetExtract : public CRecordSetTest {
protected:
    // The order of tables matters: the first one supplies the header of the extract. An empty
    // criteria list selects every live record.
    std::unique_ptr<CQueryDefinition> Query(const std::vector<std::string>& tables,
                                            const std::vector<std::vector<const char*>>& criteria)
    {
        CQueryFileWriter writer(0);
        for (const std::string& table : tables)
            writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, 30, "SUBJECT", "Subject");
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        // The number of files opened so far makes the name unique, so a second query in one test
        // does not overwrite the file that the first still has open.
        const std::string path = directory.File("query" + std::to_string(files.size()) + ".pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        files.push_back(OpenQueryFile(path));
        return std::make_unique<CQueryDefinition>(files.back().get());
    }

    // Creates the target with no content, because ExtractQuery fails on a path that does not
    // exist.
    std::string EmptyExtract(const char* name = "extract.dbf")
    {
        const std::string path = directory.File(name);
        WriteWholeFile(path, "");
        return path;
    }

    // Reading through First and Next also proves that the header's lengths and count fit the
    // records behind it.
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

    // Owns the handles that the definitions were given as raw pointers, so they stay open until
    // the test ends. Growth of the vector moves the owners only, and the handles keep their
    // addresses.
    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
};

TEST_F(RecordSetExtract, ExtractQueryWritesTheAcceptedRecordsOfEveryTable)
{
    // The third row matches the criterion by its text and is left out only because it is deleted.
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
    // Both lengths are stored low byte first: bytes 0x61 0x01 would give 0x0161, or 353. Without
    // the cast to BYTE, a char of 0x80 or more could be negative and spoil the upper bits.
    const size_t headerLength = static_cast<BYTE>(source[8]) | static_cast<BYTE>(source[9]) << 8;
    const size_t recordLength = static_cast<BYTE>(source[10]) | static_cast<BYTE>(source[11]) << 8;
    // The exact size also shows that no end-of-file byte follows the last record.
    ASSERT_EQ(bytes.size(), headerLength + 2 * recordLength);
    // The count in bytes 4 to 7 is the one part of the header that may differ, so the bytes on
    // either side of it are compared separately.
    EXPECT_EQ(bytes.substr(0, 4), source.substr(0, 4));
    EXPECT_EQ(static_cast<BYTE>(bytes[4]), 2);
    EXPECT_EQ(bytes.substr(8, headerLength - 8), source.substr(8, headerLength - 8));
    EXPECT_EQ(bytes.substr(headerLength, recordLength), source.substr(headerLength, recordLength));

    // python3-dbfread is a test peer of the build machine.
    if (kWhyNoLinuxPeers) {
        // Without the peer the test still counts as passed on the byte checks above; the reason is
        // only recorded.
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

// The raw image of the accepted records as the engine reads them: each live record whose
// subject begins with prefix, in file order.
std::string AcceptedRecords(const std::string& path, const std::string& prefix, DWORD& count)
{
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    std::string records;
    EXPECT_TRUE(table.Open());
    const int field = table.FindField("SUBJECT");
    for (BOOL found = table.First(); found; found = table.Next()) {
        char text[64];
        table.GetText(field, text, 63);
        // Searching backwards from position 0 can match only at the start. Unlike the query's
        // criterion this respects case, but both choose the same rows here, as the subjects begin
        // with a lower-case "keep" or "drop".
        if (std::string(text).rfind(prefix, 0) == 0) {
            // The explicit length keeps the whole record, deletion flag and any NUL bytes
            // included.
            records.append(reinterpret_cast<const char*>(table.GetRecordBuffer()),
                           table.GetRecordLength());
            // Added to and never reset, so one counter can run over several tables; the caller
            // starts it at zero.
            ++count;
        }
    }
    return records;
}

// More records than one piece of the extract's writes, over two tables with deleted and
// rejected records: the file is the first table's header with the count, then the accepted
// records byte for byte.
TEST_F(RecordSetExtract, ALargeExtractIsTheHeaderAndTheAcceptedRecordsByteForByte)
{
    // Rows divisible by 3 are rejected and those divisible by 7 deleted, which leaves 13714 of the
    // 24000. With one more from the second table the count is 13715, or 0x3593, so more than its
    // lowest byte is tested.
    std::vector<CSendRow> rows(24000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].subject = (i % 3 ? "keep " : "drop ") + std::to_string(i);
        rows[i].pages = std::to_string(i % 100);
        rows[i].deleted = i % 7 == 0;
    }
    const std::string first = Table("first.dbf", rows);
    const std::string second = Table("second.dbf", {{.subject = "keep b"}, {.subject = "drop b"}});
    auto definition = Query({first, second}, {{"SUBJECT", "?", "keep"}});
    CRecordSet recordSet(nullptr);
    ASSERT_NE(recordSet.Run(definition.get(), TRUE, TRUE, TRUE), nullptr);
    const std::string extract = EmptyExtract();
    ASSERT_TRUE(recordSet.ExtractQuery(extract.c_str()));

    DWORD count = 0;
    const std::string records = AcceptedRecords(first, "keep", count) + AcceptedRecords(second, "keep", count);
    // Guards the premise of the test: with a megabyte or less, the extract might fit into a single
    // write.
    ASSERT_GT(records.size(), size_t(1) << 20);
    const std::string source = ReadWholeFile(first);
    const size_t headerLength = static_cast<BYTE>(source[8]) | static_cast<BYTE>(source[9]) << 8;
    std::string header = source.substr(0, headerLength);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char((count >> (8 * i)) & 0xFF);
    const std::string bytes = ReadWholeFile(extract);
    EXPECT_EQ(bytes.size(), header.size() + records.size());
    // Compared as a plain condition so that a mismatch does not print two strings of over a
    // megabyte each.
    EXPECT_TRUE(bytes == header + records);
}

// A failure once records have been written - a write that fails past the first piece, a
// later table of another layout - fails the extract and leaves the file empty, never a part
// of an extract.
TEST_F(RecordSetExtract, AFailureAfterRecordsWereWrittenLeavesNoPartialExtract)
{
    std::vector<CSendRow> rows(24000);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].subject = "s" + std::to_string(i);
    const std::string table = Table("send.dbf", rows);
    CDbfWriter other;
    // A single field makes records of 13 bytes with the deletion flag, unlike those of the send
    // table.
    other.AddField("SUBJECT", 'C', 12);
    const std::string otherTable = directory.File("other.dbf");
    ASSERT_TRUE(other.Write(otherTable.c_str(), {{"x"}}));
    CRecordSet recordSet(nullptr);

    // The good table comes first, so its records are already accepted when the other layout is
    // met.
    auto mixed = Query({table, otherTable}, {});
    ASSERT_NE(recordSet.Run(mixed.get(), TRUE, TRUE, TRUE), nullptr);
    const std::string extract = EmptyExtract("mixed.dbf");
    EXPECT_FALSE(recordSet.ExtractQuery(extract.c_str()));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadWholeFile(extract).size(), 0u);

    auto plain = Query({table}, {});
    ASSERT_NE(recordSet.Run(plain.get(), TRUE, TRUE, TRUE), nullptr);
    // Static, so the hook can use it without a capture. It is assigned on its own line because an
    // initialiser would run only once if the test were repeated in one process.
    static std::string target;
    target = EmptyExtract("faulty.dbf");
    Platform::SetWriteFaultHook([](const std::string& native, uint64_t offset, DWORD count) -> DWORD {
        // The extract is written to a temporary file beside its target, named after it.
        return native.find(target.substr(target.rfind('/') + 1)) != std::string::npos && count > 0 &&
                       offset > (1u << 20)
                   ? ERROR_DISK_FULL
                   : 0;
    });
    const BOOL extracted = recordSet.ExtractQuery(target.c_str());
    // Read straight after the extract, before another call can replace it. The hook is then
    // removed ahead of the checks, so that it cannot fail later writes.
    const DWORD error = Platform::GetLastError();
    Platform::SetWriteFaultHook(nullptr);
    EXPECT_FALSE(extracted);
    EXPECT_EQ(error, ERROR_DISK_FULL);
    EXPECT_EQ(ReadWholeFile(target).size(), 0u);
    // Nor any part of it under another name.
    Platform::CDirectorySearch search;
    Platform::CFindData found;
    EXPECT_FALSE(search.FindFirst((directory.Path() + "/.faulty.dbf*").c_str(), found)) << found.name;
}

// The records follow the order of the list passed in, not that of the query, and a listed table
// need not belong to the query.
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
    // Record numbers start at 0, so this is "a1".
    ASSERT_TRUE(one.GoTo(1));
    ASSERT_TRUE(two.GoTo(0));
    const std::string extract = EmptyExtract();
    ASSERT_TRUE(recordSet.ExtractRecords(extract.c_str(), {&two, &one}));
    EXPECT_EQ(Subjects(extract), (std::vector<std::string>{"b0", "a1"}));

    const std::string none = EmptyExtract("none.dbf");
    // An empty list is no failure: the result is a valid table without records, which Subjects can
    // open.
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
    // Opening only an existing file fails here, which shows that the refused extract did not
    // create one.
    EXPECT_FALSE(Platform::CFileHandle().Open(directory.File("not-created.dbf").c_str(),
                                              Platform::ACCESS_READ, Platform::SHARE_READ,
                                              Platform::Disposition::OpenExisting));

    // The extract file held open by another handle: it is opened without sharing.
    const std::string busy = EmptyExtract("busy.dbf");
    Platform::CFileHandle holder;
    // The holder itself shares reading and writing, so the refusal comes from the way the extract
    // opens its target.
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
    // The outcome of the run is left unchecked; what counts is that neither kind of extract
    // succeeds after it.
    recordSet.Run(missing.get(), TRUE, TRUE, TRUE);
    EXPECT_FALSE(recordSet.ExtractQuery(extract.c_str()));
    // Fails even with no records to write, as there is no first table to take the header from.
    EXPECT_FALSE(recordSet.ExtractRecords(extract.c_str(), {}));
}

}  // namespace
