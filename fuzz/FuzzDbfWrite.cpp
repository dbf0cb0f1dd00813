// Fuzzes the writing side of the dBase table engine on damaged tables: a script of positioning,
// setters, Append, Update, Delete (with the cut of a trailing run of deleted records), Blank and
// nested locks runs on a table opened for reading and writing. Every step is checked against a
// small reference model kept here, which reads the header and the descriptors itself and works
// on a copy of the file's bytes: after each step the file, the record buffer, the current record
// and the step's result must be what the model says. A flag of the input grows the records past
// the scan's read-ahead block, so that block boundaries are crossed.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScratch.h"
#include "platform/FileHandle.h"
#include "platform/Locale.h"
#include "storage/DbfTable.h"

namespace {

constexpr size_t kScriptLength = 16;
constexpr size_t kHeaderSize = 32;
// Grown tables hold at least this many bytes of records, more than one read-ahead block.
constexpr size_t kGrownRecords = 1280 * 1024;
constexpr size_t kGrownLimit = 3 * 1024 * 1024;
constexpr int kTimeLength = 6;

const char* const kTexts[] = {"", "A", "Invoice 12", "  padded  ", "\x01tab\tend",
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij", "*", "0"};

uint32_t Word16(const uint8_t* bytes)
{
    return bytes[0] | uint32_t(bytes[1]) << 8;
}

uint32_t Word32(const uint8_t* bytes)
{
    return Word16(bytes) | Word16(bytes + 2) << 16;
}

void Put32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

struct CModelField {
    std::string name;
    char type;
    int length;
    int offset;
};

// The table as this target reads it from the bytes, and what each engine operation must do to
// them.
class CTableModel {
public:
    // FALSE when the engine must refuse to open these bytes.
    bool Load(const std::vector<uint8_t>& file)
    {
        m_file = file;
        if (file.size() < kHeaderSize)
            return false;
        const uint8_t version = file[0], year = file[1];
        m_headerLength = Word16(&file[8]);
        m_recordLength = Word16(&file[10]);
        if (version != 3 || (year >= 11 && year <= 94) || m_headerLength < 32 || m_headerLength > 3000 ||
            m_recordLength < 2 || m_recordLength > 20000 || file.size() < m_headerLength)
            return false;
        if (!BuildFields())
            return false;
        m_count = CountInFile();
        m_buffer.assign(std::max(m_recordLength, m_headerLength), 0);
        std::copy(file.begin() + kHeaderSize, file.begin() + m_headerLength, m_buffer.begin());
        m_repair = m_headerLength % 8 == 1 && file[m_headerLength - 1] != 0x0D;
        m_current = -1;
        return true;
    }

    const std::vector<uint8_t>& File() const { return m_file; }
    const std::vector<uint8_t>& Buffer() const { return m_buffer; }
    long Current() const { return m_current; }
    uint32_t Count() const { return m_count; }
    uint32_t RecordLength() const { return m_recordLength; }
    const std::vector<CModelField>& Fields() const { return m_fields; }

    bool GoTo(long record)
    {
        m_buffer[0] = '*';
        if (record < 0 || uint64_t(record) >= m_count)
            return false;
        std::copy_n(m_file.begin() + long(Offset(uint32_t(record))), m_recordLength, m_buffer.begin());
        m_current = record;
        return true;
    }

    bool First()
    {
        m_count = CountInFile();
        m_current = -1;
        return Next();
    }

    bool Next()
    {
        while (GoTo(m_current + 1)) {
            if (m_buffer[0] == ' ')
                return true;
        }
        return false;
    }

    void Blank() { std::fill(m_buffer.begin(), m_buffer.end(), ' '); }

    void SetText(const CModelField& field, const char* text)
    {
        std::fill_n(m_buffer.begin() + field.offset, field.length, ' ');
        std::copy_n(text, std::min<size_t>(strlen(text), size_t(field.length)), m_buffer.begin() + field.offset);
    }

    void SetLogical(const CModelField& field, bool value)
    {
        std::fill_n(m_buffer.begin() + field.offset, field.length, ' ');
        if (field.length > 0)
            m_buffer[size_t(field.offset)] = value ? 'T' : 'F';
    }

    bool SetDate(const CModelField& field, const SYSTEMTIME& time)
    {
        if (field.type != 'D' && field.type != 'T')
            return false;
        // The digits as text, written over the field's bytes as far as the field reaches.
        char digits[16];
        if (field.length == 8)
            snprintf(digits, sizeof digits, "%04u%02u%02u", time.wYear % 10000u, time.wMonth % 100u,
                     time.wDay % 100u);
        else
            snprintf(digits, sizeof digits, "%02u%02u%02u", time.wYear % 100u, time.wMonth % 100u,
                     time.wDay % 100u);
        const int width = field.length == 8 ? 8 : 6;
        for (int i = 0; i < std::min(width, field.length); ++i)
            m_buffer[size_t(field.offset + i)] = uint8_t(digits[i]);
        if (field.type == 'T') {
            snprintf(digits, sizeof digits, "%02u%02u%02u", time.wHour % 100u, time.wMinute % 100u,
                     time.wSecond % 100u);
            std::copy_n(digits, kTimeLength, m_buffer.begin() + field.offset + field.length);
        }
        return true;
    }

    bool Append()
    {
        m_count = CountInFile();
        uint32_t target = 0;
        while (target < m_count && m_file[Offset(target)] == ' ')
            ++target;
        PutRecord(target, m_buffer.data());
        if (target == m_count)
            WriteHeader(m_count + 1);
        m_current = long(target);
        return true;
    }

    bool Update()
    {
        if (m_current < 0 || uint64_t(m_current) >= m_count)
            return false;
        m_buffer[0] = ' ';
        PutRecord(uint32_t(m_current), m_buffer.data());
        return true;
    }

    bool Delete()
    {
        if (m_current < 0 || m_count == 0)
            return false;
        m_count = CountInFile();
        if (uint64_t(m_current) >= m_count)
            return false;
        if (uint32_t(m_current) != m_count - 1) {
            m_buffer[0] = '*';
            PutRecord(uint32_t(m_current), m_buffer.data());
        } else {
            uint32_t count = uint32_t(m_current);
            while (count > 0 && m_file[Offset(count - 1)] != ' ')
                --count;
            WriteHeader(count);
            m_file.resize(Offset(count));
        }
        Blank();
        return true;
    }

private:
    uint64_t Offset(uint32_t record) const { return m_headerLength + uint64_t(record) * m_recordLength; }

    uint32_t CountInFile() const
    {
        const uint64_t complete =
            m_file.size() > m_headerLength ? (m_file.size() - m_headerLength) / m_recordLength : 0;
        return uint32_t(std::min<uint64_t>(Word32(&m_file[4]), complete));
    }

    void PutRecord(uint32_t record, const uint8_t* bytes)
    {
        const uint64_t offset = Offset(record);
        if (m_file.size() < offset + m_recordLength)
            m_file.resize(offset + m_recordLength);
        std::copy_n(bytes, m_recordLength, m_file.begin() + long(offset));
    }

    void WriteHeader(uint32_t count)
    {
        if (m_repair) {
            m_file[m_headerLength - 1] = 0x0D;
            m_repair = false;
        }
        const time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        m_file[1] = uint8_t(local.tm_year);
        m_file[2] = uint8_t(local.tm_mon + 1);
        m_file[3] = uint8_t(local.tm_mday);
        Put32(&m_file[4], count);
        std::fill_n(m_file.begin() + 12, 20, 0);
        m_count = count;
    }

    // The descriptors after the merge of a ...DATE field with the ...TIME text field of 6
    // characters that follows it; false when a field reaches past the record.
    bool BuildFields()
    {
        m_fields.clear();
        const size_t descriptors = (m_headerLength - kHeaderSize) / 32;
        int offset = 1;
        for (size_t d = 0; d < descriptors; ++d) {
            const uint8_t* descriptor = &m_file[kHeaderSize + 32 * d];
            CModelField field{Name(descriptor), char(descriptor[11]), descriptor[16], offset};
            offset += field.length;
            int end = field.type == 'T' ? offset + kTimeLength : offset;
            if (d + 1 < descriptors && IsTimeOf(field.name, descriptor + 32)) {
                field.name.replace(field.name.size() - 4, 4, "DATE/TIME");
                field.type = 'T';
                offset += kTimeLength;
                end = offset;
                ++d;
            }
            if (end > int(m_recordLength))
                return false;
            m_fields.push_back(field);
        }
        return true;
    }

    static std::string Name(const uint8_t* descriptor)
    {
        std::string name(reinterpret_cast<const char*>(descriptor), strnlen(reinterpret_cast<const char*>(descriptor), 11));
        while (!name.empty() && uint8_t(name.back()) <= 0x20)
            name.pop_back();
        return name;
    }

    static bool IsTimeOf(const std::string& date, const uint8_t* next)
    {
        if (date.size() <= 4 || strcasecmp(date.c_str() + date.size() - 4, "DATE") != 0)
            return false;
        if (next[11] != 'C' || next[16] != kTimeLength || next[17] != 0)
            return false;
        const std::string time = Name(next);
        return time.size() == date.size() && strncasecmp(time.c_str(), date.c_str(), date.size() - 4) == 0 &&
               strcasecmp(time.c_str() + time.size() - 4, "TIME") == 0;
    }

    std::vector<uint8_t> m_file;
    std::vector<uint8_t> m_buffer;
    std::vector<CModelField> m_fields;
    uint32_t m_headerLength = 0;
    uint32_t m_recordLength = 0;
    uint32_t m_count = 0;
    long m_current = -1;
    bool m_repair = false;
};

// The input's table, its records repeated past the read-ahead block when the flag asks for it;
// the stored count grows with them, and the bytes after the last whole record stay at the end.
std::vector<uint8_t> TableBytes(const uint8_t* data, size_t size, bool grow)
{
    std::vector<uint8_t> file(data, data + size);
    if (!grow || size < kHeaderSize)
        return file;
    const uint32_t headerLength = Word16(&file[8]), recordLength = Word16(&file[10]);
    if (recordLength == 0 || headerLength >= size)
        return file;
    const size_t records = (size - headerLength) / recordLength;
    if (records == 0)
        return file;
    const size_t area = records * recordLength;
    const size_t copies = std::min((kGrownRecords + area - 1) / area, kGrownLimit / area);
    if (copies < 2)
        return file;
    std::vector<uint8_t> grown(file.begin(), file.begin() + headerLength);
    for (size_t i = 0; i < copies; ++i)
        grown.insert(grown.end(), file.begin() + headerLength, file.begin() + long(headerLength + area));
    grown.insert(grown.end(), file.begin() + long(headerLength + area), file.end());
    Put32(&grown[4], uint32_t(std::min<uint64_t>(uint64_t(Word32(&file[4])) * copies, UINT32_MAX)));
    return grown;
}

std::vector<uint8_t> ReadWhole(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr && fseek(file, 0, SEEK_END) == 0);
    std::vector<uint8_t> bytes(size_t(ftell(file)));
    rewind(file);
    FUZZ_CHECK(fread(bytes.data(), 1, bytes.size(), file) == bytes.size());
    fclose(file);
    return bytes;
}

// Another handle on the file: it may lock the whole file exactly when the table holds no lock.
bool OtherHandleMayLock(const std::string& path)
{
    Platform::CFileHandle other;
    FUZZ_CHECK(other.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE,
                          Platform::Disposition::OpenExisting));
    const bool locked = other.Lock(0, 0xFFFFFFFFu);
    if (locked)
        other.Unlock(0, 0xFFFFFFFFu);
    return locked;
}

