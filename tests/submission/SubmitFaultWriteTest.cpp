// Writes of the pending queue that fail for good (a full disk, an I/O error) while a request is
// reserved or written, through each writer: the writer reports the failure, its locks are
// released, the header agrees with the records, the requests already queued stay, and the next
// request is written whole. Each failing transfer runs through the whole retry schedule.
#include <atomic>
#include <string>

#include "browser/SendRecord.h"
#include "submission/ResubmitForm.h"
#include "tests/submission/SubmissionFixture.h"

namespace {

constexpr DWORD kHeaderSize = 32;

// The write of pending.dbf that fails, after a number of matching writes were let through.
std::string g_faultPath;
std::atomic<uint64_t> g_faultOffset{0};
std::atomic<DWORD> g_faultCount{0};
std::atomic<DWORD> g_faultError{0};
std::atomic<int> g_faultPasses{0};

DWORD FailPendingWrite(const std::string& path, uint64_t offset, DWORD count)
{
    if (Slashed(path) != Slashed(g_faultPath) || offset != g_faultOffset || count != g_faultCount)
        return ERROR_SUCCESS;
    return g_faultPasses-- > 0 ? ERROR_SUCCESS : g_faultError.load();
}

enum class Writer { NewRecordObject, Submit, SubmitFromForm };
// The reservation's Append writes the record (flag not blank) and the header with the new
// count; WriteRecord then writes the filled record over it.
enum class Fault { ReservationRecord, ReservationHeader, RequestRecord };

struct CPendingFaultCase {
    Writer writer;
    Fault fault;
};

std::string CaseName(const testing::TestParamInfo<CPendingFaultCase>& info)
{
    static const char* const kWriters[] = {"NewRecordObject", "Submit", "SubmitFromForm"};
    static const char* const kFaults[] = {"ReservationRecordWrite", "ReservationHeaderWrite",
                                          "RequestRecordWrite"};
    return std::string(kWriters[int(info.param.writer)]) + "_" + kFaults[int(info.param.fault)];
}

// Every writer with every failing write.
std::vector<CPendingFaultCase> AllCases()
{
    std::vector<CPendingFaultCase> cases;
    for (Writer writer : {Writer::NewRecordObject, Writer::Submit, Writer::SubmitFromForm}) {
        for (Fault fault : {Fault::ReservationRecord, Fault::ReservationHeader, Fault::RequestRecord})
            cases.push_back({writer, fault});
    }
    return cases;
}

void PrintTo(const CPendingFaultCase& c, std::ostream* os)
{
    *os << int(c.writer) << "/" << int(c.fault);
}

const CTestRecord kFax = {{"IDENT", "Acme"},  {"PRI_DEST", "5551234"}, {"USER_ID", "alice"},
                          {"SUBJECT", "Offer"}, {"PRIORITY", "R"},      {"SEND_TYPE", "FAX"},
                          {"COVER_FILE", "STANDARD"}};

DWORD Word(const std::string& bytes, size_t at)
{
    return BYTE(bytes.at(at)) | DWORD(BYTE(bytes.at(at + 1))) << 8;
}

DWORD StoredCountOf(const std::string& bytes)
{
    return Word(bytes, 4) | Word(bytes, 6) << 16;
}

// A handle of its own takes the whole-file lock at the first attempt.
bool LockableAtOnce(const std::string& path)
{
    Platform::CFileHandle probe;
    return probe.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                      Platform::SHARE_READ | Platform::SHARE_WRITE,
                      Platform::Disposition::OpenExisting) &&
           probe.Lock(0, 0xFFFFFFFFu);
}

}  // namespace

