// The write time of the user's own files, on both backends: what the removal of files that an
// earlier run left behind goes by. Links, folders and missing names are not the user's files.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/TestSupport.h"

using namespace Platform;

TEST(OwnFileTest, AFileJustWrittenIsTheUsersWithTheTimeOfNow)
{
    CTempDirectory directory;
    const std::string file = directory.File("Px000001.dbf");
    WriteWholeFile(file, "records");
    SYSTEMTIME now;
    GetSystemTime(now);
    uint64_t nowTime = 0;
    ASSERT_TRUE(SystemTimeToFileTime(now, nowTime));
    uint64_t written = 0;
    ASSERT_TRUE(GetOwnFileWriteTime(file.c_str(), written)) << GetLastError();
    // The same day, give or take the clocks' rounding: file times are 100 ns.
    constexpr uint64_t kDay = 24ull * 3600 * 10000000;
    EXPECT_LT(written > nowTime ? written - nowTime : nowTime - written, kDay);

    EXPECT_FALSE(GetOwnFileWriteTime(directory.Path().c_str(), written));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(GetOwnFileWriteTime(directory.File("missing.dbf").c_str(), written));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const std::string link = directory.File("Px000002.dbf");
    if (!MakeSymbolicLink(file, link))
        GTEST_SKIP() << "this system makes no symbolic links here";
    EXPECT_FALSE(GetOwnFileWriteTime(link.c_str(), written));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}