// The engine and the model agree on the record buffer and the current record, and after a step
// that may write (the file is read whole: a grown table is large) on the file.
void CheckAgree(const CQueueTable& table, const CTableModel& model, const std::string& path, bool mayWrite)
{
    FUZZ_CHECK(table.GetCurrentRecord() == model.Current());
    FUZZ_CHECK(memcmp(table.GetRecordBuffer(), model.Buffer().data(), model.RecordLength()) == 0);
    if (mayWrite)
        FUZZ_CHECK(ReadWhole(path) == model.File());
}

// Texts and numbers of every field as this target reads them from the model's buffer.
void CheckGetters(const CQueueTable& table, const CTableModel& model)
{
    const std::vector<CModelField>& fields = model.Fields();
    FUZZ_CHECK(size_t(table.GetFieldCount()) == fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const CModelField& field = fields[i];
        FUZZ_CHECK(table.GetFieldType(int(i)) == field.type && table.GetFieldName(int(i)) == field.name);
        if (field.type == 'D' || field.type == 'T')
            continue;
        const uint8_t* bytes = model.Buffer().data() + field.offset;
        const uint8_t* end = bytes + field.length;
        while (bytes < end && *bytes <= 0x20)
            ++bytes;
        std::string text(reinterpret_cast<const char*>(bytes), size_t(end - bytes));
        text.resize(strnlen(text.c_str(), text.size()));
        while (!text.empty() && uint8_t(text.back()) <= 0x20)
            text.pop_back();
        // A field holds at most 255 bytes, so 255 characters take any text whole.
        char got[256];
        FUZZ_CHECK(table.GetText(int(i), got, 255));
        FUZZ_CHECK(text == got);
        // Numbers of up to nine digits cannot overflow, whatever the engine does with longer ones.
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits <= 9)
            FUZZ_CHECK(table.GetInteger(int(i)) == (digits ? std::stoul(text.substr(0, digits)) : 0));
    }
}

