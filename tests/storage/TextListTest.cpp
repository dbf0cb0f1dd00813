/*
 * Checks the text list, which keeps its texts in one block: each text ends with a zero, and one
 * more zero closes the list. Texts arrive one by one through Append, as a ready block, or as the
 * lines of a file. The two helpers turn a list back into standard strings, by index or as raw
 * bytes, for comparison. An empty list has no block at all, and a failed load must leave the
 * earlier texts in place.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "storage/TextList.h"
#include "tests/TestSupport.h"

namespace {

// Every use also checks that the index just past the last text gives null.
std::vector<std::string> TextsOf(const CTextList& list)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetAt(i));
    EXPECT_EQ(list.GetAt(list.GetCount()), nullptr);
    return texts;
}

// The length is passed because the block holds zeros inside. Use it only on a list with texts,
// since the block of an empty one is null.
std::string BlockOf(const CTextList& list)
{
    return std::string(list.GetBlock(), list.GetByteLength());
}

}  // namespace

TEST(TextList, AppendBuildsTheBlock)
{
    CTextList list;
    EXPECT_EQ(list.GetBlock(), nullptr);
    EXPECT_EQ(list.GetByteLength(), 0u);
    // An empty text cannot be stored, as its lone zero would read as the end of the list. Append
    // reports success and adds nothing.
    EXPECT_TRUE(list.Append(""));
    EXPECT_TRUE(list.Append(nullptr));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetBlock(), nullptr);

    EXPECT_TRUE(list.Append("F:\\FAX\\sendlog.dbf"));
    EXPECT_TRUE(list.Append("G:\\sendlog.dbf"));
    EXPECT_EQ(list.GetCount(), 2u);
    // 18 + 1 bytes for the first text, 14 + 1 for the second and 1 for the closing zero make 35.
    EXPECT_EQ(BlockOf(list), std::string("F:\\FAX\\sendlog.dbf\0G:\\sendlog.dbf\0\0", 35));
    EXPECT_EQ(list.GetByteLength(), 35u);

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetBlock(), nullptr);
}

TEST(TextList, GrowthKeepsEveryText)
{
    CTextList list;
    std::vector<std::string> expected;
    // Starts at 1 for the zero that closes the list.
    size_t byteLength = 1;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 1 to 70 and letters from a to z, so a text moved or cut while the block
        // grows differs from the expected one.
        expected.emplace_back(static_cast<size_t>(i % 70 + 1), static_cast<char>('a' + i % 26));
        byteLength += expected.back().size() + 1;
        ASSERT_TRUE(list.Append(expected.back().c_str()));
    }
    EXPECT_EQ(TextsOf(list), expected);
    EXPECT_EQ(list.GetByteLength(), byteLength);

    CTextList copy(list);
    list.Clear();
    EXPECT_EQ(TextsOf(copy), expected);
    list = copy;
    copy.Clear();
    EXPECT_EQ(TextsOf(list), expected);
}

TEST(TextList, AssignBlockReadsNoFurtherThanItsLength)
{
    // Lengths are given because a string built from the bare literal would end at its first zero.
    const struct {
        std::string block;
        std::vector<std::string> texts;
    } cases[] = {
        {std::string("A\0BC\0\0", 6), {"A", "BC"}},
        {std::string("A\0BC", 4), {"A", "BC"}},           // last text without its zero
        {std::string("A\0BC\0", 5), {"A", "BC"}},         // list without its closing zero
        {std::string("A\0\0B\0\0", 6), {"A"}},            // the closing zero ends the list
        {std::string("\0A\0", 3), {}},
        {std::string("ABC"), {"ABC"}},
        {std::string(), {}},
    };
    for (const auto& c : cases) {
        // An exact-size copy, so that a read past the end shows under the address sanitizer.
        std::vector<char> bytes(c.block.begin(), c.block.end());
        CTextList list;
        list.Append("old");
        EXPECT_TRUE(list.AssignBlock(bytes.data(), bytes.size()));
        EXPECT_EQ(TextsOf(list), c.texts);
        if (!c.texts.empty()) {
            // The closing zero is there even when the input came without it.
            EXPECT_EQ(list.GetBlock()[list.GetByteLength() - 1], '\0');
        } else {
            EXPECT_EQ(list.GetByteLength(), 0u);
        }
    }
    CTextList list;
    // Null is accepted as an empty block, but not together with a length.
    EXPECT_TRUE(list.AssignBlock(nullptr, 0));
    EXPECT_FALSE(list.AssignBlock(nullptr, 4));
}

TEST(TextList, LoadTextFileSplitsLines)
{
    // An empty line becomes a single blank, since the list cannot hold an empty text. CR, LF and
    // CR LF each end one line, so "A\r\r\nB" has one empty line between A and B. A line end at the
    // very end starts no further line, and a zero byte drops the rest of its line.
    const struct {
        std::string content;
        std::vector<std::string> texts;
    } cases[] = {
        {"A\n\nB", {"A", " ", "B"}},
        {"A\r\n\r\nB\r\n", {"A", " ", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\r\r\nB", {"A", " ", "B"}},
        {"A\n\rB", {"A", " ", "B"}},
        {"\n", {" "}},
        {"Please call back.", {"Please call back."}},
        {"", {}},
        {std::string("A\0B\nC", 5), {"A", "C"}},
    };
    CTempDirectory directory;
    for (const auto& c : cases) {
        WriteWholeFile(directory.File("key.txt"), c.content);
        CTextList list;
        list.Append("old");
        ASSERT_TRUE(list.LoadTextFile(directory.File("key.txt").c_str()));
        EXPECT_EQ(TextsOf(list), c.texts);
        if (c.texts.empty()) {
            EXPECT_EQ(list.GetBlock(), nullptr);
        }
    }
}

TEST(TextList, LoadTextFileFailuresLeaveTheList)
{
    CTempDirectory directory;
    const std::string big = directory.File("big.txt");
    WriteWholeFile(big, "");
    // Truncating upwards fills the file with zero bytes, so a big file needs no big write.
    ASSERT_EQ(truncate(big.c_str(), 10000000), 0);

    CTextList list;
    list.Append("kept");
    // The size of 10000000 bytes is already refused, and the old text must survive.
    EXPECT_FALSE(list.LoadTextFile(big.c_str()));
    EXPECT_EQ(Platform::GetLastError(), ERROR_OUTOFMEMORY);
    EXPECT_EQ(TextsOf(list), std::vector<std::string>{"kept"});

    EXPECT_FALSE(list.LoadTextFile(directory.File("missing.txt").c_str()));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TextsOf(list), std::vector<std::string>{"kept"});

    // One byte less is read; its zero bytes make one empty line.
    ASSERT_EQ(truncate(big.c_str(), 9999999), 0);
    EXPECT_TRUE(list.LoadTextFile(big.c_str()));
    EXPECT_EQ(TextsOf(list), std::vector<std::string>{" "});
}
