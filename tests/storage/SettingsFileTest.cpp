/*
 * Checks the settings file class against a real ini file in a temporary directory. The fixture
 * hands each test a path where no file exists yet and a settings object on that path. Tests either
 * write raw text and read it back through the class, or write through the class and look at the
 * stored text with the platform's own profile reader. One test stands outside the fixture because
 * it needs the default path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/ProfileFile.h"
#include "storage/SettingsFile.h"
#include "tests/TestSupport.h"

namespace {

// Section and key share one literal, parted by a zero byte. Copying it as an ordinary C string
// would keep only "MainWindow" and lose the key.
const char kSplitterWidth[] = "MainWindow\0SplitterWidth";
const char kPlacement[] = "MainWindow\0Placement";

class SettingsFileTest : public testing::Test {
protected:
    // Reads the value without going through CSettingsFile, so a mistake shared by its writer and
    // its reader still shows. Upper-casing keeps the hex comparison independent of the digits'
    // case.
    std::string StoredText(const char* key) const
    {
        char text[256];
        Platform::GetProfileString(m_path.c_str(), "MainWindow", key, "", text, sizeof text);
        std::string upper(text);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return upper;
    }

    // The order of these members matters: the path is made from the directory, and the settings
    // object from the path.
    CTempDirectory m_directory;
    std::string m_path = m_directory.File("Orvane.ini");
    CSettingsFile m_settings{m_path.c_str()};
};

struct CPlacement {
    BYTE bytes[3];
};

}  // namespace

TEST(SettingsFile, DefaultsToThePlatformsSettingsFile)
{
    EXPECT_EQ(std::string(CSettingsFile().GetText()), Platform::GetSettingsFilePath());
    EXPECT_STREQ(CSettingsFile().GetExtension(), ".ini");
}

TEST_F(SettingsFileTest, ReadIntTellsZeroFromMissing)
{
    WriteWholeFile(m_path, "[MainWindow]\nSplitterWidth=0\nOther=17\n");
    int value = -1;
    EXPECT_TRUE(m_settings.ReadInt(kSplitterWidth, value));
    EXPECT_EQ(value, 0);

    // A missing key still sets the value to 0, so only the return value tells it from a stored
    // zero. The -1 proves that the call wrote something.
    value = -1;
    EXPECT_FALSE(m_settings.ReadInt("MainWindow\0Missing", value));
    EXPECT_EQ(value, 0);
    value = -1;
    EXPECT_FALSE(m_settings.ReadInt("NoSection\0SplitterWidth", value));
    EXPECT_EQ(value, 0);

    EXPECT_TRUE(m_settings.ReadInt("mainwindow\0OTHER", value));
    EXPECT_EQ(value, 17);

    // A missing file reads like a missing key.
    const CSettingsFile missing(m_directory.File("missing.ini").c_str());
    EXPECT_FALSE(missing.ReadInt(kSplitterWidth, value));
    EXPECT_EQ(value, 0);
}

TEST_F(SettingsFileTest, WriteIntKeepsOtherLines)
{
    WriteWholeFile(m_path, "; placement of the main window\n[MainWindow]\nOther=1\n");
    // Each width is shorter than or as long as the one before, so digits left over from 250 would
    // show.
    for (int width : {250, 1, 0}) {
        EXPECT_TRUE(m_settings.WriteInt(kSplitterWidth, width));
        int value = -1;
        EXPECT_TRUE(m_settings.ReadInt(kSplitterWidth, value));
        EXPECT_EQ(value, width);
    }
    EXPECT_EQ(StoredText("SplitterWidth"), "0");
    const std::string file = ReadWholeFile(m_path);
    EXPECT_NE(file.find("; placement of the main window"), std::string::npos);
    EXPECT_NE(file.find("Other=1"), std::string::npos);
}

TEST_F(SettingsFileTest, StructsAreHexWithAChecksum)
{
    const CPlacement placement = {{0x01, 0x02, 0xFF}};
    EXPECT_TRUE(m_settings.WriteStruct(kPlacement, &placement, sizeof placement));
    // The last pair is the checksum: 0x01 + 0x02 + 0xFF = 0x102, of which the low byte 02 is
    // stored.
    EXPECT_EQ(StoredText("Placement"), "0102FF02");

    CPlacement read = {};
    EXPECT_TRUE(m_settings.ReadStruct(kPlacement, &read, sizeof read));
    EXPECT_EQ(0, memcmp(&read, &placement, sizeof read));
}

TEST_F(SettingsFileTest, DamagedStructsReadAsMissing)
{
    const struct {
        const char* stored;
        size_t size;
    } cases[] = {
        {"0102FF03", 3},      // checksum does not match
        {"0102FF02", 4},      // one byte short of the asked size
        {"0102FF02", 2},      // one byte more than asked
        {"0102FF0", 3},       // odd number of digits
        {"0102FG02", 3},      // not a hex digit
        {"", 3},
    };
    for (const auto& c : cases) {
        WriteWholeFile(m_path, std::string("[MainWindow]\nPlacement=") + c.stored + "\n");
        // Four bytes, the largest size that a case asks for.
        BYTE read[4] = {};
        EXPECT_FALSE(m_settings.ReadStruct(kPlacement, read, c.size)) << c.stored;
    }
    WriteWholeFile(m_path, "[MainWindow]\n");
    BYTE read[3] = {};
    EXPECT_FALSE(m_settings.ReadStruct(kPlacement, read, sizeof read));
}
