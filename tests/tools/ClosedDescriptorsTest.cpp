// faxsim started with a standard descriptor closed: the queue it opens first never takes the
// closed number, so its messages never land in pending.dbf.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/tools/ToolsFixture.h"
#include "tools/DbfWriter.h"
#include "tools/QueueLayout.h"

TEST(ClosedDescriptorsTest, FaxsimWritesNothingIntoTheQueueThroughAClosedStandardDescriptor)
{
    CTempDirectory temp;
    const std::string share = temp.File("share");
    ASSERT_EQ(mkdir(share.c_str(), 0755), 0);
    const CQueueLayout layout(CQueueLayout::Kind::Send);
    CDbfWriter writer;
    layout.AddFields(writer);
    ASSERT_TRUE(writer.Create((share + "/pending.dbf").c_str()));
    ASSERT_TRUE(writer.AddRecord(layout.OrderValues({{"SUBJECT", "waiting"}, {"PRIORITY", "R"}}), false));
    ASSERT_TRUE(writer.Close());
    // A send log that cannot be opened: faxsim opens the queue, then says why it stops.
    ASSERT_EQ(mkdir((share + "/sendlog.dbf").c_str(), 0755), 0);
    const std::string queue = ReadWholeFile(share + "/pending.dbf");

    const std::vector<std::string> argv = {std::string(ORVANE_BIN_DIR) + "/faxsim", share, "--pace", "0"};
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    for (int closed = STDIN_FILENO; closed <= STDERR_FILENO; ++closed) {
        SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
        std::string output, errors;
        EXPECT_EQ(RunProgramWithClosed(closed, argv, &environment, &output, &errors), 2);
        EXPECT_EQ(errors.find("faxsim: cannot open"), closed == STDERR_FILENO ? std::string::npos : 0u) << errors;
        EXPECT_TRUE(ReadWholeFile(share + "/pending.dbf") == queue) << "pending.dbf was written";
    }
}