class SubmitFaultWriteTest : public SubmissionTest,
                             public testing::WithParamInterface<CPendingFaultCase> {
protected:
    void SetUp() override
    {
        MakePending({}, {{{"IDENT", "PxQueue"}, {"PRI_DEST", "R0"}, {"SUBJECT", "old"}},
                         {{"IDENT", "PxQueue"}, {"PRI_DEST", "R1"}, {"SUBJECT", "old"}}});
        ASSERT_TRUE(WriteSendTable(sendLog, {kFax}));
        const std::string bytes = ReadWholeFile(pending);
        m_headerLength = Word(bytes, 8);
        m_recordLength = Word(bytes, 10);
    }
    void TearDown() override { Platform::SetWriteFaultHook(nullptr); }

    void ArmFault(Fault fault)
    {
        g_faultPath = pending;
        const uint64_t slot = m_headerLength + 2ULL * m_recordLength;  // after R0 and R1
        g_faultOffset = fault == Fault::ReservationHeader ? 0 : slot;
        g_faultCount = fault == Fault::ReservationHeader ? kHeaderSize : m_recordLength;
        g_faultError = fault == Fault::ReservationHeader ? ERROR_IO_DEVICE : ERROR_DISK_FULL;
        g_faultPasses = fault == Fault::RequestRecord ? 1 : 0;
        Platform::SetWriteFaultHook(FailPendingWrite);
    }

    // One request PRI_DEST number through the writer; for the new-record object, error gets
    // the last-error value of its WriteRecord.
    BOOL Write(Writer writer, const std::string& number, DWORD* error = nullptr)
    {
        switch (writer) {
        case Writer::NewRecordObject: {
            CSendRecord request(pending.c_str());
            request.SetFieldText("PRI_DEST", number.c_str(), FALSE);
            request.SetFieldText("SUBJECT", "new", FALSE);
            request.SetSubmissionTime();
            const BOOL written = request.WriteRecord();
            if (error)
                *error = Platform::GetLastError();
            return written;
        }
        case Writer::Submit: {
            CSendRecord source(nullptr, sendLog.c_str(), 0);
            source.SetFieldText("PRI_DEST", number.c_str(), FALSE);
            if (!source.Lock())
                return FALSE;
            const BOOL submitted = prompt.Show(source.Submit(prompt));
            source.Unlock();
            return submitted;
        }
        case Writer::SubmitFromForm: {
            CSendRecord source(nullptr, sendLog.c_str(), 0);
            CResubmitForm form;
            form.outgoing = &source;
            form.number = number;
            form.coverPage = "STANDARD";
            form.subject = "new";
            const BOOL submitted = prompt.Show(form.SubmitFromForm(prompt));
            // A failure unlocks the source again while its object still lives; on success the
            // dialog keeps its lock until it releases the object.
            EXPECT_EQ(LockableAtOnce(sendLog), !submitted);
            return submitted;
        }
        }
        return FALSE;
    }

    std::vector<std::string> LiveNumbers() const
    {
        std::vector<std::string> numbers;
        for (const CTestRecord& record : LiveRecords(pending))
            numbers.push_back(record.at("PRI_DEST"));
        return numbers;
    }

    // The header agrees with the records: the stored count fits the file and every counted
    // record reads.
    void ExpectConsistent(DWORD storedCount, DWORD fileRecords)
    {
        const std::string bytes = ReadWholeFile(pending);
        ASSERT_GE(bytes.size(), m_headerLength);
        EXPECT_EQ(StoredCountOf(bytes), storedCount);
        EXPECT_EQ(bytes.size(), m_headerLength + size_t(fileRecords) * m_recordLength);
        CQueueTable reader(pending.c_str(), Platform::ACCESS_READ,
                           Platform::SHARE_READ | Platform::SHARE_WRITE);
        ASSERT_TRUE(reader.Open());
        EXPECT_EQ(reader.GetRecordCount(), storedCount);
        for (DWORD record = 0; record < storedCount; ++record)
            EXPECT_TRUE(reader.GoTo(long(record))) << "record " << record;
    }

    DWORD m_headerLength = 0;
    DWORD m_recordLength = 0;
};

TEST_P(SubmitFaultWriteTest, FailedWriteLosesNoRequest)
{
    const CPendingFaultCase& c = GetParam();
    const std::string before = ReadWholeFile(pending);
    const size_t slot = m_headerLength + 2 * size_t(m_recordLength);

    ArmFault(c.fault);
    DWORD error = 0;
    EXPECT_FALSE(Write(c.writer, "FAILED", &error));
    Platform::SetWriteFaultHook(nullptr);

    const bool reserved = c.fault == Fault::RequestRecord;
    if (c.writer == Writer::NewRecordObject && reserved) {
        EXPECT_EQ(error, ERROR_DISK_FULL);
    }
    std::vector<std::string> messages;
    if (c.writer != Writer::NewRecordObject && reserved)
        messages = {"Unable to create Send Record"};
    if (c.writer == Writer::SubmitFromForm && !reserved)
        messages = {"Unable to perform a Resubmit. Please try again."};
    EXPECT_EQ(prompt.messages, messages);
    EXPECT_TRUE(LockableAtOnce(pending));
    EXPECT_TRUE(LockableAtOnce(sendLog));

    // A failed reservation counts nothing (its record bytes may stand beyond the count); a
    // reservation that was never filled stays counted and deleted.
    const std::string bytes = ReadWholeFile(pending);
    ExpectConsistent(reserved ? 3 : 2, c.fault == Fault::ReservationRecord ? 2 : 3);
    if (c.fault == Fault::ReservationRecord) {
        EXPECT_EQ(bytes, before);
    } else {
        EXPECT_EQ(bytes.substr(kHeaderSize, slot - kHeaderSize),
                  before.substr(kHeaderSize, slot - kHeaderSize));
    }
    if (reserved) {
        ASSERT_GT(bytes.size(), slot);
        EXPECT_NE(bytes[slot], ' ');
        EXPECT_EQ(bytes.find("FAILED"), std::string::npos);
    }
    EXPECT_EQ(LiveNumbers(), (std::vector<std::string>{"R0", "R1"}));

    // The next request takes the free record after R0 and R1, whatever the failure left there.
    prompt.messages.clear();
    EXPECT_TRUE(Write(c.writer, "NEXT"));
    EXPECT_TRUE(prompt.messages.empty());
    ExpectConsistent(3, 3);
    EXPECT_EQ(LiveNumbers(), (std::vector<std::string>{"R0", "R1", "NEXT"}));
    EXPECT_EQ(LiveRecords(sendLog).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmitFaultWriteTest, testing::ValuesIn(AllCases()), CaseName);
