// Tables that the user may read but not write, read as that user: a handle that only reads
// falls back to a read-only descriptor, and scans, read-ahead and positioning work on it; what
// would write is refused with the access error, and the table stays as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "storage/DbfTable.h"
#include "tests/TestSupport.h"
#include "tests/storage/DbfTestTables.h"

namespace {

// More than one read-ahead block of records.
constexpr int kRecords = 70000;

std::string Name(int i)
{
    return "N" + std::to_string(i);
}

}  // namespace

TEST(ReadOnlyUserTest, ReadsATableItCannotWriteAndRefusesToWriteIt)
{
    if (!InUnprivilegedChild()) {
        CTempDirectory dir;
        std::vector<std::string> names;
        for (int i = 0; i < kRecords; ++i)
            names.push_back(Name(i));
        WriteNameTable(dir.File("names.dbf"), names, {1, kRecords - 1});
        const std::string before = ReadWholeFile(dir.File("names.dbf"));
        {
            CReadOnlyTree readOnly(dir.Path());
            RunAsUnprivileged(dir.Path());
        }
        EXPECT_TRUE(ReadWholeFile(dir.File("names.dbf")) == before) << "the table was changed";
        return;
    }
    const std::string path = GetUnprivilegedFixture() + "/names.dbf";
    ASSERT_EQ(geteuid(), getuid());
    ASSERT_TRUE(getuid() != 0) << "still root";

    CQueueTable table(path.c_str(), Platform::ACCESS_READ, kShareReadWrite);
    ASSERT_TRUE(table.Open()) << Platform::GetLastError();
    const std::vector<std::string> texts = ScanTexts(table);
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_MORE_ITEMS);
    ASSERT_EQ(texts.size(), size_t(kRecords - 2));
    EXPECT_EQ(texts.front(), Name(0));
    EXPECT_EQ(texts[1], Name(2));
    EXPECT_EQ(texts.back(), Name(kRecords - 2));
    ASSERT_TRUE(table.GoTo(kRecords / 2));
    EXPECT_EQ(FieldText(table, 0), Name(kRecords / 2));

    // Writing through the reading handle is refused; the record in the buffer is not written.
    ASSERT_TRUE(table.SetText(0, "CHANGED"));
    EXPECT_FALSE(table.Update());
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(table.Delete());
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(table.Append());
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    table.Close();

    // A handle that would write cannot be had at all.
    CQueueTable writer(path.c_str(), kReadWrite, kShareReadWrite);
    EXPECT_FALSE(writer.Open());
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
}
