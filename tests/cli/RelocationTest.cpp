// The programs and their libraries find each other relative to where they are: beside each other
// in the build; installed, the programs in bin, Pyrite in lib and the platform library in
// lib/orvane. The run path names no absolute folder and has no empty entry (which the loader
// reads as the current directory).
// Copied elsewhere or installed, orvane-query runs without the build directory's help.
#include <sys/stat.h>

#include "tests/QueryProgramCopy.h"
#include "tests/cli/CliFixture.h"

namespace {

// As the programs record them; the installed places below the prefix follow.
const char* const kLibraries[] = {"libPyrite.so.1", "libOrvanePlatform.so"};
const char* const kInstalledLibraries[] = {"lib/libPyrite.so.1", "lib/orvane/libOrvanePlatform.so"};
const char* const kPrograms[] = {"orvane-query", "faxsim", "orvane-demo"};
const char kRunPath[] = "$ORIGIN:$ORIGIN/../lib:$ORIGIN/../lib/orvane";

// The run path that readelf shows in the binary's dynamic section, or the whole output when it
// has none.
std::string RunPath(const std::string& binary)
{
    std::string output;
    EXPECT_EQ(RunProgram({"readelf", "-d", binary}, &output), 0) << binary;
    const size_t at = output.find("runpath: [");
    if (at == std::string::npos)
        return output;
    const size_t start = at + 10;
    return output.substr(start, output.find(']', start) - start);
}

}  // namespace

TEST_F(CliTest, BinariesFindTheirLibrariesBesideThemselvesInTheBuild)
{
    for (const char* const* names : {kLibraries, kPrograms}) {
        const size_t count = names == kLibraries ? std::size(kLibraries) : std::size(kPrograms);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(RunPath(std::string(ORVANE_BIN_DIR) + "/" + names[i]), kRunPath) << names[i];
    }
}

TEST_F(CliTest, ACopiedOrInstalledQueryProgramRunsOnItsOwnLibraries)
{
    const std::string query = WriteSendQuery({WriteSendLog()});
    const CCliRun built = RunQuery({query});
    ASSERT_EQ(built.status, 0) << built.errors;
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};

    // Copied into a folder of its own with the two libraries.
    const std::string copy = m_dir.File("copy");
    ASSERT_EQ(mkdir(copy.c_str(), 0755), 0);
    CopyExecutable(std::string(ORVANE_BIN_DIR) + "/orvane-query", copy + "/orvane-query");
    for (const char* library : kLibraries)
        CopyExecutable(std::string(ORVANE_BIN_DIR) + "/" + library, copy + "/" + library);

    // Installed from the build into a prefix.
    const std::string prefix = m_dir.File("prefix");
    std::string installLog;
    ASSERT_EQ(RunProgram({"cmake", "--install", std::string(ORVANE_BIN_DIR) + "/..", "--prefix", prefix},
                         nullptr, &installLog, &installLog),
              0)
        << installLog;
    for (const char* library : kInstalledLibraries)
        EXPECT_EQ(RunPath(prefix + "/" + library), kRunPath) << library;
    for (const char* program : kPrograms)
        EXPECT_EQ(RunPath(prefix + "/bin/" + program), kRunPath) << program;

    // Started from a folder that holds the libraries, the copy without them must not load them.
    const std::string alone = m_dir.File("alone");
    ASSERT_EQ(mkdir(alone.c_str(), 0755), 0);
    CopyExecutable(std::string(ORVANE_BIN_DIR) + "/orvane-query", alone + "/orvane-query");
    std::string output;
    EXPECT_NE(RunProgram({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" --help", copy, alone + "/orvane-query"},
                         &environment, &output, &output),
              0)
        << output;

    for (const std::string& program : {copy + "/orvane-query", prefix + "/bin/orvane-query"}) {
        SCOPED_TRACE(program);
        CCliRun run;
        run.status = RunProgram({program, query}, &environment, &run.output, &run.errors);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, built.output);
    }
}
