// Columns added to a definition for its runs only: hidden, after the query's own, not twice, and
// never written into the query file, whose rewrites are refused from then on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "query/CriteriaGroup.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "tests/TestSupport.h"
#include "tools/QueryFileWriter.h"

namespace {

TEST(QueryDefinitionRunColumnsTest, AddedColumnsAreHiddenAndNeverReachTheFile)
{
    CTempDirectory directory;
    CQueryFileWriter writer(0);
    writer.AddTable("send.dbf");
    writer.AddColumn(0, 1, 120, 30, "SUBJECT", "Subject");
    writer.AddColumn(1, 1, 60, 20, "N_PAGES", "Pages");
    writer.AddCriterion("SUBJECT", "?", "inv");
    const std::string path = directory.File("q.qry");
    ASSERT_TRUE(writer.Write(path.c_str()));
    const std::string bytes = ReadWholeFile(path);
    Platform::CFileHandle file;
    ASSERT_TRUE(file.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE,
                          Platform::Disposition::OpenExisting));
    CQueryDefinition definition(&file);
    ASSERT_TRUE(definition.IsValid());

    // SUBJECT of the same type is there already; N_PAGES as a text is another column.
    ASSERT_TRUE(definition.AddRunColumns({CQueryColumn(0, TRUE, 0, 40, "STATUS", "STATUS"),
                                          CQueryColumn(0, TRUE, 0, 40, "SUBJECT", "SUBJECT"),
                                          CQueryColumn(0, TRUE, 0, 20, "N_PAGES", "N_PAGES")}));
    EXPECT_TRUE(definition.HasRunColumns());
    ASSERT_EQ(definition.GetColumnCount(), 4u);
    const std::vector<std::string> names = {"SUBJECT", "N_PAGES", "STATUS", "N_PAGES"};
    const std::vector<BOOL> shown = {TRUE, TRUE, FALSE, FALSE};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(definition.GetColumnName(i), names[i]);
        EXPECT_EQ(definition.IsColumnShown(i), shown[i]) << i;
    }
    EXPECT_EQ(definition.GetTablePath(0), std::string("send.dbf"));
    EXPECT_EQ(definition.GetCriteriaStrings(), (std::vector<std::string>{"SUBJECT?inv", "+"}));
    EXPECT_EQ(ReadWholeFile(path), bytes);

    CQueryColumn column(0, TRUE, 99, 30, "SUBJECT", "Subject");
    EXPECT_FALSE(definition.SetColumns({&column}));
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(definition.SetCriteria({}));
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

}  // namespace
