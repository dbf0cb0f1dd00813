// Deleting faxes with their files, and what a record's file names may not reach: the queue
// tables are writable by every user of the share, so their file names are outside input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"

namespace {

bool Exists(const std::string& path)
{
    return PathExists(path);
}

// ASSERT_TRUE needs a function that returns void. When it fails it leaves only this helper, so the
// calling test is marked as failed but runs on.
void MakeNewDirectory(const std::string& path)
{
    ASSERT_TRUE(MakeDirectory(path)) << path;
}

// The values of one field over the live records of a table.
std::vector<std::string> LiveValues(const std::string& table, const char* field)
{
    // Sharing for reading and writing lets this second reader open the table while the record
    // object under test is still in scope.
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ | Platform::SHARE_WRITE);
    std::vector<std::string> values;
    // A table that cannot be opened gives one marker value instead of an empty list, so a test
    // that expects no live record fails here rather than passing by accident.
    if (!reader.Open())
        return {"<unreadable>"};
    for (BOOL more = reader.First(); more; more = reader.Next()) {
        // The buffer is cleared for every record, so a GetText that writes nothing yields an empty
        // string and not the previous record's value. The length passed is one less than the
        // buffer's size.
        char text[256] = "";
        reader.GetText(reader.FindField(field), text, 255);
        values.push_back(text);
    }
    return values;
}

// A queue directory inside the temporary directory, with files outside it that no record
// may reach.
class QueueDirectory {
public:
    QueueDirectory()
        : queue(temp.File("queue")), outsideFile(temp.File("outside.txt")),
          outsideDirectory(temp.File("outdir"))
    {
        MakeDirectory(queue);
        WriteWholeFile(outsideFile, "keep me");
        MakeDirectory(outsideDirectory);
        WriteWholeFile(outsideDirectory + "/inner.txt", "keep me too");
    }
    // Compares contents rather than mere existence, so an outside file that was emptied or
    // overwritten counts as damage just like one that was deleted.
    bool OutsideIntact() const
    {
        return ReadWholeFile(outsideFile) == "keep me" &&
               ReadWholeFile(outsideDirectory + "/inner.txt") == "keep me too";
    }
    std::string In(const std::string& name) const { return queue + "/" + name; }

    // Must stay the first member: the constructor's initialisers for the three paths call
    // temp.File, and members are initialised in the order of their declaration.
    CTempDirectory temp;
    std::string queue;
    std::string outsideFile;
    std::string outsideDirectory;
};

}  // namespace

TEST(RecordDelete, ReceivedFaxWithItsFile)
{
    QueueDirectory dir;
    const std::string table = dir.In("recvlog.dbf");
    WriteWholeFile(dir.In("FAX0001.TIF"), "image");
    // RECV_FILE holds a bare name, which is looked up in the directory of the table. The second
    // record is there to show that deleting record 0 leaves its neighbour alone.
    ASSERT_TRUE(WriteReceiveTable(table, {{{"RECV_FILE", "FAX0001.TIF"}, {"RECV_CSID", "a"}},
                                          {{"RECV_FILE", "FAX0002.TIF"}, {"RECV_CSID", "b"}}}));
    CReceiveRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.Delete());
    EXPECT_FALSE(Exists(dir.In("FAX0001.TIF")));
    EXPECT_EQ(LiveValues(table, "RECV_CSID"), std::vector<std::string>{"b"});
}

TEST(RecordDelete, ReceivedFaxInASubdirectory)
{
    QueueDirectory dir;
    const std::string table = dir.In("recvlog.dbf");
    MakeNewDirectory(dir.In("FAX0001"));
    MakeNewDirectory(dir.In("FAX0001/pages"));
    // The file lies two levels down, so removing the fax folder works only if the deletion
    // descends into subfolders before it removes their parents.
    WriteWholeFile(dir.In("FAX0001/pages/p1.tif"), "page");
    ASSERT_TRUE(WriteReceiveTable(table, {{{"RECV_FILE", "FAX0001"}}}));
    CReceiveRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.Delete());
    EXPECT_FALSE(Exists(dir.In("FAX0001")));
    EXPECT_TRUE(LiveValues(table, "RECV_FILE").empty());
}

