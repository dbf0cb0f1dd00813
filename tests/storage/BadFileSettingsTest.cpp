// Crafted settings files of the kinds the settings fuzzer found: name lists cut to small buffers
// must stay inside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "tests/TestSupport.h"

namespace {

struct CNameListCase {
    const char* what;
    const char* file;
    const char* section;  // null lists the sections
    DWORD size;
    // The buffer as the profile functions leave it, and the length they return.
    std::string bytes;
    DWORD length;
};

void PrintTo(const CNameListCase& item, std::ostream* out)
{
    *out << item.what;
}

class BadFileSettingsTest : public testing::TestWithParam<CNameListCase> {};

}  // namespace

// A list whose names reach the buffer's last byte, with one more name to come: the cut used to
// copy that name with a length of -1.
TEST_P(BadFileSettingsTest, NameListCutStaysInsideTheBuffer)
{
    const CNameListCase& item = GetParam();
    CTempDirectory dir;
    const std::string path = dir.File("Orvane.ini");
    WriteWholeFile(path, item.file);

    // Exactly the size asked for, so that a byte written beyond it is caught.
    std::vector<char> buffer(item.size, '#');
    const DWORD length =
        Platform::GetProfileString(path.c_str(), item.section, nullptr, "", buffer.data(), item.size);
    EXPECT_EQ(length, item.length);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), item.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadFileSettingsTest,
    testing::Values(
        CNameListCase{"sections filling the buffer", "[a]\n[b]\n", nullptr, 3,
                      std::string("a\0\0", 3), 1},
        CNameListCase{"an empty section name filling a buffer of two", "[]\n[b]\n", nullptr, 2,
                      std::string("\0\0", 2), 0},
        CNameListCase{"keys filling the buffer", "[s]\nk1=1\nk2=2\n", "s", 4,
                      std::string("k1\0\0", 4), 2},
        CNameListCase{"keys that fit", "[s]\nk1=1\nk2=2\n", "s", 8,
                      std::string("k1\0k2\0\0#", 8), 6}));
