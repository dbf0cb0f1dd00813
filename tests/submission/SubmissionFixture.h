// A fax share in a temporary directory for the submission tests: a send log, an empty pending
// queue beside it, documents to send, the Attach directory the writers fill, and the scripted
// prompt that the writers are handed, which keeps their messages and answers their questions.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "storage/DbfTable.h"
#include "tests/ScriptedPrompt.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"
#include "tools/QueueLayout.h"

// The live records of a table, each field by its engine name (merged dates as display text,
// with "SUB_DATE/TIME?" telling whether the date is present); none for a missing file. A
// table that cannot be read to its end (locked by someone) fails the test.
inline std::vector<CTestRecord> LiveRecords(const std::string& table)
{
    CQueueTable reader(table.c_str(), Platform::ACCESS_READ,
                       Platform::SHARE_READ | Platform::SHARE_WRITE);
    std::vector<CTestRecord> records;
    if (!PathExists(table))
        return records;
    if (!reader.Open()) {
        ADD_FAILURE() << table << " cannot be opened";
        return records;
    }
    BOOL more = reader.First();
    for (; more; more = reader.Next()) {
        CTestRecord record;
        for (int i = 0; i < reader.GetFieldCount(); ++i) {
            char text[256] = "";
            reader.GetText(i, text, 255);
            record[reader.GetFieldName(i)] = text;
        }
        SYSTEMTIME time;
        record["SUB_DATE/TIME?"] =
            reader.GetDate(reader.FindField("SUB_DATE/TIME"), time) ? "yes" : "no";
        records.push_back(record);
    }
    if (Platform::GetLastError() != ERROR_NO_MORE_ITEMS)
        ADD_FAILURE() << table << " cannot be read to its end";
    return records;
}

// The fax server's own send layout, with the page count, page header and notification fields
// that the test tables leave out.
inline std::vector<CTestField> ServerSendFields()
{
    std::vector<CTestField> fields;
    for (const CQueueField& field : CQueueLayout(CQueueLayout::Kind::Send).GetFields())
        fields.push_back({field.name, field.type, field.length});
    return fields;
}

inline std::vector<std::string> DirectoryEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    if (!directory)
        return names;
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

// Selects a mount table for one test: a CIFS mount of //FAXSRV/FAX on mountPoint, or none.
class CMountTable {
public:
    CMountTable(const std::string& fixtureFile, const std::string& mountPoint)
    {
        std::string lines = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        if (!mountPoint.empty())
            lines += "97 22 0:52 / " + mountPoint +
                     " rw,relatime shared:60 - cifs //FAXSRV/FAX rw,vers=3.0\n";
        WriteWholeFile(fixtureFile, lines);
        Platform::SetMountTableFile(fixtureFile.c_str());
    }
    ~CMountTable() { Platform::SetMountTableFile(nullptr); }
    CMountTable(const CMountTable&) = delete;
    CMountTable& operator=(const CMountTable&) = delete;
};

// Fails writes of the file whose name ends in a suffix while it lives. For a pending.dbf only
// its second write into the records fails (the reservation's Append is the first, WriteRecord
// the second), at once and for good (ERROR_ACCESS_DENIED is not retried); any other file fails
// every write with ERROR_DISK_FULL.
class CWriteFault {
public:
    explicit CWriteFault(const std::string& suffix, DWORD headerLength = 0)
    {
        Suffix() = suffix;
        DataWrites() = 0;
        HeaderLength() = headerLength;
        Platform::SetWriteFaultHook(Fail);
    }
    ~CWriteFault() { Platform::SetWriteFaultHook(nullptr); }
    CWriteFault(const CWriteFault&) = delete;
    CWriteFault& operator=(const CWriteFault&) = delete;

private:
    static std::string& Suffix()
    {
        static std::string suffix;
        return suffix;
    }
    static int& DataWrites()
    {
        static int writes = 0;
        return writes;
    }
    static DWORD& HeaderLength()
    {
        static DWORD length = 0;
        return length;
    }
    static DWORD Fail(const std::string& path, uint64_t offset, DWORD count)
    {
        const std::string& suffix = Suffix();
        if (path.size() < suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            return 0;
        if (suffix != "pending.dbf")
            return ERROR_DISK_FULL;
        if (offset < HeaderLength() || count == 0)
            return 0;
        return ++DataWrites() >= 2 ? ERROR_ACCESS_DENIED : 0;
    }
};

class SubmissionTest : public testing::Test {
protected:
    SubmissionTest()
        : share(temp.File("share")), sendLog(share + "/sendlog.dbf"),
          pending(share + "/pending.dbf"), attach(share + "/Attach"), docs(temp.File("docs")),
          mounts(temp.File("mountinfo"), "")
    {
        MakeDirectory(share);
        MakeDirectory(docs);
    }

    void MakePending(const std::set<std::string>& omit = {},
                     const std::vector<CTestRecord>& records = {})
    {
        ASSERT_TRUE(WriteSendTable(pending, records, omit));
    }
    std::string Doc(const std::string& name, const std::string& bytes)
    {
        const std::string path = docs + "/" + name;
        WriteWholeFile(path, bytes);
        return path;
    }
    std::vector<std::string> AttachFiles() const { return DirectoryEntries(attach); }

    CTempDirectory temp;
    std::string share;
    std::string sendLog;
    std::string pending;
    std::string attach;
    std::string docs;
    CMountTable mounts;  // no network mounts unless a test selects its own
    CScriptedPrompt prompt;
};
