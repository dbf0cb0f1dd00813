/*
 * Scans a DBF table and writes the matching records as tab-separated rows. RunFloorQuery has
 * ReadLayout turn the header into byte offsets once, then reads blocks of whole records, lets
 * Keeps judge each live one and passes the kept ones to PrintRecord. Fields are addressed in
 * place: a CField only marks a span of the record, and Trim narrows it to a pointer and a length.
 * COutput gathers the rows and writes them in large pieces, the last one from its destructor.
 */
#include "bench/QueryFloor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kOutputBytes = 1 << 20;

// Length 0 stands for a field the table lacks: an optional text column then prints empty, and a
// missing page count prints 0.
struct CField {
    size_t offset = 0;
    size_t length = 0;
};

struct CLayout {
    size_t headerLength = 0;
    size_t recordLength = 0;
    uint32_t count = 0;
    CField status, subject, submitted, destination, to, from, pages, acceptedDate, acceptedTime, user;
};

// Starts at the last byte, the most significant one, so the result does not depend on the
// machine's byte order: bytes 21 01 (hex) with width 2 give 0x0121, or 289.
uint32_t Little(const unsigned char* bytes, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

bool ReadLayout(int fd, CLayout& layout)
{
    unsigned char header[32];
    if (pread(fd, header, sizeof header, 0) != sizeof header)
        return false;
    layout.count = Little(header + 4, 4);
    layout.headerLength = Little(header + 8, 2);
    layout.recordLength = Little(header + 10, 2);
    // The fixed header takes 32 bytes, so 33 leaves at least one byte for the descriptors and
    // keeps the subtraction below from wrapping. A record needs its flag byte and at least one
    // byte of data.
    if (layout.headerLength < 33 || layout.recordLength < 2)
        return false;
    std::vector<unsigned char> descriptors(layout.headerLength - 32);
    if (pread(fd, descriptors.data(), descriptors.size(), 32) != static_cast<ssize_t>(descriptors.size()))
        return false;
    const struct {
        const char* name;
        CField* field;
    } wanted[] = {{"STATUS", &layout.status},       {"SUBJECT", &layout.subject},        {"SUB_DATE", &layout.submitted},
                  {"PRI_DEST", &layout.destination}, {"SEND_TO_1", &layout.to},           {"SENDER_1", &layout.from},
                  {"N_PAGES", &layout.pages},        {"ACC_DATE", &layout.acceptedDate},  {"ACC_TIME", &layout.acceptedTime},
                  {"USER_ID", &layout.user}};
    // Byte 0 of a record is its deletion flag, so fields start at 1. Descriptors give only
    // lengths, so offsets are summed up: after a first field of 6 bytes the next one starts at 7.
    size_t offset = 1;
    for (size_t at = 0; at + 32 <= descriptors.size() && descriptors[at] != 0x0D; at += 32) {
        char name[12] = {};
        // A name fills up to 11 bytes and may lack a terminator; the twelfth byte stays zero for
        // strcmp.
        memcpy(name, &descriptors[at], 11);
        const size_t length = descriptors[at + 16];
        for (const auto& entry : wanted) {
            if (strcmp(name, entry.name) == 0)
                *entry.field = {offset, length};
        }
        // Unwanted fields must be counted too, or the offsets after them would be wrong.
        offset += length;
    }
    // The sum check keeps field accesses inside the record. The date and time lengths must match
    // exactly because Keeps and PrintRecord read them at fixed positions without looking at the
    // length.
    return offset <= layout.recordLength && layout.status.length && layout.subject.length && layout.submitted.length == 8 &&
           layout.acceptedDate.length == 8 && layout.acceptedTime.length == 6;
}

// The field's bytes without the blanks (and NULs) around them.
void Trim(const unsigned char* record, CField field, const unsigned char*& begin, size_t& length)
{
    begin = record + field.offset;
    const unsigned char* end = begin + field.length;
    // The bytes are unsigned, so letters above 0x7F are kept. An all-blank field ends with begin
    // equal to end, which gives length 0.
    while (begin < end && *begin <= ' ')
        ++begin;
    while (end > begin && end[-1] <= ' ')
        --end;
    length = static_cast<size_t>(end - begin);
}

// Only the text is folded, by setting bit 0x20, so part must already be in lower case. An empty
// part matches at once; a part longer than the text never enters the loop.
bool ContainsFolded(const unsigned char* text, size_t length, const char* part)
{
    const size_t partLength = strlen(part);
    for (size_t at = 0; at + partLength <= length; ++at) {
        size_t i = 0;
        while (i < partLength && (text[at + i] | 0x20) == static_cast<unsigned char>(part[i]))
            ++i;
        if (i == partLength)
            return true;
    }
    return false;
}

// Collects rows for a descriptor that the caller owns; it is written to but not closed here.
class COutput {
public:
    explicit COutput(int fd) : m_fd(fd) { m_buffer.reserve(kOutputBytes + 4096); }
    ~COutput() { Flush(); }

    void Text(const unsigned char* text, size_t length) { m_buffer.insert(m_buffer.end(), text, text + length); }
    void Char(char c) { m_buffer.push_back(c); }
    void EndRow()
    {
        // Each field ends in a tab, so the row's last tab becomes the line break. At least one
        // character must have been added before this call.
        m_buffer.back() = '\n';
        if (m_buffer.size() >= kOutputBytes)
            Flush();
    }

private:
    void Flush()
    {
        size_t done = 0;
        // A write may take fewer bytes than offered, so the next one continues where it stopped.
        while (done < m_buffer.size()) {
            const ssize_t wrote = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<size_t>(wrote);
        }
        m_buffer.clear();
    }

    int m_fd;
    std::vector<char> m_buffer;
};

void PrintField(COutput& output, const unsigned char* record, CField field)
{
    const unsigned char* text;
    size_t length;
    Trim(record, field, text, length);
    output.Text(text, length);
    output.Char('\t');
}

void PrintRecord(COutput& output, const unsigned char* record, const CLayout& layout)
{
    PrintField(output, record, layout.subject);
    PrintField(output, record, layout.status);
    PrintField(output, record, layout.destination);
    PrintField(output, record, layout.to);
    PrintField(output, record, layout.from);
    // Bytes other than digits are skipped, so a padded "  12" gives 12 and a blank field gives 0.
    unsigned pages = 0;
    for (size_t i = 0; i < layout.pages.length; ++i) {
        const unsigned char c = record[layout.pages.offset + i];
        if (c >= '0' && c <= '9')
            pages = pages * 10 + (c - '0');
    }
    char number[16];
    const int digits = snprintf(number, sizeof number, "%u\t", pages);
    output.Text(reinterpret_cast<const unsigned char*>(number), static_cast<size_t>(digits));
    const unsigned char* date = record + layout.acceptedDate.offset;
    const unsigned char* time = record + layout.acceptedTime.offset;
    // Reorders YYYYMMDD and HHMMSS: 20240315 and 142530 become "15.03.2024 14:25:30".
    const unsigned char stamp[] = {date[6], date[7], '.', date[4], date[5], '.', date[0], date[1], date[2], date[3], ' ',
                                   time[0], time[1], ':', time[2], time[3], ':', time[4], time[5], '\t'};
    output.Text(stamp, sizeof stamp);
    PrintField(output, record, layout.user);
    output.EndRow();
}

bool Keeps(const unsigned char* record, const CLayout& layout, FloorQuery kind, const char* subjectPart, CFloorRange range)
{
    switch (kind) {
    case FloorQuery::KeepAll:
        return true;
    case FloorQuery::DateRange:
    case FloorQuery::MonthRange: {
        const char* date = reinterpret_cast<const char*>(record + layout.submitted.offset);
        // Year, month and day stand in that order with fixed widths, so byte order is date order
        // and no parsing is needed. Both ends of the range are included, and each must have 8
        // readable characters.
        return memcmp(date, range.first, 8) >= 0 && memcmp(date, range.last, 8) <= 0;
    }
    case FloorQuery::Selective: {
        const unsigned char* status;
        size_t length;
        Trim(record, layout.status, status, length);
        // A blank status reads as "0"; the codes are digits, so "> 0" is any other first digit or
        // a longer text.
        if (length == 0 || (length == 1 && status[0] <= '0'))
            return false;
        const unsigned char* subject;
        Trim(record, layout.subject, subject, length);
        return ContainsFolded(subject, length, subjectPart);
    }
    }
    return false;
}

}  // namespace

