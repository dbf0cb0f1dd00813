// A user who may read the share's logs and query files but not write them: querying, sorting,
// refreshing and reading records work; the commands that write fail without a message of their
// own and lose nothing; stored column widths stay as they are, without a message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "browser/ReceiveRecord.h"
#include "browser/ResultSort.h"
#include "browser/SendRecord.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "query/QueryResult.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/browser/RecordTestTables.h"

namespace {

// Every file below directory with its bytes.
std::map<std::string, std::string> Contents(const std::string& directory)
{
    std::map<std::string, std::string> files;
    for (const char* name : {"sendlog.dbf", "recvlog.dbf", "send.qry", "FAX0001.TIF", "FAX0002/p1.tif",
                             "letter.tif"})
        files[name] = ReadWholeFile(directory + "/" + name);
    return files;
}

class ReadOnlyUserTest : public CBrowserTest {
protected:
    // As root: a send log of three faxes, a receive log of a fax file and a fax folder, and a
    // query of the send log; then the same test as nobody over them, and nothing may change.
    void RunOverReadOnlyShare(bool writableFolder)
    {
        const std::string share = directory.Path();
        WriteWholeFile(share + "/letter.tif", "letter");
        ASSERT_TRUE(::WriteSendTable(share + "/sendlog.dbf",
                                     {{{"SUBJECT", "first"}, {"SUB_DATE", "19980213"}, {"SUB_TIME", "093000"},
                                       {"SEND_FILE", share + "/letter.tif"}, {"PRIORITY", "R"}},
                                      {{"SUBJECT", "second"}, {"SUB_DATE", "19980214"}, {"SUB_TIME", "093000"}},
                                      {{"SUBJECT", "third"}, {"SUB_DATE", "19980212"}, {"SUB_TIME", "093000"}}}));
        WriteWholeFile(share + "/FAX0001.TIF", "image");
        ASSERT_EQ(mkdir((share + "/FAX0002").c_str(), 0755), 0);
        WriteWholeFile(share + "/FAX0002/p1.tif", "page");
        ASSERT_TRUE(WriteReceiveTable(share + "/recvlog.dbf", {{{"RECV_FILE", "FAX0001.TIF"}, {"VIEWED", "F"}},
                                                               {{"RECV_FILE", "FAX0002"}, {"VIEWED", "F"}}}));
        WriteQuery("send.qry", 0, {share + "/sendlog.dbf"});
        const std::map<std::string, std::string> before = Contents(share);
        {
            CReadOnlyTree readOnly(share);
            // A folder the user may change, over tables the user may not: the fax files stay
            // with their records all the same.
            if (writableFolder)
                chmod(share.c_str(), 0777);
            RunAsUnprivileged(share);
        }
        EXPECT_TRUE(Contents(share) == before) << "a file of the share was changed";
    }

    // As nobody: the checks.
    void CheckAsUnprivileged()
    {
        ASSERT_NE(getuid(), 0u);
        const std::string share = GetUnprivilegedFixture();
        // Deletions that could not be done are listed here for the next start.
        const std::string settings = directory.File("Orvane.ini");
        Platform::SetSettingsFilePath(settings.c_str());

        // The query file as the tree opens it: reading and writing refused, reading alone.
        Platform::CFileHandle queryFile;
        const std::string query = share + "/send.qry";
        EXPECT_FALSE(queryFile.Open(query.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                    Platform::SHARE_READ_WRITE, Platform::Disposition::OpenExisting));
        EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
        ASSERT_TRUE(queryFile.Open(query.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                                   Platform::Disposition::OpenExisting));

        CPxQueueDoc document;
        CFakeList list;
        document.SetListView(&list);
        ASSERT_TRUE(document.RunQuery(new CQueryDefinition(&queryFile), FALSE, TRUE, TRUE, TRUE));
        const CQueryResult* result = document.GetRecordSet().GetResult();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(list.items, 3);
        std::vector<const CResultRow*> rows;
        for (int i = 0; i < result->GetRowCount(); ++i)
            rows.push_back(result->GetRow(i));
        CResultSort::Sort(rows, CResultSort::GetDefaultColumn(*result));
        std::vector<std::string> subjects;
        for (const CResultRow* row : rows) {
            CSendRecord record(&document, *row);
            std::string subject;
            EXPECT_TRUE(record.GetFieldText("SUBJECT", subject));
            subjects.push_back(subject);
        }
        EXPECT_EQ(subjects, (std::vector<std::string>{"second", "first", "third"}));
        EXPECT_TRUE(document.Refresh());
        EXPECT_EQ(list.items, 3);

        // Widths changed in the list are not saved, and nothing says so.
        list.widths.assign(list.widths.size(), 33);
        document.SaveColumnWidths();
        EXPECT_TRUE(ui.messages.empty());

        // Cancelling and deleting a sent fax fail with the access error.
        CSendRecord sent(&document, *rows[1]);
        std::string file;
        EXPECT_TRUE(sent.GetFieldText("SEND_FILE", file));
        EXPECT_EQ(file, share + "/letter.tif");
        Platform::SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(sent.SetFieldText("PRIORITY", "0", TRUE));
        EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(sent.DeleteWithFiles(TRUE));
        EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);

        // The viewed mark and deleting a received fax, a file or a folder, fail alike.
        for (long record : {0L, 1L}) {
            SCOPED_TRACE(record);
            CReceiveRecord received(&document, (share + "/recvlog.dbf").c_str(), record);
            Platform::SetLastError(ERROR_SUCCESS);
            EXPECT_FALSE(received.SetFieldText("VIEWED", "T"));
            EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
            EXPECT_FALSE(received.Delete());
            EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
        }
        EXPECT_TRUE(ui.messages.empty());
        // Nothing was left to be deleted at the next start.
        EXPECT_EQ(ReadWholeFile(settings), "");
    }
};

}  // namespace

TEST_F(ReadOnlyUserTest, QueriesAndRecordsOfAShareTheUserCannotWrite)
{
    if (InUnprivilegedChild())
        CheckAsUnprivileged();
    else
        RunOverReadOnlyShare(false);
}

TEST_F(ReadOnlyUserTest, AFolderTheUserMayChangeLosesNoFaxOfATableTheUserCannotWrite)
{
    if (InUnprivilegedChild())
        CheckAsUnprivileged();
    else
        RunOverReadOnlyShare(true);
}
