// Key files: OEM text in the configured code page, read whole from regular files only, turned
// into edit text and back into the same bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "storage/KeyFileText.h"
#include "storage/OemText.h"
#include "tests/TestSupport.h"

namespace {

// The zero byte comes first, so code that measures or copies its input as a C string would see an
// empty text and fail the comparison.
std::string EveryByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// The settings file of one test.
class CSettingsFor {
public:
    // The file is written before the platform is pointed at it. The destructor passes null and not
    // a remembered path, so two of these must not be nested: the end of the inner one would also
    // end the selection of the outer one.
    CSettingsFor(const std::string& path, const std::string& lines)
    {
        WriteWholeFile(path, lines);
        Platform::SetSettingsFilePath(path.c_str());
    }
    ~CSettingsFor() { Platform::SetSettingsFilePath(nullptr); }
    // A copy would run the destructor a second time and drop the settings path while the other
    // object still counts on it.
    CSettingsFor(const CSettingsFor&) = delete;
    CSettingsFor& operator=(const CSettingsFor&) = delete;
};

TEST(OemTextTest, EveryByteOfTheOemCodePagesRoundTrips)
{
    for (int codePage : {437, 850}) {
        SCOPED_TRACE(codePage);
        const COemText codec(codePage);
        std::string utf8;
        ASSERT_TRUE(codec.ToUtf8(EveryByte(), utf8));
        std::string back;
        ASSERT_TRUE(codec.FromUtf8(utf8, back));
        EXPECT_EQ(back, EveryByte());
    }
}

TEST(OemTextTest, CharactersOfTheCodePage)
{
    // Byte 0xD5 stands for a different character in 437 and in 850, which shows that the codec
    // follows its own code page. In the first row the literal is split because a hex escape takes
    // in every hex digit after it, so the letter e would become part of the number. CR LF passes
    // unchanged here; line ends are the business of CKeyFileText.
    struct {
        int codePage;
        std::string oem;
        std::string utf8;
    } const cases[] = {
        {437, "Gr\x81\xE1" "e", "Grüße"},
        {437, "\xB0\xC9\xCD\xBB", "░╔═╗"},
        {437, "\xD5", "╒"},
        {850, "\xD5", "ı"},
        {437, "line\r\nnext", "line\r\nnext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const COemText codec(c.codePage);
        std::string utf8;
        ASSERT_TRUE(codec.ToUtf8(c.oem, utf8));
        EXPECT_EQ(utf8, c.utf8);
        std::string oem;
        ASSERT_TRUE(codec.FromUtf8(c.utf8, oem));
        EXPECT_EQ(oem, c.oem);
    }
}

// A character the code page cannot hold is refused, never replaced; the output stays.
TEST(OemTextTest, RefusesWhatTheCodePageCannotHold)
{
    const COemText codec(437);
    // Three ways to fail: a valid euro sign that 437 lacks, a byte 0xFF that UTF-8 never uses, and
    // a lead byte 0xC3 whose second byte is missing.
    for (const std::string text : {"5 \xE2\x82\xAC", "bad \xFF utf-8", "\xC3"}) {
        std::string oem = "kept";
        EXPECT_FALSE(codec.FromUtf8(text, oem));
        EXPECT_EQ(Platform::GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_EQ(oem, "kept");
    }
}

TEST(OemTextTest, CodePageFromTheSettingsFile)
{
    CTempDirectory directory;
    const std::string settings = directory.File("Orvane.ini");
    // Section and key match without regard to case, and a missing or unusable number falls back to
    // 437. Zero needs its own row because Windows takes it as the current ANSI code page, not as
    // an error.
    struct {
        std::string lines;
        int codePage;
    } const cases[] = {
        {"", 437},
        {"[Settings]\nOemCodePage=850\n", 850},
        {"[settings]\noemcodepage=852\n", 852},
        {"[Settings]\nOemCodePage=99999\n", 437},  // no such code page
        {"[Settings]\nOemCodePage=0\n", 437},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each round rewrites the same file, and the expected number changes from 437 to 850 to
        // 852 within one process, so a value remembered from the first look would fail.
        CSettingsFor selected(settings, c.lines);
        EXPECT_EQ(COemText::GetConfiguredCodePage(), c.codePage);
        EXPECT_EQ(COemText().GetCodePage(), c.codePage);
    }
}

class KeyFileTextTest : public testing::Test {
protected:
    // Returns the path so that writing and reading fit in one expression; the temporary string
    // lives until the Read call around it is done.
    std::string Key(const std::string& bytes)
    {
        WriteWholeFile(path, bytes);
        return path;
    }

    CTempDirectory directory;
    // Initialised from directory, so it has to be declared after it.
    std::string path = directory.File("KEY0001.TXT");
    CKeyFileText key{COemText(437)};
};

// Shown and written back unchanged gives the bytes read, whatever they are.
TEST_F(KeyFileTextTest, EveryByteComesBackUnchanged)
{
    // In these bytes 10 has no 13 before it and 13 is followed by 14. There is no CR LF pair, and
    // the single line feed must come back without a CR.
    ASSERT_EQ(key.Read(Key(EveryByte()).c_str()), CKeyFileText::Result::Read);
    const std::string shown = key.GetEditText();
    EXPECT_TRUE(key.SetEditText(shown));
    EXPECT_EQ(key.GetBytes(), EveryByte());
    // Changed and changed back: encoded again, still the same bytes.
    ASSERT_TRUE(key.SetEditText("other"));
    // The text set in between has no line end. If the line end style were taken from the latest
    // text instead of from the file read, the line feed would now be written as CR LF.
    ASSERT_TRUE(key.SetEditText(shown));
    EXPECT_EQ(key.GetBytes(), EveryByte());
}

TEST_F(KeyFileTextTest, LineEndsOfTheEditText)
{
    // The edit text has bare line feeds; the file's own style is put back on writing. A file
    // without any line end, empty or not, gets CR LF.
    struct {
        std::string bytes;
        std::string shown;
        std::string typed;
        std::string written;
    } const cases[] = {
        {"Dear \x9A" "ller,\r\nthanks\r\n", "Dear Üller,\nthanks\n", "a\nb", "a\r\nb"},
        {"one\ntwo\n", "one\ntwo\n", "one\ntwo\nthree", "one\ntwo\nthree"},
        {"", "", "new\nlines", "new\r\nlines"},
        {"plain", "plain", "caf\xC3\xA9\n", "caf\x82\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // One object serves all rows, so Read must also reset the line end style: the third row
        // expects CR LF right after a file with bare line feeds.
        ASSERT_EQ(key.Read(Key(c.bytes).c_str()), CKeyFileText::Result::Read);
        EXPECT_EQ(key.GetEditText(), c.shown);
        ASSERT_TRUE(key.SetEditText(c.typed));
        EXPECT_EQ(key.GetBytes(), c.written);
    }
}

TEST_F(KeyFileTextTest, TextTheCodePageCannotHoldIsRefused)
{
    ASSERT_EQ(key.Read(Key("old").c_str()), CKeyFileText::Result::Read);
    EXPECT_FALSE(key.SetEditText("price: 5 \xE2\x82\xAC"));
    // The whole text is refused, not just the euro sign, and the bytes from the last read stay.
    EXPECT_EQ(key.GetBytes(), "old");
}

TEST_F(KeyFileTextTest, FilesThatAreNotRead)
{
    const std::string folder = directory.File("folder.txt");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::vector<std::string> names = {folder, directory.File("missing.txt"), std::string()};
#ifndef _WIN32
    // Windows has no named pipes among the files of a folder.
    const std::string fifo = directory.File("fifo.txt");
    // A plain open of a pipe for reading waits until a writer comes. None ever does here, so a
    // Read that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    names.push_back(fifo);
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(key.Read(name.c_str()), CKeyFileText::Result::Unreadable);
        EXPECT_EQ(key.GetEditText(), "");
        // An unreadable file has no message of its own, unlike one that is too large or not text.
        EXPECT_EQ(key.GetRefusal(CKeyFileText::Result::Unreadable, name.c_str()), "");
    }
}

TEST_F(KeyFileTextTest, SizeLimit)
{
    const std::string limit(CKeyFileText::kMaxBytes, 'x');
    ASSERT_EQ(key.Read(Key(limit).c_str()), CKeyFileText::Result::Read);
    EXPECT_EQ(key.GetBytes(), limit);

    EXPECT_EQ(key.Read(Key(limit + "y").c_str()), CKeyFileText::Result::TooLarge);
    // The object still held the full text of the read before; a refused file must not leave that
    // on show.
    EXPECT_EQ(key.GetBytes(), "");
    EXPECT_EQ(key.GetRefusal(CKeyFileText::Result::TooLarge, path.c_str()),
              "The message file " + path + " is larger than 1 MiB and is not shown.");
}

// The fax server may hold the file open for writing; reading does not need it alone.
TEST_F(KeyFileTextTest, ReadWhileTheServerHasItOpen)
{
    Key("busy");
    Platform::CFileHandle server;
    // The server's handle has write access, so Read succeeds only if its own open shares writing
    // too.
    ASSERT_TRUE(server.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                            Platform::SHARE_READ | Platform::SHARE_WRITE,
                            Platform::Disposition::OpenExisting));
    ASSERT_EQ(key.Read(path.c_str()), CKeyFileText::Result::Read);
    EXPECT_EQ(key.GetEditText(), "busy");
    // Our handle is gone again: the server can still deny sharing for its next open.
    ASSERT_TRUE(server.Close());
    EXPECT_TRUE(server.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                            Platform::Disposition::OpenExisting));
}

TEST_F(KeyFileTextTest, BytesTheCodePageDoesNotDefine)
{
    // Code page 874 (Thai) leaves 0xDB unassigned.
    CKeyFileText thai{COemText(874)};
    if (!COemText::IsAvailable(874))
        GTEST_SKIP() << "no converter for code page 874";
    EXPECT_EQ(thai.Read(Key("\xDB").c_str()), CKeyFileText::Result::NotText);
    EXPECT_NE(thai.GetRefusal(CKeyFileText::Result::NotText, path.c_str()).find("code page 874"),
              std::string::npos);
}

}  // namespace
