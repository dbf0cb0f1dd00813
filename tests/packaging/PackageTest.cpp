// The Debian package as make package makes it, made again into the test's own folder: lintian
// finds no error in it or in its debug symbol package, and it holds what an installation needs
// where Debian wants it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace {

// These must match the file names cpack writes, so a new version number means changing them
// together with the library names in the test below.
const std::string kPackage = "orvane_1.0.0_amd64.deb";
const std::string kDebugPackage = "orvane-dbgsym_1.0.0_amd64.ddeb";

// Splits text at its newlines. A newline at the end adds no empty line, so "a\nb\n" gives two
// lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Makes the packages once for the suite and shares them through static members, since the suite's
// set-up is static and runs before there is a test object.
class PackageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new CTempDirectory;
        std::string output;
        // The -B option sends the packages into the temporary folder, so those in the build tree
        // are left alone.
        s_made = RunProgram({"cpack", "-G", "DEB", "--config", ORVANE_BIN_DIR "/../CPackConfig.cmake", "-B",
                             s_folder->Path()},
                            nullptr, &output, &output) == 0;
        // This failure does not stop the test from starting; s_made carries the outcome to the
        // ASSERT there.
        if (!s_made)
            ADD_FAILURE() << output;
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static std::string Made(const std::string& name) { return s_folder->File(name); }

    // The paths a package holds, without the leading ".", and what points where for links.
    static std::set<std::string> Contents(const std::string& package)
    {
        std::string output;
        EXPECT_EQ(RunProgram({"dpkg-deb", "--contents", Made(package)}, &output), 0);
        std::set<std::string> paths;
        for (const std::string& line : Lines(output)) {
            // A listing line ends in something like " ./usr/bin/Orvane". Skipping two characters,
            // the space and the dot, gives "/usr/bin/Orvane". A link keeps its " -> target" and a
            // folder its closing slash, so the paths looked up must be written the same way.
            const size_t at = line.find(" ./");
            if (at != std::string::npos)
                paths.insert(line.substr(at + 2));
        }
        return paths;
    }

    static CTempDirectory* s_folder;
    static bool s_made;
};

CTempDirectory* PackageTest::s_folder = nullptr;
bool PackageTest::s_made = false;

// One test, since making the package is most of its time.
TEST_F(PackageTest, LintianFindsNoErrorAndTheFilesLieWhereDebianWantsThem)
{
    ASSERT_TRUE(s_made);
    std::string output;
    // A display limit of 0 makes lintian print every instance of a tag, so the list of errors is
    // complete.
    const int status = RunProgram({"lintian", "--tag-display-limit", "0", Made(kPackage), Made(kDebugPackage)},
                                  nullptr, &output, &output);
    std::vector<std::string> errors;
    for (const std::string& line : Lines(output)) {
        // Looking from position 0 matches the prefix at the start of the line alone; warnings,
        // which begin with "W: ", are not collected.
        if (line.rfind("E: ", 0) == 0)
            errors.push_back(line);
    }
    EXPECT_TRUE(errors.empty()) << output;
    // The status is checked as well because a lintian that could not run would print no "E: "
    // line.
    EXPECT_EQ(status, 0) << output;

    // Where the files lie.
    const std::set<std::string> paths = Contents(kPackage);
    // Where held is false, the path must be absent: the reports, the private library and the
    // manual page each belong at another place or, for the page, in compressed form.
    const struct {
        const char* path;
        bool held;
    } cases[] = {
        {"/usr/bin/Orvane", true},
        {"/usr/bin/orvane-report", true},
        {"/usr/lib/libPyrite.so.1 -> libPyrite.so.1.0.0", true},
        {"/usr/lib/libPyrite.so.1.0.0", true},
        {"/usr/lib/orvane/libOrvanePlatform.so", true},
        {"/usr/share/orvane/Reports/outgoing.rpt", true},
        {"/usr/share/doc/orvane/copyright", true},
        {"/usr/share/doc/orvane/changelog.gz", true},
        {"/usr/share/man/man1/Orvane.1.gz", true},
        {"/usr/share/man/man1/faxsim.1.gz", true},
        {"/usr/share/man/man1/orvane-demo.1.gz", true},
        {"/usr/share/man/man1/orvane-query.1.gz", true},
        {"/usr/share/man/man1/orvane-report.1.gz", true},
        {"/usr/bin/Reports/", false},
        {"/usr/lib/libPyrite.so", false},
        {"/usr/lib/libOrvanePlatform.so", false},
        {"/usr/share/man/man1/orvane-query.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths.count(c.path) == 1, c.held) << c.path;

    // Every binary is stripped, and its debugging information is in the debug symbol package
    // under its build id.
    CTempDirectory unpacked;
    // Extracting only writes the files below the folder; nothing is installed and no package
    // script runs.
    ASSERT_EQ(RunProgram({"dpkg-deb", "--extract", Made(kPackage), unpacked.Path()}, nullptr), 0);
    const std::set<std::string> debugPaths = Contents(kDebugPackage);
    for (const char* binary : {"usr/bin/Orvane", "usr/bin/orvane-query", "usr/bin/orvane-report", "usr/bin/faxsim",
                               "usr/bin/orvane-demo", "usr/lib/libPyrite.so.1.0.0",
                               "usr/lib/orvane/libOrvanePlatform.so"}) {
        SCOPED_TRACE(binary);
        std::string sections, notes;
        ASSERT_EQ(RunProgram({"readelf", "--section-headers", "--wide", unpacked.File(binary)}, &sections), 0);
        // Stripping removes .debug_info and .symtab. The .dynsym table, which the loader needs,
        // stays and does not match either search.
        EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
        EXPECT_EQ(sections.find(".symtab"), std::string::npos);
        ASSERT_EQ(RunProgram({"readelf", "--notes", unpacked.File(binary)}, &notes), 0);
        const size_t id = notes.find("Build ID: ");
        ASSERT_NE(id, std::string::npos);
        // "Build ID: " is 10 characters long, so the id runs from id + 10 to the end of the line.
        // With id at 40 and the newline at 90, that is 90 - 40 - 10 = 40 characters.
        const std::string buildId = notes.substr(id + 10, notes.find('\n', id) - id - 10);
        // The first two characters of the id name the folder and the rest the file: ab12cd becomes
        // ab/12cd.debug.
        EXPECT_EQ(debugPaths.count("/usr/lib/debug/.build-id/" + buildId.substr(0, 2) + "/" + buildId.substr(2) +
                                   ".debug"),
                  1u);
    }

    // The programs record the versioned library, and run from the unpacked tree.
    std::string dynamic, usage;
    // The loader looks for a library by the soname recorded in the program, so this name has to be
    // that of the link checked above, libPyrite.so.1.
    ASSERT_EQ(RunProgram({"readelf", "--dynamic", unpacked.File("usr/lib/libPyrite.so.1.0.0")}, &dynamic), 0);
    EXPECT_NE(dynamic.find("Library soname: [libPyrite.so.1]"), std::string::npos) << dynamic;
    ASSERT_EQ(RunProgram({"readelf", "--dynamic", unpacked.File("usr/bin/orvane-query")}, &dynamic), 0);
    EXPECT_NE(dynamic.find("Shared library: [libPyrite.so.1]"), std::string::npos) << dynamic;
    // A status of 0 also shows that the loader found the program's shared libraries, as it would
    // not have started otherwise.
    EXPECT_EQ(RunProgram({unpacked.File("usr/bin/orvane-query"), "--help"}, &usage), 0);
    EXPECT_NE(usage.find("Usage: orvane-query"), std::string::npos);
}

}  // namespace