// Names that leave the table's directory are left alone; the record is deleted all the same.
TEST(RecordDelete, ReceivedFileNamesOutsideTheQueueAreLeftAlone)
{
    QueueDirectory dir;
    if (const char* why = WhyNoSymbolicLinks())
        GTEST_SKIP() << why;
    ASSERT_TRUE(MakeSymbolicLink(dir.outsideDirectory, dir.In("escape")));
    // The directory has to exist for "sub/../../outside.txt" and "sub/.." to resolve in the file
    // system; otherwise those names would reach nothing and their cases would prove nothing.
    MakeNewDirectory(dir.In("sub"));
    // Both kinds of separator are tried. The entry built with substr(1) swaps the leading slash of
    // the absolute path for a backslash, so /tmp/x/outside.txt becomes \tmp/x/outside.txt. The
    // last two names resolve to the queue directory, whose removal would take the table along.
    const std::string names[] = {
        "../outside.txt",
        "..\\outside.txt",
        "sub/../../outside.txt",
        "../outdir",
        dir.outsideFile,              // absolute
        dir.outsideDirectory,         // absolute directory
        "\\" + dir.outsideFile.substr(1),
        "C:\\outside.txt",
        "escape/inner.txt",           // through a link to a directory outside
        ".",                          // the queue directory itself
        "sub/..",
    };
    for (const std::string& name : names) {
        const std::string table = dir.In("recvlog.dbf");
        // The previous round deleted its record, so the table is written anew to give this name a
        // live record 0. The earlier record object has gone out of scope by then.
        ASSERT_TRUE(WriteReceiveTable(table, {{{"RECV_FILE", name}, {"RECV_CSID", "a"}}}));
        CReceiveRecord record(nullptr, table.c_str(), 0);
        EXPECT_TRUE(record.Delete()) << name;
        EXPECT_TRUE(LiveValues(table, "RECV_CSID").empty()) << name;
        EXPECT_TRUE(dir.OutsideIntact()) << name;
        // This and the next check catch the names that mean the queue directory: OutsideIntact
        // looks only at files outside it and would not notice its loss.
        EXPECT_TRUE(Exists(table)) << name;
        EXPECT_TRUE(Exists(dir.In("sub"))) << name;
    }
}

// A link inside the queue directory goes as a link; its target stays.
TEST(RecordDelete, ReceivedFileThatIsALinkGoesAsALink)
{
    QueueDirectory dir;
    if (const char* why = WhyNoSymbolicLinks())
        GTEST_SKIP() << why;
    ASSERT_TRUE(MakeSymbolicLink(dir.outsideDirectory, dir.In("FAX0001")));
    const std::string table = dir.In("recvlog.dbf");
    ASSERT_TRUE(WriteReceiveTable(table, {{{"RECV_FILE", "FAX0001"}}}));
    CReceiveRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.Delete());
    // The target still exists, so a link left behind would still lead somewhere; the check cannot
    // pass merely because the link dangles.
    EXPECT_FALSE(Exists(dir.In("FAX0001")));
    EXPECT_TRUE(dir.OutsideIntact());
}

TEST(RecordDelete, SentFaxWithAllItsFiles)
{
    QueueDirectory dir;
    const std::string table = dir.In("sendlog.dbf");
    WriteWholeFile(dir.In("doc1.tif"), "1");
    WriteWholeFile(dir.In("doc2.tif"), "2");
    // The list names its documents by full path, one to a line ended by CR LF. Its lines have to
    // be read before the list itself is deleted, or doc1.tif and doc2.tif would stay behind.
    WriteWholeFile(dir.In("list.fls"), dir.In("doc1.tif") + "\r\n" + dir.In("doc2.tif") + "\r\n");
    WriteWholeFile(dir.In("fax.tif"), "image");
    WriteWholeFile(dir.In("arch.tif"), "archive");
    WriteWholeFile(dir.In("key.txt"), "message");
    ASSERT_TRUE(WriteSendTable(table, {{{"CIU_FILE", dir.In("fax.tif")},
                                        {"ARCH_FILE", dir.In("arch.tif")},
                                        {"SEND_FILE", dir.In("list.fls")},
                                        {"KEY_FILE", dir.In("key.txt")},
                                        {"SUBJECT", "a"}}}));
    CSendRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.DeleteWithFiles(TRUE));
    for (const char* name : {"doc1.tif", "doc2.tif", "list.fls", "fax.tif", "arch.tif", "key.txt"})
        EXPECT_FALSE(Exists(dir.In(name))) << name;
    EXPECT_TRUE(LiveValues(table, "SUBJECT").empty());
}

