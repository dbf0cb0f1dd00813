/*
 * Checks how a query definition reads and rewrites its file, by building file images byte by byte
 * and comparing whole files afterwards. An image is a 24-byte header of six little-endian DWORDs
 * (magic, size, file type and three section offsets), then the table list, the column records of
 * 84 bytes and the criterion strings. Small helpers build these parts, so a case can hold offsets
 * and lengths that CQueryFileWriter would not lay out. The fixture writes an image to a temporary
 * file and hands its one shared handle to the definition, so a test that reads several images
 * closes that handle between reads. Rewrites are checked both in the file and in the definition's
 * answers, often again through a second definition on the same handle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/CriteriaGroup.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "storage/TextList.h"
#include "tests/TestSupport.h"
#include "tools/QueryFileWriter.h"

namespace {

// Tests read the file by its path while a definition's handle is still open on it, so the handle
// has to share access.
constexpr DWORD ALL_SHARING = Platform::SHARE_READ | Platform::SHARE_WRITE | Platform::SHARE_DELETE;
constexpr DWORD READ_WRITE = Platform::ACCESS_READ | Platform::ACCESS_WRITE;

// Lowest byte first, whatever the machine's own order: 1234567 is 0x0012D687 and becomes 87 D6 12
// 00.
std::string LittleEndian(DWORD value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(char(BYTE(value >> shift)));
    }
    return bytes;
}

// resize() works both ways: a shorter text is filled with zeros, a longer one is cut to the slot
// and then has no closing zero.
std::string Padded(const std::string& text, size_t size)
{
    std::string slot = text;
    slot.resize(size, '\0');
    return slot;
}

// Takes size and offsets as given and checks nothing, so that a test can state a header that
// contradicts the file. Six DWORDs make the 24 bytes at which the first section can start.
std::string Header(DWORD magic, DWORD size, DWORD fileType, DWORD tableOffset,
                   DWORD columnOffset, DWORD criteriaOffset)
{
    return LittleEndian(magic) + LittleEndian(size) + LittleEndian(fileType) +
           LittleEndian(tableOffset) + LittleEndian(columnOffset) + LittleEndian(criteriaOffset);
}

// A file of header and sections with offsets that match them.
std::string QueryFile(DWORD fileType, const std::string& tables, const std::string& columns,
                      const std::string& criteria)
{
    // Sections follow each other without gaps, and an empty one shares its offset with the next.
    // With only one column record, tables and columns both start at 24, and criteria offset and
    // size are both 24 + 84 = 108.
    DWORD columnOffset = DWORD(24 + tables.size());
    DWORD criteriaOffset = DWORD(columnOffset + columns.size());
    DWORD size = DWORD(criteriaOffset + criteria.size());
    return Header(1234567, size, fileType, 24, columnOffset, criteriaOffset) + tables + columns +
           criteria;
}

// One record is 4 bytes of type, shown flag and two zeros, 4 of width, 4 of text length, 30 of
// name and 42 of caption: 84 in all.
std::string ColumnRecord(BYTE type, BYTE shown, DWORD width, DWORD textLength,
                         const std::string& name, const std::string& caption)
{
    return std::string{char(type), char(shown), '\0', '\0'} + LittleEndian(width) +
           LittleEndian(textLength) + Padded(name, 30) + Padded(caption, 42);
}

// The length is passed because the texts hold zeros: a string built from the pointer alone would
// end at the first one. It must be counted by hand and not exceed the literal.
std::string Bytes(const char* text, size_t length)
{
    return std::string(text, length);
}

using CGroupTexts = std::vector<std::vector<std::string>>;

// The criterion strings of every group the definition counts.
CGroupTexts ReadGroups(const CQueryDefinition& definition)
{
    // An empty group is kept as an empty list, so the results also show the empty group that a
    // closing "+" leaves behind.
    CGroupTexts groups;
    for (size_t i = 0; i < definition.GetGroupCount(); ++i) {
        CCriteriaGroup group(definition, i);
        std::vector<std::string> texts;
        for (size_t j = 0; j < group.GetCount(); ++j) {
            texts.push_back(group.GetAt(j)->GetText());
        }
        groups.push_back(texts);
    }
    return groups;
}

// Each test gets its own directory and handle. Definitions are locals of the test body and so are
// gone before the handle they point to.
class QueryDefinitionTest : public ::testing::Test {
protected:
    // There is one name per test, so each Read() replaces the file of the one before.
    std::string Path() const { return m_directory.File("Outgoing.qry"); }

    // Opens the query file as its owners do: reading and writing, all sharing.
    void Open(Platform::CFileHandle& file, DWORD access = READ_WRITE) const
    {
        // A failed ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded and the caller goes on.
        ASSERT_TRUE(file.Open(Path().c_str(), access, ALL_SHARING,
                              Platform::Disposition::OpenExisting));
    }

    // A definition of the given bytes, read from a real file.
    std::unique_ptr<CQueryDefinition> Read(const std::string& bytes)
    {
        // The file must be complete before the definition is made, as validity is judged from what
        // the handle then gives.
        WriteWholeFile(Path(), bytes);
        Open(m_file);
        return std::make_unique<CQueryDefinition>(&m_file);
    }

    // Declared before the handle and so destroyed after it: members go in reverse order.
    CTempDirectory m_directory;
    Platform::CFileHandle m_file;
};

TEST_F(QueryDefinitionTest, WriterLaysOutASmallQueryFileByteForByte)
{
    CQueryFileWriter writer(1);
    writer.AddTable("F:\\FAX\\recvlog.dbf");
    writer.AddColumn(3, 1, 120, 40, "RECV_DATE/TIME", "Received");
    writer.AddCriterion("RECV_CSID", "?", "49");
    ASSERT_TRUE(writer.Write(Path().c_str()));

    // Table list 18 + 2 bytes at 24, one record at 44, criteria at 128: 9 + 2 + 6 = 17 bytes.
    std::string expected = Header(1234567, 145, 1, 24, 44, 128) +
                           Bytes("F:\\FAX\\recvlog.dbf\0\0", 20) +
                           Bytes("\x03\x01\x00\x00\x78\x00\x00\x00\x28\x00\x00\x00", 12) +
                           Padded("RECV_DATE/TIME", 30) + Padded("Received", 42) +
                           Bytes("RECV_CSID?49\0+\0\0\0", 17);
    ASSERT_EQ(ReadWholeFile(Path()), expected);

    Open(m_file);
    CQueryDefinition definition(&m_file);
    ASSERT_TRUE(definition.IsValid());
    EXPECT_EQ(definition.GetFile(), &m_file);
    EXPECT_EQ(definition.GetFileType(), 1u);
    ASSERT_EQ(definition.GetTableCount(), 1u);
    EXPECT_STREQ(definition.GetTablePath(0), "F:\\FAX\\recvlog.dbf");
    // An index past the end is answered, not refused: nullptr for a path or a record, an empty
    // name, and FALSE for the shown flag.
    EXPECT_EQ(definition.GetTablePath(1), nullptr);
    ASSERT_EQ(definition.GetColumnCount(), 1u);
    EXPECT_EQ(definition.GetColumnName(0), "RECV_DATE/TIME");
    EXPECT_TRUE(definition.IsColumnShown(0));
    ASSERT_NE(definition.GetColumnRecord(0), nullptr);
    // The record is compared as raw bytes with the part of the file it came from: 84 bytes from
    // the column offset 44.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(definition.GetColumnRecord(0)), 84),
              expected.substr(44, 84));
    EXPECT_EQ(definition.GetColumnRecord(1), nullptr);
    EXPECT_EQ(definition.GetColumnName(1), "");
    EXPECT_FALSE(definition.IsColumnShown(1));
    // One criterion and its "+": a group and the empty group after it.
    EXPECT_EQ(ReadGroups(definition), (CGroupTexts{{"RECV_CSID?49"}, {}}));
}

// The text names the case in the failure message; the bytes are the whole file, header included.
struct CValidityCase {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST_F(QueryDefinitionTest, ValidExactlyWhenWholeSizedAndLaidOutInsideTheFile)
{
    // Filler that brings a header of 24 bytes up to a file of 500.
    std::string fill500(500 - 24, '\0');
    const DWORD most = DWORD(CQueryDefinition::MAX_FILE_SIZE);
    // The cases fix these rules: the size field equals the real length, and 24 <= table offset <=
    // column offset <= criteria offset <= size. Equal offsets are allowed and mean empty sections,
    // so a bare header is valid. The magic is not among the rules: 7654321 is accepted. A column's
    // text length may be 65535 but not 65536.
    const CValidityCase cases[] = {
        {"the longest file taken", Header(1234567, most, 0, 24, 24, 24) + std::string(most - 24, '\0'), true},
        {"one byte longer", Header(1234567, most + 1, 0, 24, 24, 24) + std::string(most - 23, '\0'), false},
        {"0 bytes", "", false},
        {"23 bytes", Header(1234567, 23, 0, 24, 24, 24).substr(0, 23), false},
        {"header only", Header(1234567, 24, 0, 24, 24, 24), true},
        {"size field 500, length 500", Header(1234567, 500, 0, 24, 24, 24) + fill500, true},
        {"size field 500, length 499",
         Header(1234567, 500, 0, 24, 24, 24) + fill500.substr(1), false},
        {"size field 499, length 500", Header(1234567, 499, 0, 24, 24, 24) + fill500, false},
        {"wrong magic", Header(7654321, 24, 1, 24, 24, 24), true},
        {"table offset inside the header", Header(1234567, 24, 0, 0, 24, 24), false},
        {"table offset past the column offset", Header(1234567, 30, 0, 28, 24, 24) +
                                                    std::string(6, 'x'), false},
        {"column offset past the criteria offset",
         Header(1234567, 200, 0, 24, 150, 60) + std::string(176, 'x'), false},
        {"criteria offset past the end", Header(1234567, 100, 0, 24, 24, 101) +
                                             std::string(76, 'x'), false},
        {"column offset far past the end",
         Header(1234567, 24, 0, 24, 0xFFFFFFF0u, 0xFFFFFFF0u), false},
        {"all offsets at the end", Header(1234567, 32, 0, 32, 32, 32) + std::string(8, 'x'),
         true},
        // A text length sizes a slot of every record image: one from a damaged file must not
        // make a run allocate gigabytes.
        {"text length at the limit",
         QueryFile(0, "", ColumnRecord(0, 1, 120, 65535, "SUBJECT", "Subject"), ""), true},
        {"text length past the limit",
         QueryFile(0, "", ColumnRecord(0, 1, 120, 65536, "SUBJECT", "Subject"), ""), false},
        {"text length near 4 GB",
         QueryFile(0, "", ColumnRecord(0, 1, 120, 0xFFFFFFF0u, "SUBJECT", "Subject"), ""),
         false},
    };
    for (const CValidityCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CQueryDefinition> definition = Read(c.bytes);
        // The cast compares truth values, so that a nonzero BOOL other than 1 would still count as
        // true.
        EXPECT_EQ(bool(definition->IsValid()), c.valid);
        if (!definition->IsValid()) {
            // Every accessor stays safe on an invalid definition.
            EXPECT_EQ(definition->GetTableCount(), 0u);
            EXPECT_EQ(definition->GetColumnCount(), 0u);
            EXPECT_EQ(definition->GetGroupCount(), 0u);
            EXPECT_TRUE(definition->GetCriteriaStrings().empty());
        }
        // The next case opens the same handle object on a new file.
        m_file.Close();
    }
}

// A file of 3 GiB that takes no disk (its header claims its whole length) is refused from its
// length, before any of it is read.
TEST_F(QueryDefinitionTest, AHugeSparseFileIsInvalidAtOnce)
{
    // 3 GiB is 3221225472, which still fits in a DWORD. The size field therefore matches the real
    // length, and a mismatch cannot be what refuses the file. The constant is 64 bits wide because
    // 3 << 30 overflows an int.
    const uint64_t length = 3ull << 30;
    WriteWholeFile(Path(), Header(1234567, DWORD(length), 0, 24, 24, 24));
    Open(m_file);
    // Extends the file from its 24 header bytes to the full length without writing the rest.
    ASSERT_TRUE(m_file.SetEndOfFile(length));
    // Cleared first, so that the error code checked below must have been set while the definition
    // was made.
    Platform::SetLastError(ERROR_SUCCESS);
    CQueryDefinition definition(&m_file);
    EXPECT_FALSE(definition.IsValid());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(QueryDefinitionTest, NoFileOrAnUnreadableFileIsInvalid)
{
    CQueryDefinition none(nullptr);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetFile(), nullptr);

    // The content is a valid header-only query, so only the failing read can make the definition
    // invalid.
    WriteWholeFile(Path(), QueryFile(0, "", "", ""));
    Platform::CFileHandle writeOnly;
    // Opened without read access, which makes reading through this handle fail.
    Open(writeOnly, Platform::ACCESS_WRITE);
    CQueryDefinition unreadable(&writeOnly);
    EXPECT_FALSE(unreadable.IsValid());
}

TEST_F(QueryDefinitionTest, ReadsFromTheStartAndNeverClosesTheFile)
{
    std::string bytes = QueryFile(1, Bytes("a.dbf\0\0", 7), "", "");
    WriteWholeFile(Path(), bytes);
    Open(m_file);
    {
        // The inner block ends the first definition's life while the handle stays in use, which
        // shows that its destructor leaves the file open.
        CQueryDefinition first(&m_file);
        ASSERT_TRUE(first.IsValid());
    }
    EXPECT_TRUE(m_file.IsOpen());
    // The file pointer stands at the end now; a second definition still reads it all.
    CQueryDefinition second(&m_file);
    ASSERT_TRUE(second.IsValid());
    EXPECT_STREQ(second.GetTablePath(0), "a.dbf");
}

// A file with every section filled, to be rewritten one section at a time.
CQueryFileWriter FullWriter()
{
    CQueryFileWriter writer(0);
    writer.AddTable("F:\\FAX\\sendlog.dbf");
    writer.AddTable("F:\\FAX\\sendlog2.dbf");
    writer.AddColumn(0, 1, 120, 30, "SEND_TO_1", "To");
    writer.AddColumn(3, 0, 120, 40, "SUB_DATE/TIME", "Submitted");
    writer.AddCriterion("STATUS", ">=", "0");
    writer.AddCriterion("SUB_DATE", ">=", "%Date:%");
    return writer;
}

TEST_F(QueryDefinitionTest, SetColumnsReplacesOnlyTheColumnRecords)
{
    std::unique_ptr<CQueryDefinition> definition = Read(FullWriter().BuildImage());
    ASSERT_TRUE(definition->IsValid());

    // 35 characters do not fit the name slot of 30 bytes. The name is cut on its way into the
    // record, and the check below expects 28 characters back.
    std::string longName(35, 'L');
    CQueryColumn wide(CQueryColumn::TYPE_NUMBER, TRUE, 300, 30, longName.c_str(), "Long");
    std::vector<CQueryColumn*> columns = {&wide};
    definition->SetColumns(columns);

    CQueryFileWriter expected(0);
    expected.AddTable("F:\\FAX\\sendlog.dbf");
    expected.AddTable("F:\\FAX\\sendlog2.dbf");
    expected.AddColumn(1, 1, 300, 30, longName.c_str(), "Long");
    expected.AddCriterion("STATUS", ">=", "0");
    expected.AddCriterion("SUB_DATE", ">=", "%Date:%");
    // The file shrank by one record and holds exactly the new image.
    EXPECT_EQ(ReadWholeFile(Path()), expected.BuildImage());

    // The definition answers with what it wrote, and so does one read afresh.
    auto check = [&](const CQueryDefinition& reading) {
        ASSERT_TRUE(reading.IsValid());
        ASSERT_EQ(reading.GetColumnCount(), 1u);
        EXPECT_EQ(reading.GetColumnName(0), longName.substr(0, 28));
        // Builds a column from the raw record, so the width is read out of the stored bytes and
        // not from the object that was passed in.
        EXPECT_EQ(CQueryColumn(reading.GetColumnRecord(0)).GetWidth(), 300u);
        EXPECT_EQ(reading.GetTableCount(), 2u);
        EXPECT_EQ(ReadGroups(reading), (CGroupTexts{{"STATUS>=0"}, {"SUB_DATE>=%Date:%"}, {}}));
    };
    // An ASSERT inside the lambda ends only that call, so the second reading is checked even if
    // the first one fails.
    check(*definition);
    CQueryDefinition reread(&m_file);
    check(reread);
}

TEST_F(QueryDefinitionTest, SetFileTypeAndTablesReplacesTypeAndTableList)
{
    std::unique_ptr<CQueryDefinition> definition = Read(FullWriter().BuildImage());
    CTextList tables;
    ASSERT_TRUE(tables.Append("\\\\FAXSRV\\FAX\\recvlog.dbf"));
    definition->SetFileTypeAndTables(1, tables);

    CQueryFileWriter expected(1);
    expected.AddTable("\\\\FAXSRV\\FAX\\recvlog.dbf");
    expected.AddColumn(0, 1, 120, 30, "SEND_TO_1", "To");
    expected.AddColumn(3, 0, 120, 40, "SUB_DATE/TIME", "Submitted");
    expected.AddCriterion("STATUS", ">=", "0");
    expected.AddCriterion("SUB_DATE", ">=", "%Date:%");
    // The new list takes 24 + 2 = 26 bytes, so the column records now start at 50. The whole-file
    // comparison shows that both later sections moved unchanged and that their offsets followed.
    EXPECT_EQ(ReadWholeFile(Path()), expected.BuildImage());
    EXPECT_EQ(definition->GetFileType(), 1u);
    ASSERT_EQ(definition->GetTableCount(), 1u);
    EXPECT_STREQ(definition->GetTablePath(0), "\\\\FAXSRV\\FAX\\recvlog.dbf");
    EXPECT_EQ(definition->GetColumnName(1), "SUB_DATE/TIME");
    EXPECT_FALSE(definition->IsColumnShown(1));
}

// The start of a query the program makes: the header alone, as the tools' writer lays out a
// query without sections, which every rewrite then takes.
TEST_F(QueryDefinitionTest, WriteEmptyMakesAQueryOfTheTypeWithNoSections)
{
    for (const DWORD type : {0u, 1u}) {
        SCOPED_TRACE(type);
        Platform::CFileHandle file;
        // Each type needs a name of its own, because CreateNew fails on a file that exists.
        const std::string path = m_directory.File("new" + std::to_string(type));
        ASSERT_TRUE(file.Open(path.c_str(), READ_WRITE, ALL_SHARING, Platform::Disposition::CreateNew));
        ASSERT_TRUE(CQueryDefinition::WriteEmpty(file, type));
        EXPECT_EQ(ReadWholeFile(path), CQueryFileWriter(type).BuildImage());
        CQueryDefinition definition(&file);
        ASSERT_TRUE(definition.IsValid());
        EXPECT_EQ(definition.GetFileType(), type);
        EXPECT_EQ(definition.GetTableCount(), 0u);
        EXPECT_EQ(definition.GetColumnCount(), 0u);
        EXPECT_EQ(definition.GetGroupCount(), 0u);
        CTextList tables;
        tables.Append("F:\\FAX\\sendlog.dbf");
        ASSERT_TRUE(definition.SetFileTypeAndTables(type, tables));
        // The temporary definition reads the file afresh and lives until the comparison is done,
        // so the path it returns is used within its lifetime.
        EXPECT_STREQ(CQueryDefinition(&file).GetTablePath(0), "F:\\FAX\\sendlog.dbf");
    }
}

TEST_F(QueryDefinitionTest, EmptyTableListTakesNoBytes)
{
    std::unique_ptr<CQueryDefinition> definition = Read(FullWriter().BuildImage());
    definition->SetFileTypeAndTables(0, CTextList());

    std::string file = ReadWholeFile(Path());
    ASSERT_GE(file.size(), 24u);
    // Bytes 12 to 19 are the table and column offsets. Both being 24 means that the empty list has
    // not even a closing zero.
    EXPECT_EQ(file.substr(12, 8), LittleEndian(24) + LittleEndian(24));
    EXPECT_EQ(definition->GetTableCount(), 0u);
    EXPECT_EQ(definition->GetTablePath(0), nullptr);
    EXPECT_EQ(definition->GetColumnCount(), 2u);

    CQueryDefinition reread(&m_file);
    ASSERT_TRUE(reread.IsValid());
    EXPECT_EQ(reread.GetTableCount(), 0u);
    EXPECT_EQ(reread.GetColumnName(0), "SEND_TO_1");
}

TEST_F(QueryDefinitionTest, SetCriteriaWritesTheGroupsLastToFirst)
{
    std::unique_ptr<CQueryDefinition> definition = Read(QueryFile(0, "", "", ""));
    CCriteriaGroup first;
    first.Add(new CCriterion("STATUS>=0"));
    first.Add(new CCriterion("SUBJECT?inv"));
    CCriteriaGroup second("SUB_DATE<=19980213");
    // The groups are written from the last to the first, but the criteria within a group keep
    // their order. Each criterion gets its own "+", so the two criteria of the first group read
    // back as two groups.
    definition->SetCriteria({&first, &second});

    // (8 + 8 + 6) + (6 + 1 + 6) + (7 + 3 + 6) = 51 bytes, 47 of them used.
    std::string criteria = Bytes("SUB_DATE<=19980213\0+\0STATUS>=0\0+\0SUBJECT?inv\0+\0\0\0\0\0", 51);
    // Each criterion reserves the lengths of its name and value plus 6 bytes, and uses its text
    // plus 3 for the "+" and two zeros. A two-character operator thus leaves 1 byte over and a
    // one-character operator 2: here 1 + 1 + 2 = 4 zeros at the end. The size is 24 + 51 = 75.
    EXPECT_EQ(ReadWholeFile(Path()), Header(1234567, 75, 0, 24, 24, 24) + criteria);
    EXPECT_EQ(ReadGroups(*definition),
              (CGroupTexts{{"SUB_DATE<=19980213"}, {"STATUS>=0"}, {"SUBJECT?inv"}, {}}));

    CQueryDefinition reread(&m_file);
    // Three separators after three criteria: the last one opens the empty fourth group.
    ASSERT_EQ(reread.GetGroupCount(), 4u);
    CCriteriaGroup status(reread, 1);
    ASSERT_EQ(status.GetCount(), 1u);
    EXPECT_STREQ(status.GetAt(0)->GetName(), "STATUS");
    EXPECT_EQ(status.GetAt(0)->GetOperator(), CCriterion::OPERATOR_GREATER_OR_EQUAL);
    EXPECT_STREQ(status.GetAt(0)->GetValue(), "0");
    // A group past the last one is empty.
    EXPECT_EQ(CCriteriaGroup(reread, 4).GetCount(), 0u);

    // No groups, or only empty ones: an empty section.
    CCriteriaGroup empty;
    definition->SetCriteria({&empty});
    EXPECT_EQ(ReadWholeFile(Path()), Header(1234567, 24, 0, 24, 24, 24));
    EXPECT_EQ(definition->GetGroupCount(), 0u);
}

TEST_F(QueryDefinitionTest, CodeSixDateCriterionReadsBackAsOneName)
{
    std::unique_ptr<CQueryDefinition> definition = Read(QueryFile(0, "", "", ""));
    CCriteriaGroup group("SUB_DATE");
    group.GetAt(0)->SetValue("19980213");
    ASSERT_EQ(group.GetAt(0)->GetOperator(), CCriterion::OPERATOR_NONE);
    definition->SetCriteria({&group});

    // Without an operator the text is the name directly followed by the value, and nothing marks
    // where the value begins. The section is 8 + 8 + 6 = 22 bytes, 19 of them used.
    EXPECT_EQ(ReadWholeFile(Path()).substr(24), Bytes("SUB_DATE19980213\0+\0\0\0\0", 22));
    CCriteriaGroup reread(*definition, 0);
    ASSERT_EQ(reread.GetCount(), 1u);
    EXPECT_STREQ(reread.GetAt(0)->GetName(), "SUB_DATE19980213");
    EXPECT_EQ(reread.GetAt(0)->GetOperator(), CCriterion::OPERATOR_NONE);
    EXPECT_STREQ(reread.GetAt(0)->GetValue(), "");
}

TEST_F(QueryDefinitionTest, EmptyCriterionStringIsNotWrittenAsItWouldEndTheSection)
{
    std::unique_ptr<CQueryDefinition> definition = Read(QueryFile(0, "", "", ""));
    CCriteriaGroup group;
    group.Add(new CCriterion("STATUS>=0"));
    // Placed between two others on purpose: an empty string closes the section, so if it were
    // written, SUBJECT after it would not be read.
    group.Add(new CCriterion(""));
    group.Add(new CCriterion("SUBJECT?inv"));
    definition->SetCriteria({&group});

    EXPECT_EQ(ReadGroups(*definition), (CGroupTexts{{"STATUS>=0"}, {"SUBJECT?inv"}, {}}));
    // The section keeps its size: 13 + 6 + 16 bytes.
    EXPECT_EQ(ReadWholeFile(Path()).size(), 24u + 35u);
}

// The section is given as raw bytes, so a case can have forms that the rewrites do not produce,
// such as a missing or doubled separator.
struct CGroupCase {
    const char* what;
    std::string section;
    CGroupTexts groups;
};

TEST_F(QueryDefinitionTest, CountsAndLocatesGroups)
{
    // A section without strings has no groups. Otherwise there is one group, plus one for each "+"
    // that follows another string, even if that string is a "+" itself: "A=1", "+", "+", "B=2"
    // gives 1 + 2 = 3 groups, the middle one empty.
    const CGroupCase cases[] = {
        {"empty section", "", {}},
        {"only the closing string", Bytes("\0", 1), {}},
        {"one criterion, no separator", Bytes("A=1\0\0", 5), {{"A=1"}}},
        {"as this program writes two criteria", Bytes("A=1\0+\0B=2\0+\0\0", 13),
         {{"A=1"}, {"B=2"}, {}}},
        {"two criteria in one group", Bytes("A=1\0B=2\0+\0C=3\0\0", 15),
         {{"A=1", "B=2"}, {"C=3"}}},
        {"two separators in a row", Bytes("A=1\0+\0+\0B=2\0\0", 13), {{"A=1"}, {}, {"B=2"}}},
        // A leading "+" does not follow another string, so it adds no group; group 0 ends at it.
        {"leading separator", Bytes("+\0A=1\0\0", 7), {{}}},
        {"strings after the closing string are not read", Bytes("A=1\0\0+\0B=2\0", 11),
         {{"A=1"}}},
    };
    for (const CGroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CQueryDefinition> definition = Read(QueryFile(0, "", "", c.section));
        ASSERT_TRUE(definition->IsValid());
        EXPECT_EQ(definition->GetGroupCount(), c.groups.size());
        EXPECT_EQ(ReadGroups(*definition), c.groups);
        m_file.Close();
    }
}

TEST_F(QueryDefinitionTest, UnterminatedTextsEndAtTheirSection)
{
    // The last path has no zero and is followed straight by the column record.
    std::string record = ColumnRecord(0, 1, 120, 30, "SEND_TO_1", "To");
    // The list is 11 bytes long, so the column offset is 24 + 11 = 35, and the last path has to
    // end there.
    std::unique_ptr<CQueryDefinition> definition =
        Read(QueryFile(0, Bytes("a.dbf\0b.dbf", 11), record, ""));
    ASSERT_TRUE(definition->IsValid());
    ASSERT_EQ(definition->GetTableCount(), 2u);
    EXPECT_STREQ(definition->GetTablePath(0), "a.dbf");
    EXPECT_STREQ(definition->GetTablePath(1), "b.dbf");
    m_file.Close();

    // The last criterion string has no zero and ends the file.
    definition = Read(QueryFile(0, "", "", Bytes("A=1\0+\0STATUS>=0", 15)));
    ASSERT_TRUE(definition->IsValid());
    EXPECT_EQ(ReadGroups(*definition), (CGroupTexts{{"A=1"}, {"STATUS>=0"}}));
    m_file.Close();

    // Column records whose texts fill their slots end the file.
    std::string full = std::string{'\0', '\x01', '\0', '\0'} + LittleEndian(120) +
                       LittleEndian(30) + std::string(30, 'N') + std::string(42, 'C');
    definition = Read(QueryFile(0, "", full + full, ""));
    ASSERT_TRUE(definition->IsValid());
    ASSERT_EQ(definition->GetColumnCount(), 2u);
    // The name ends with its slot after 30 characters and does not run on into the caption's.
    EXPECT_EQ(definition->GetColumnName(1), std::string(30, 'N'));
    EXPECT_EQ(definition->GetCriteriaStrings().size(), 0u);
}

TEST_F(QueryDefinitionTest, PartialColumnRecordIsNoRecordAndIsKeptByOtherRewrites)
{
    std::string record = ColumnRecord(0, 1, 120, 30, "SEND_TO_1", "To");
    // 84 + 16 = 100 bytes: one whole record and a rest too short to be a second one.
    std::string columns = record + std::string(16, 'z');
    std::unique_ptr<CQueryDefinition> definition =
        Read(QueryFile(0, Bytes("a.dbf\0\0", 7), columns, Bytes("A=1\0+\0\0", 7)));
    ASSERT_TRUE(definition->IsValid());
    EXPECT_EQ(definition->GetColumnCount(), 1u);
    EXPECT_EQ(definition->GetColumnRecord(1), nullptr);

    CCriteriaGroup group("B=2");
    definition->SetCriteria({&group});
    // The column section comes back with all its 100 bytes, so a rewrite of the criteria copies
    // the section as stored and not record by record. The new criterion takes 1 + 1 + 6 = 8 bytes.
    EXPECT_EQ(ReadWholeFile(Path()),
              QueryFile(0, Bytes("a.dbf\0\0", 7), columns, Bytes("B=2\0+\0\0\0", 8)));
}

TEST_F(QueryDefinitionTest, TableListIsCopiedAsStoredByOtherRewrites)
{
    // A table list that does not start at 24 and lacks its closing zero.
    std::string tables = Bytes("a.dbf\0b.dbf", 11);
    // The table offset of 28 skips four bytes that belong to no section. The list ends at 28 + 11
    // = 39, which is also the size and the offset of both other sections.
    std::string bytes = Header(1234567, 24 + 4 + 11, 1, 28, 39, 39) + "JUNK" + tables;
    std::unique_ptr<CQueryDefinition> definition = Read(bytes);
    ASSERT_TRUE(definition->IsValid());
    EXPECT_EQ(definition->GetTableCount(), 2u);

    definition->SetColumns({});
    // The four bytes before the list are gone and it now starts at 24, but it is still 11 bytes
    // long: no closing zero was added.
    EXPECT_EQ(ReadWholeFile(Path()), QueryFile(1, tables, "", ""));
    EXPECT_STREQ(definition->GetTablePath(1), "b.dbf");
}

TEST_F(QueryDefinitionTest, RewritesOfAnInvalidDefinitionLeaveTheFileAlone)
{
    // The size field says 500 but the file has 24 bytes, so the definition is invalid from the
    // start.
    std::string bytes = Header(1234567, 500, 0, 24, 24, 24);
    std::unique_ptr<CQueryDefinition> definition = Read(bytes);
    ASSERT_FALSE(definition->IsValid());
    CCriteriaGroup group("A=1");
    definition->SetCriteria({&group});
    definition->SetColumns({});
    definition->SetFileTypeAndTables(1, CTextList());
    EXPECT_FALSE(definition->IsValid());
    // All three rewrites were tried by now, and the file still has to match byte for byte.
    EXPECT_EQ(ReadWholeFile(Path()), bytes);
}

TEST_F(QueryDefinitionTest, FileErrorsOfARewriteAreSwallowedAndTheImageKept)
{
    std::string bytes = FullWriter().BuildImage();
    WriteWholeFile(Path(), bytes);
    Platform::CFileHandle readOnly;
    Open(readOnly, Platform::ACCESS_READ);
    CQueryDefinition definition(&readOnly);
    ASSERT_TRUE(definition.IsValid());

    CQueryColumn column(CQueryColumn::TYPE_TEXT, TRUE, 200, 30, "SUBJECT", "Subject");
    // The handle can only read, so writing the new image to the file fails.
    definition.SetColumns({&column});
    EXPECT_EQ(ReadWholeFile(Path()), bytes);
    // The definition answers with the new column although the file still holds the two old ones:
    // after a failed write, the image in memory and the file differ.
    ASSERT_EQ(definition.GetColumnCount(), 1u);
    EXPECT_EQ(definition.GetColumnName(0), "SUBJECT");
}

}  // namespace