long RunFloorQuery(const std::string& table, FloorQuery kind, const char* subjectPart, CFloorRange range, int output)
{
    const int fd = open(table.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    CLayout layout;
    if (!ReadLayout(fd, layout)) {
        close(fd);
        return -1;
    }
    // Rounded down so that no record straddles two blocks: 300-byte records give 3495 a block. The
    // record length comes from two bytes, so at least 16 always fit.
    const size_t perBlock = kBlockBytes / layout.recordLength;
    std::vector<unsigned char> block(perBlock * layout.recordLength);
    COutput out(output);
    long kept = 0;
    for (uint32_t first = 0; first < layout.count; first += static_cast<uint32_t>(perBlock)) {
        const size_t records = std::min<size_t>(perBlock, layout.count - first);
        const ssize_t got = pread(fd, block.data(), records * layout.recordLength,
                                  static_cast<off_t>(layout.headerLength + size_t(first) * layout.recordLength));
        if (got <= 0)
            break;
        // The file may end before the count in the header is reached. Only complete records are
        // tested, and a short block ends the scan.
        const size_t whole = static_cast<size_t>(got) / layout.recordLength;
        for (size_t i = 0; i < whole; ++i) {
            const unsigned char* record = block.data() + i * layout.recordLength;
            // A blank flag byte marks a live record; the flag is checked first so that deleted
            // records skip the field tests.
            if (record[0] != ' ' || !Keeps(record, layout, kind, subjectPart, range))
                continue;
            PrintRecord(out, record, layout);
            ++kept;
        }
        if (whole < records)
            break;
    }
    close(fd);
    return kept;
}