SYSTEMTIME DateOf(uint8_t argument)
{
    SYSTEMTIME time = {};
    const WORD years[] = {1998, 2005, 1899, 2099, 0, 10000, 70, 2038};
    time.wYear = years[argument & 7];
    time.wMonth = WORD((argument >> 3) % 14);
    time.wDay = WORD(1 + argument % 32);
    time.wHour = WORD(argument % 24);
    time.wMinute = WORD(argument % 61);
    time.wSecond = WORD(99 - argument % 3);
    return time;
}

// One step of the script: the operation in the low three bits, its argument above them.
void RunStep(CQueueTable& table, CTableModel& model, const std::string& path, uint8_t step, int& locks)
{
    const int operation = step & 7;
    const uint8_t argument = step >> 3;
    const int fields = table.GetFieldCount();
    const CModelField* field = fields ? &model.Fields()[argument % fields] : nullptr;
    switch (operation) {
    case 0: {
        const long count = long(model.Count());
        const long records[] = {0, count - 1, count, model.Current() + 1, long(argument) * 977, -1};
        const long record = records[argument % 6];
        FUZZ_CHECK(table.GoTo(record) == model.GoTo(record));
        break;
    }
    case 1: {
        // The largest argument scans the whole table, across every read-ahead block.
        const long steps = argument == 31 ? LONG_MAX : argument;
        bool found = model.First();
        FUZZ_CHECK(table.First() == found);
        for (long i = 0; found && i < steps; ++i) {
            found = model.Next();
            FUZZ_CHECK(table.Next() == found);
            FUZZ_CHECK(table.GetCurrentRecord() == model.Current());
            FUZZ_CHECK(memcmp(table.GetRecordBuffer(), model.Buffer().data(), model.RecordLength()) == 0);
        }
        break;
    }
    case 2:
        FUZZ_CHECK(table.Blank());
        model.Blank();
        break;
    case 3:
        if (field) {
            const char* text = kTexts[argument % (sizeof kTexts / sizeof kTexts[0])];
            FUZZ_CHECK(table.SetText(argument % fields, text));
            model.SetText(*field, text);
        }
        break;
    case 4:
        if (field) {
            FUZZ_CHECK(table.SetLogical(argument % fields, argument & 1));
            model.SetLogical(*field, argument & 1);
        }
        break;
    case 5:
        if (field)
            FUZZ_CHECK(table.SetDate(argument % fields, DateOf(argument)) == model.SetDate(*field, DateOf(argument)));
        break;
    case 6:
        switch (argument % 3) {
        case 0:
            FUZZ_CHECK(table.Append() == model.Append());
            break;
        case 1:
            FUZZ_CHECK(table.Update() == model.Update());
            break;
        default:
            FUZZ_CHECK(table.Delete() == model.Delete());
            break;
        }
        break;
    default:
        if (argument & 1) {
            FUZZ_CHECK(table.Lock());
            ++locks;
        } else {
            FUZZ_CHECK(table.Unlock() == (locks > 0));
            locks = std::max(locks - 1, 0);
        }
        if ((argument & 2) != 0)
            FUZZ_CHECK(OtherHandleMayLock(path) == (locks == 0));
        break;
    }
    CheckAgree(table, model, path, operation == 6);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform::CLocale locale;
    locale.shortDatePattern = "dd.MM.yyyy";
    locale.timePattern = "HH:mm:ss";
    Platform::CLocale::SetCurrent(locale);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A flag byte, the script, and a table of at least its 32-byte header (a shorter file is
    // read again on the retry schedule, as one that is still being written).
    if (size < 1 + kScriptLength + kHeaderSize)
        return -1;
    const bool grow = (data[0] & 1) != 0;
    const uint8_t* script = data + 1;
    const std::vector<uint8_t> bytes =
        TableBytes(data + 1 + kScriptLength, size - 1 - kScriptLength, grow);
    const std::string path = CFuzzScratch::Get().Write("table.dbf", bytes.data(), bytes.size());

    CTableModel model;
    const bool valid = model.Load(bytes);
    CQueueTable table(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, Platform::SHARE_READ_WRITE);
    FUZZ_CHECK(table.Open() == valid);
    if (!valid) {
        FUZZ_CHECK(ReadWhole(path) == bytes);
        return 0;
    }
    CheckAgree(table, model, path, true);
    int locks = 0;
    for (size_t i = 0; i < kScriptLength; ++i) {
        RunStep(table, model, path, script[i], locks);
        CheckGetters(table, model);
    }
    while (locks-- > 0)
        table.Unlock();
    // Nothing else wrote: the reads left the file as the last write did.
    FUZZ_CHECK(ReadWhole(path) == model.File());
    return 0;
}