TEST(RecordDelete, WithoutTheFlagOnlyTheRecordGoes)
{
    QueueDirectory dir;
    const std::string table = dir.In("sendlog.dbf");
    WriteWholeFile(dir.In("fax.tif"), "image");
    WriteWholeFile(dir.In("key.txt"), "message");
    // The fields name existing files, so their survival below is due to the FALSE flag and not to
    // missing names.
    ASSERT_TRUE(WriteSendTable(table, {{{"CIU_FILE", dir.In("fax.tif")},
                                        {"KEY_FILE", dir.In("key.txt")},
                                        {"SUBJECT", "a"}},
                                       {{"SUBJECT", "b"}}}));
    CSendRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.DeleteWithFiles(FALSE));
    EXPECT_TRUE(Exists(dir.In("fax.tif")));
    EXPECT_TRUE(Exists(dir.In("key.txt")));
    EXPECT_EQ(LiveValues(table, "SUBJECT"), std::vector<std::string>{"b"});
}

// A directory named by a send record goes only when it lies inside the table's directory.
TEST(RecordDelete, SentFaxDirectoriesOutsideTheQueueStay)
{
    QueueDirectory dir;
    MakeNewDirectory(dir.In("job"));
    WriteWholeFile(dir.In("job/page.tif"), "page");
    if (const char* why = WhyNoSymbolicLinks())
        GTEST_SKIP() << why;
    // With this link, up/outdir begins with the queue's path but resolves to the directory
    // outside. Comparing the path texts alone would take it for a directory inside.
    ASSERT_TRUE(MakeSymbolicLink(dir.temp.Path(), dir.In("up")));
    const std::string table = dir.In("sendlog.dbf");
    // Four fields, four situations: a directory outside, the queue directory itself, a directory
    // outside reached through the link, and one truly inside. Only the last may go, and the call
    // still returns TRUE.
    ASSERT_TRUE(WriteSendTable(table, {{{"CIU_FILE", dir.outsideDirectory},
                                        {"ARCH_FILE", dir.queue},
                                        {"SEND_FILE", dir.In("up/outdir")},
                                        {"KEY_FILE", dir.In("job")}}}));
    CSendRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.DeleteWithFiles(TRUE));
    EXPECT_TRUE(dir.OutsideIntact());
    EXPECT_TRUE(Exists(table));
    EXPECT_FALSE(Exists(dir.In("job")));  // inside: removed
}

// The lines of a send list delete regular files only: never a directory, never through a link.
TEST(RecordDelete, SendListLinesDeleteOnlyRegularFiles)
{
    QueueDirectory dir;
    MakeNewDirectory(dir.In("job"));
    WriteWholeFile(dir.In("job/page.tif"), "page");
    WriteWholeFile(dir.In("doc.tif"), "doc");
    if (const char* why = WhyNoSymbolicLinks())
        GTEST_SKIP() << why;
    ASSERT_TRUE(MakeSymbolicLink(dir.outsideFile, dir.In("link.tif")));
    // The lines are, in order, a directory inside, a directory outside, a link to a file outside,
    // an empty line, and a regular file without a line end. So refused and empty lines must not
    // stop the reading, and the unterminated last line counts too.
    WriteWholeFile(dir.In("list.fls"), dir.In("job") + "\r\n" + dir.outsideDirectory + "\r\n" +
                                           dir.In("link.tif") + "\r\n\r\n" + dir.In("doc.tif"));
    const std::string table = dir.In("sendlog.dbf");
    ASSERT_TRUE(WriteSendTable(table, {{{"SEND_FILE", dir.In("list.fls")}}}));
    CSendRecord record(nullptr, table.c_str(), 0);
    EXPECT_TRUE(record.DeleteWithFiles(TRUE));
    EXPECT_TRUE(Exists(dir.In("job/page.tif")));
    EXPECT_TRUE(Exists(dir.In("link.tif")));  // not a regular file: not through a list line
    EXPECT_TRUE(dir.OutsideIntact());
    EXPECT_FALSE(Exists(dir.In("doc.tif")));
    EXPECT_FALSE(Exists(dir.In("list.fls")));
}

// Deleting a record of a table that got shorter since the query ran fails in the table.
TEST(RecordDelete, RecordNoLongerInTheTable)
{
    QueueDirectory dir;
    const std::string table = dir.In("sendlog.dbf");
    WriteWholeFile(dir.In("fax.tif"), "image");
    ASSERT_TRUE(WriteSendTable(table, {{{"CIU_FILE", dir.In("fax.tif")}, {"SUBJECT", "a"}}}));
    // Record numbers start at 0 and the table holds one record, so 3 lies past its end.
    CSendRecord record(nullptr, table.c_str(), 3);
    EXPECT_FALSE(record.DeleteWithFiles(TRUE));
    // The record has to be reached before any file is touched: a failed deletion must not leave a
    // live record whose fax file is gone.
    EXPECT_TRUE(Exists(dir.In("fax.tif")));
    EXPECT_EQ(LiveValues(table, "SUBJECT"), std::vector<std::string>{"a"});
}
