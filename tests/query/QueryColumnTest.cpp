/*
 * These tests fix the 84-byte record in which a query file stores a column, in both directions
 * between object and bytes. The expected bytes are built by hand from small helpers, so a change
 * in the layout shows up even if reading and writing change together. The two directions treat
 * long texts differently: writing cuts them to leave room for zeros, while reading accepts a slot
 * filled to its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "query/QueryColumn.h"

namespace {

std::string LittleEndian(DWORD value)
{
    std::string bytes;
    // The low byte goes first whatever the byte order of the machine: 300 becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(char(BYTE(value >> shift)));
    }
    return bytes;
}

// The rest of the slot is filled with zeros; a text longer than the slot would be cut.
std::string Padded(const std::string& text, size_t size)
{
    std::string slot = text;
    slot.resize(size, '\0');
    return slot;
}

std::string ToRecord(const CQueryColumn& column)
{
    BYTE record[CQueryColumn::RECORD_SIZE];
    // The buffer starts with a nonzero pattern so that a byte which the column leaves unwritten
    // shows up in the comparison.
    std::memset(record, 0xAA, sizeof(record));
    column.ToRecord(record);
    return std::string(reinterpret_cast<const char*>(record), sizeof(record));
}

const BYTE* Bytes(const std::string& bytes)
{
    return reinterpret_cast<const BYTE*>(bytes.data());
}

TEST(QueryColumn, WritesTheRecordLayout)
{
    CQueryColumn column(CQueryColumn::TYPE_DATE, TRUE, 300, 40, "SUB_DATE/TIME", "Submitted");
    // The parts lie at offsets 0 (type, flag and two zero bytes), 4 (width), 8 (text length), 12
    // (name) and 42 (caption), which adds up to 4 + 4 + 4 + 30 + 42 = 84.
    std::string expected = std::string("\x03\x01\x00\x00", 4) + LittleEndian(300) +
                           LittleEndian(40) + Padded("SUB_DATE/TIME", 30) +
                           Padded("Submitted", 42);
    EXPECT_EQ(ToRecord(column), expected);

    CQueryColumn read(Bytes(expected));
    EXPECT_EQ(read.GetTypeCode(), CQueryColumn::TYPE_DATE);
    EXPECT_TRUE(read.IsShown());
    EXPECT_EQ(read.GetWidth(), 300u);
    EXPECT_EQ(read.GetTextLength(), 40u);
    EXPECT_STREQ(read.GetName(), "SUB_DATE/TIME");
    EXPECT_STREQ(read.GetCaption(), "Submitted");
    EXPECT_EQ(ToRecord(read), expected);
}

TEST(QueryColumn, CutsNameTo28AndCaptionTo38Characters)
{
    std::string name(35, 'N');
    std::string caption(45, 'C');
    // The limits are smaller than the slots of 30 and 42 bytes, so a stored name ends in at least
    // two zeros and a stored caption in at least four. The cut happens in the constructor, as the
    // getters show.
    CQueryColumn column(CQueryColumn::TYPE_TEXT, FALSE, 120, 30, name.c_str(), caption.c_str());
    EXPECT_EQ(std::string(column.GetName()), name.substr(0, 28));
    EXPECT_EQ(std::string(column.GetCaption()), caption.substr(0, 38));

    std::string record = ToRecord(column);
    EXPECT_EQ(record.substr(12, 30), Padded(name.substr(0, 28), 30));
    EXPECT_EQ(record.substr(42, 42), Padded(caption.substr(0, 38), 42));
    EXPECT_EQ(record[1], '\0');
}

TEST(QueryColumn, NullTextsAreEmpty)
{
    CQueryColumn column(CQueryColumn::TYPE_NUMBER, TRUE, 120, 30, nullptr, nullptr);
    EXPECT_STREQ(column.GetName(), "");
    EXPECT_STREQ(column.GetCaption(), "");
}

TEST(QueryColumn, DamagedRecordIsReadWithinItsSlots)
{
    // Name and caption without any zero byte; the record is exactly 84 bytes long, so a read
    // past it shows under the address sanitizer.
    std::string damaged = std::string("\x01\x07\x00\x00", 4) + LittleEndian(1) +
                          LittleEndian(2) + std::string(30, 'N') + std::string(42, 'C');
    std::vector<BYTE> exact(damaged.begin(), damaged.end());
    // Reading must stop at the slot's end when there is no zero. The name then has 30 characters,
    // two more than the constructor from separate values would keep.
    CQueryColumn column(exact.data());
    EXPECT_EQ(std::string(column.GetName()), std::string(30, 'N'));
    EXPECT_EQ(std::string(column.GetCaption()), std::string(42, 'C'));
    // The stored flag is 7: any nonzero byte would read as shown, and writing brings it back to 1.
    EXPECT_TRUE(column.IsShown());

    // Written back as the program stores a column: texts cut and terminated, flag 1.
    std::string record = ToRecord(column);
    EXPECT_EQ(record[1], '\x01');
    EXPECT_EQ(record.substr(12, 30), Padded(std::string(28, 'N'), 30));
    EXPECT_EQ(record.substr(42, 42), Padded(std::string(38, 'C'), 42));
}

TEST(QueryColumn, SettersForWidthAndShownFlag)
{
    CQueryColumn column(CQueryColumn::TYPE_LOGICAL, TRUE, 120, 30, "VIEWED", "Viewed");
    column.SetWidth(77);
    column.SetShown(FALSE);
    std::string record = ToRecord(column);
    // The setters are checked through the record, since that is where the new width has to arrive.
    EXPECT_EQ(record.substr(4, 4), LittleEndian(77));
    EXPECT_EQ(record[1], '\0');
}

}  // namespace
