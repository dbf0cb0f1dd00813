#include "tools/FaxSimulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Clock.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "storage/ErrorText.h"
#include "storage/MessageEscape.h"
#include "storage/Path.h"
#include "storage/TextList.h"
#include "tools/CallResult.h"
#include "tools/DemoContacts.h"
#include "tools/DemoTime.h"
#include "tools/QueueLayout.h"
#include "tools/RecordFiller.h"
#include "tools/StatusCodes.h"
#include "tools/TiffPage.h"

namespace {

// All three tables are opened for writing but shared for reading and writing, so other programs
// can work on the same share during a run.
constexpr DWORD kReadWrite = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
constexpr const char* kPendingName = "pending.dbf";
constexpr const char* kSendLogName = "sendlog.dbf";
constexpr const char* kReceiveLogName = "recvlog.dbf";
constexpr const char* kImages = "Images";
constexpr const char* kReceived = "Received";
constexpr DWORD kIdleWait = 100;  // between looks at a queue with nothing due
// Percent, drawn anew for each try, not once per request.
constexpr int kSuccessChance = 80;
constexpr size_t kPathArea = 255;
// Page counts are written into N_PAGES fields; at most this many digits are taken from their
// width, which keeps the count an int.
constexpr int kMostPageDigits = 9;

std::string TablePath(const std::string& share, const char* name)
{
    return share + "/" + name;
}

// The share as a full path, so that the files named in the logs do not depend on where the
// simulator was started; as given when it cannot be resolved (Open then says why).
std::string FullShare(const std::string& share)
{
    std::string resolved;
    return Platform::GetResolvedPath(share.c_str(), resolved) ? resolved : share;
}

// A file's name as the logs keep it: the network form where the file lies on a network share,
// which the workstations reach it by, else its full path.
std::string StoredPath(const std::string& path)
{
    char unc[kPathArea];
    return CPath(path.c_str()).GetUncPath(unc, sizeof unc) ? std::string(unc) : path;
}

// Whole seconds only, because the tables keep a time in six characters; a leftover fraction would
// never match a time read back from a record.
SYSTEMTIME Now()
{
    SYSTEMTIME now{};
    Platform::GetLocalTime(now);
    now.wMilliseconds = 0;
    return now;
}

// A failure the simulator dials: anything but the operator's cancel and a resubmission.
int DrawFailure(CDemoRandom& random)
{
    // Drawing again leaves the other codes' chances relative to each other unchanged. The loop
    // ends only if SendFailures holds at least one code besides the two refused here.
    for (;;) {
        const int code = random.Pick(CStatusCodes::SendFailures());
        if (code != CStatusCodes::kCancelledByOperator && code != CStatusCodes::kResubmitted)
            return code;
    }
}

}  // namespace

CFaxSimulator::CFaxSimulator(const std::string& share, const CSettings& settings)
    : m_share(FullShare(share)),
      m_settings(settings),
      m_random(settings.seed),
      m_pending(TablePath(m_share, kPendingName).c_str(), kReadWrite, Platform::SHARE_READ_WRITE),
      m_sendLog(TablePath(m_share, kSendLogName).c_str(), kReadWrite, Platform::SHARE_READ_WRITE),
      m_receiveLog(TablePath(m_share, kReceiveLogName).c_str(), kReadWrite, Platform::SHARE_READ_WRITE)
{
}

BOOL CFaxSimulator::OpenTable(CCountedTable& table, const char* name, const CQueueLayout* layout,
                              std::string& error)
{
    const std::string path = TablePath(m_share, name);
    // With a null layout a missing file is not made, so it ends as the "cannot open" error below
    // rather than as a new, empty table.
    if (layout && Platform::GetFileAttributes(path.c_str()) == Platform::INVALID_FILE_ATTRIBUTES) {
        if (!layout->CreateTable(path.c_str())) {
            error = "cannot make " + EscapeForMessage(path) + ": " + CErrorText(Platform::GetLastError()).GetText();
            return FALSE;
        }
    }
    if (!table.CountedOpen()) {
        error = "cannot open " + EscapeForMessage(path) + ": " + CErrorText(Platform::GetLastError()).GetText();
        return FALSE;
    }
    return TRUE;
}

BOOL CFaxSimulator::Open(std::string& error)
{
    const CQueueLayout send(CQueueLayout::Kind::Send);
    const CQueueLayout receive(CQueueLayout::Kind::Receive);
    // The queue comes first and && stops at the first failure, so no log is made for a share
    // without a usable queue, and error describes the table that failed.
    return OpenTable(m_pending, kPendingName, nullptr, error) &&
           OpenTable(m_sendLog, kSendLogName, &send, error) &&
           OpenTable(m_receiveLog, kReceiveLogName, &receive, error);
}

const CFaxSimulator::CCounts& CFaxSimulator::GetCounts()
{
    // Assigned, not added, because the tables keep running totals; calling this twice does not
    // count a wait twice. The reference returned shows later changes too.
    m_counts.waits = m_pending.GetWaits() + m_sendLog.GetWaits() + m_receiveLog.GetWaits();
    m_counts.failures =
        m_pending.GetFailures() + m_sendLog.GetFailures() + m_receiveLog.GetFailures();
    return m_counts;
}

// Never past the end of the run: a long pace is cut short by --seconds.
void CFaxSimulator::Pause(DWORD milliseconds)
{
    // Unsigned subtraction stays right when the tick counter wraps round to zero. With a limit of
    // 60000 and 59900 elapsed, a pace of 200 sleeps for only 100.
    const DWORD elapsed = Platform::GetTickCount() - m_start;
    const DWORD left = elapsed < m_limit ? m_limit - elapsed : 0;
    if (std::min(milliseconds, left) > 0)
        Platform::Sleep(std::min(milliseconds, left));
}

void CFaxSimulator::Run()
{
    m_start = Platform::GetTickCount();
    m_limit = DWORD(std::clamp(m_settings.seconds, 0L, long(UINT32_MAX / 1000))) * 1000;
    long operations = 0;
    while (operations < m_settings.operations && Platform::GetTickCount() - m_start < m_limit) {
        if (!RemoveOutstanding()) {
            Pause(std::max(m_settings.pace, kIdleWait));
            continue;
        }
        if (m_random.Chance(m_settings.receiveChance)) {
            if (ReceiveFax())
                ++operations;
            continue;
        }
        long record = -1;
        std::vector<BYTE> seen;
        CTaken taken;
        if (!FindNextRequest(record, seen)) {
            Pause(std::max(m_settings.pace, kIdleWait));
        } else if (TakeRequest(record, seen, taken)) {
            if (IsCancelled())
                DiscardRequest(taken);
            else
                SendRequest(taken);
            ++operations;
        }
    }
    // Requests sent at the very end still leave the queue.
    RemoveOutstanding();
    m_counts.elapsed = Platform::GetTickCount() - m_start;
}

BOOL CFaxSimulator::IsPending(long record) const
{
    // A sent request gets its result in the log, not in the queue, so its queue record still looks
    // due until it is deleted. Run empties the list before each search; this check keeps a search
    // correct should that order ever change.
    return std::any_of(m_outstanding.begin(), m_outstanding.end(),
                       [record](const CTaken& taken) { return taken.record == record; });
}

BOOL CFaxSimulator::IsCancelled() const
{
    return CRecordFiller::GetText(m_pending, "PRIORITY") == "0";
}

// The current record of the queue is due: no result yet, and cancelled (which goes at once,
// deferred or not) or not deferred to a time still ahead.
BOOL CFaxSimulator::IsDue(const SYSTEMTIME& now) const
{
    SYSTEMTIME time;
    if (atoi(CRecordFiller::GetText(m_pending, "STATUS").c_str()) != 0 ||
        m_pending.GetDate(m_pending.FindField("COMP_DATE/TIME"), time))
        return FALSE;
    if (IsCancelled())
        return TRUE;
    const int deferred = m_pending.FindField("DEFERRED");
    if (deferred >= 0 && m_pending.GetLogical(deferred) &&
        m_pending.GetDate(m_pending.FindField("DEF_DATE/TIME"), time))
        return !CDemoTime::Earlier(now, time);
    return TRUE;
}

// Cancelled requests first: they take no line.
int CFaxSimulator::Urgency() const
{
    if (IsCancelled())
        return 3;
    const std::string priority = CRecordFiller::GetText(m_pending, "PRIORITY");
    return priority == "I" ? 2 : priority == "U" ? 1 : 0;
}

BOOL CFaxSimulator::FindNextRequest(long& record, std::vector<BYTE>& bytes)
{
    const SYSTEMTIME now = Now();
    const int submittedField = m_pending.FindField("SUB_DATE/TIME");
    // Below every real urgency, so the first due record always wins, and a value still at -1 after
    // the scan means nothing was due.
    int bestUrgency = -1;
    uint64_t bestSubmitted = 0;
    for (BOOL more = m_pending.CountedFirst(); more; more = m_pending.CountedNext()) {
        const long current = m_pending.GetCurrentRecord();
        if (IsPending(current) || !IsDue(now))
            continue;
        SYSTEMTIME submitted{};
        m_pending.GetDate(submittedField, submitted);
        const uint64_t ticks = CDemoTime::ToTicks(submitted);
        const int urgency = Urgency();
        if (urgency > bestUrgency || (urgency == bestUrgency && ticks < bestSubmitted)) {
            bestUrgency = urgency;
            bestSubmitted = ticks;
            record = current;
            // Copied at once because the next CountedNext moves the table on to another record;
            // TakeRequest needs these bytes to notice a change made since the scan.
            const BYTE* buffer = m_pending.GetRecordBuffer();
            bytes.assign(buffer, buffer + m_pending.GetRecordLength());
        }
    }
    return bestUrgency >= 0;
}

// Under the queue's lock: the request still stands as it was seen; it is marked accepted.
BOOL CFaxSimulator::TakeRequest(long record, const std::vector<BYTE>& seen, CTaken& taken)
{
    if (!m_pending.CountedLock())
        return FALSE;
    // CountedGoTo reads the record afresh under the lock, and the sizes are compared before memcmp
    // so that it cannot run past either buffer. A request edited, cancelled or taken by someone
    // else since the scan fails here and stays untouched.
    BOOL taking = m_pending.CountedGoTo(record) && seen.size() == m_pending.GetRecordLength() &&
                  memcmp(m_pending.GetRecordBuffer(), seen.data(), seen.size()) == 0;
    if (taking) {
        SYSTEMTIME accepted;
        // An acceptance time already present is kept, so a request taken a second time still shows
        // when it was first accepted.
        if (!m_pending.GetDate(m_pending.FindField("ACC_DATE/TIME"), accepted))
            CRecordFiller(m_pending).SetDateTime("ACC_DATE/TIME", Now());
        taking = m_pending.CountedUpdate();
    }
    if (taking) {
        // Copied after the update, with the acceptance time in it. RemoveRequest compares against
        // this copy; the bytes seen by the search would differ from the record just stamped and
        // count as a conflict.
        const BYTE* buffer = m_pending.GetRecordBuffer();
        taken.record = record;
        taken.bytes.assign(buffer, buffer + m_pending.GetRecordLength());
    }
    m_pending.Unlock();
    return taking;
}

void CFaxSimulator::SendRequest(const CTaken& taken)
{
    int tries = 0;
    int status = 0;
    // Dialling stops on success, on a code not worth retrying, or when the tries are used up. Each
    // try costs one pace, and retries counts only the extra ones: a request settled at its third
    // try adds 2.
    for (;;) {
        ++tries;
        Pause(m_settings.pace);
        status = m_random.Chance(kSuccessChance) ? 0 : DrawFailure(m_random);
        if (status == 0 || !CStatusCodes::IsRetryable(status) || tries >= CStatusCodes::kMaxTries)
            break;
        ++m_counts.retries;
    }
    // The log record is made from the request as it was taken.
    memcpy(m_pending.GetRecordBuffer(), taken.bytes.data(), taken.bytes.size());
    // LogRequest may turn status into a conversion failure, so the counters below must come after
    // it. When the append fails, the request is not listed as outstanding and stays in the queue,
    // where a later search finds it still due.
    if (!LogRequest(status, tries))
        return;
    ++(status == 0 ? m_counts.sent : m_counts.failed);
    // Listed before the deletion is tried, so that a failed deletion is remembered and Run repeats
    // it ahead of other work.
    m_outstanding.push_back(taken);
    RemoveOutstanding();
}

// A cancelled request is not dialled: it goes from the queue into the send log as stopped by
// the user, as the server's own cancel does.
void CFaxSimulator::DiscardRequest(const CTaken& taken)
{
    memcpy(m_pending.GetRecordBuffer(), taken.bytes.data(), taken.bytes.size());
    StartLogRecord(CStatusCodes::kCancelledByOperator, 0, Now());
    if (!m_sendLog.CountedAppend())
        return;
    ++m_counts.cancelled;
    m_outstanding.push_back(taken);
    RemoveOutstanding();
}

int CFaxSimulator::GetMostPages() const
{
    const DbfFieldInfo* field = m_sendLog.GetFieldInfo(m_sendLog.FindField("N_PAGES"));
    int most = 1;
    for (int digits = field ? std::min<int>(field->length, kMostPageDigits) : kMostPageDigits; digits > 0; --digits)
        most *= 10;
    // A fax has a page even where the field has no room for a digit.
    return std::max(most - 1, 1);
}

int CFaxSimulator::CountPages() const
{
    const int most = GetMostPages();
    const DWORD given = m_pending.GetInteger(m_pending.FindField("N_PAGES"));
    // A count given in the request wins over anything derived from its files, and is only capped.
    if (given > 0)
        return int(std::min<DWORD>(given, DWORD(most)));
    const std::string sendFile = CRecordFiller::GetText(m_pending, "SEND_FILE");
    // The cover counts as one page, a list file as one per entry and any other document as one. A
    // cover with a list of three gives 4. A list that cannot be loaded falls to the last branch
    // and counts as a single document.
    size_t pages = CRecordFiller::GetText(m_pending, "COVER_FILE").empty() ? 0 : 1;
    CTextList list;
    if (CPath(sendFile.c_str()).GetExtension() == std::string(".fls") &&
        list.LoadTextFile(sendFile.c_str()))
        pages += list.GetCount();
    else if (!sendFile.empty())
        ++pages;
    // A request naming no file at all still gets one page, so there is always an image to build.
    return int(std::clamp<size_t>(pages, 1, size_t(most)));
}

BOOL CFaxSimulator::WriteUniqueTiff(const char* folder, const char* prefix,
                                    const std::string& bytes, std::string& path)
{
    const CPath directory(TablePath(m_share, folder).c_str());
    Platform::CreateDirectory(directory.GetText());
    char name[kPathArea];
    Platform::CFileHandle file;
    if (!directory.CreateUniqueFile(name, sizeof name, prefix, ".TIF", file))
        return FALSE;
    DWORD written = 0;
    const BOOL done =
        file.Write(bytes.data(), DWORD(bytes.size()), &written) && written == bytes.size();
    file.Close();
    path = StoredPath(name);
    return done;
}

// The fax as it went out: the server's header line above every page. FALSE when it cannot be
// built or written, memory that cannot be had included.
BOOL CFaxSimulator::WriteImage(int status, int pages, std::string& path)
{
    // Read once, so that every page header of the fax carries the same time.
    const SYSTEMTIME now = Now();
    const BOOL fine = m_pending.GetLogical(m_pending.FindField("RESOLUTION"));
    const std::string number = CRecordFiller::GetText(m_pending, "PRI_DEST");
    const std::vector<std::string> lines = {
        "To:      " + CRecordFiller::GetText(m_pending, "SEND_TO_1"),
        "         " + CRecordFiller::GetText(m_pending, "SEND_TO_2"),
        "Fax:     " + number,
        "From:    " + CRecordFiller::GetText(m_pending, "SENDER_1"),
        "         " + CRecordFiller::GetText(m_pending, "SENDER_2"),
        "Subject: " + CRecordFiller::GetText(m_pending, "SUBJECT"),
        status == 0 ? "" : "(Status " + std::to_string(status) + ")"};
    const std::string subject = CRecordFiller::GetText(m_pending, "SUBJECT");
    // Captures by reference, so it may be called only while WriteImage is running. Page 1 is
    // titled "FAX" and later pages carry the subject.
    const auto makePage = [&](int page) {
        const std::string header = CDemoTime::HeaderTime(now) + "  FROM: " + CDemoContacts::kCompany + " " +
                                   CDemoContacts::kOwnNumber + "  TO: " + number + "  P." + std::to_string(page) +
                                   "/" + std::to_string(pages);
        return CTiffPage::MakeLetter(fine, header, page == 1 ? "FAX" : subject, lines);
    };
    try {
        return WriteUniqueTiff(kImages, "FX", CTiffPage::BuildDocument(pages, makePage), path);
    } catch (const std::bad_alloc&) {
        // Gives this failure an error code of its own, instead of whatever an earlier call left
        // behind.
        Platform::SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
}

// The send log's buffer made from the request in the queue's buffer, with what every result
// has: the completion, the status, the tries (beside those made before) and the server.
void CFaxSimulator::StartLogRecord(int status, int tries, const SYSTEMTIME& completed)
{
    const int triedBefore = int(m_pending.GetInteger(m_pending.FindField("N_TRIES")));
    m_sendLog.Blank();
    CRecordFiller log(m_sendLog);
    log.CopyFrom(m_pending);
    log.SetDateTime("COMP_DATE/TIME", completed);
    log.SetText("STATUS", std::to_string(status));
    log.SetNumber("N_TRIES", triedBefore + tries);
    log.SetText("TX_SERVER", CDemoContacts::kServer);
    log.SetLogical("NOTIFIED", m_pending.GetLogical(m_pending.FindField("NOTIFY")));
}

// The current buffer of the queue holds the request; its result goes to the send log. A fax
// whose image cannot be built is logged as a failed conversion, so that it leaves the queue as
// any other result does rather than stopping every later run at the same request.
BOOL CFaxSimulator::LogRequest(int& status, int tries)
{
    const int pages = CountPages();
    const std::string number = CRecordFiller::GetText(m_pending, "PRI_DEST");
    std::string image;
    if (!CStatusCodes::IsConversionFailure(status) && !WriteImage(status, pages, image)) {
        image.clear();
        status = CStatusCodes::kConversionFailed;
    }
    const CCallResult call =
        CCallResult::Draw(m_random, status, pages, tries, number.compare(0, 4, "+44 ") != 0);

    // The first try went out after the request was submitted and accepted, however long the
    // call is drawn to have taken; the fax is done after its first try.
    SYSTEMTIME firstTry;
    const BOOL triedBefore = m_pending.GetDate(m_pending.FindField("TRY_1_DATE/TIME"), firstTry);
    SYSTEMTIME completed = Now();
    if (!triedBefore) {
        firstTry = CDemoTime::AddSeconds(completed, -call.duration);
        for (const char* field : {"SUB_DATE/TIME", "ACC_DATE/TIME"}) {
            SYSTEMTIME bound;
            if (m_pending.GetDate(m_pending.FindField(field), bound) && CDemoTime::Earlier(firstTry, bound))
                firstTry = bound;
        }
        if (CDemoTime::Earlier(completed, firstTry))
            completed = firstTry;
    }

    // The record is filled in the buffer and written whole by Append, under the log's own lock,
    // which it lets go before it flushes.
    StartLogRecord(status, tries, completed);
    CRecordFiller log(m_sendLog);
    if (!triedBefore)
        log.SetDateTime("TRY_1_DATE/TIME", firstTry);
    log.SetNumber("N_PAGES", pages);
    log.SetNumber("PAGES_SENT", call.pagesSent);
    log.SetNumber("DURATION", call.duration);
    log.SetText("ACT_DEST", number);
    log.SetText("TX_LINE", std::to_string(m_random.Between(1, 4)));
    log.SetText("CIU_FILE", image);
    if (call.connected) {
        log.SetNumber("SPEED", call.speed);
        log.SetNumber("SIG_QUAL", call.quality);
        log.SetNumber("SIG_STRGTH", call.strength);
        log.SetNumber("SIG_NOISE", call.noise);
        log.SetNumber("CALL_COST", call.cost);
        log.SetText("SEND_CSID", number);
    }
    return m_sendLog.CountedAppend();
}

// Under the queue's lock, the request leaves it - unless it is no longer the one that was sent.
BOOL CFaxSimulator::RemoveRequest(const CTaken& taken)
{
    if (!m_pending.CountedLock())
        return FALSE;
    BOOL removed = TRUE;
    // A record that has changed or cannot be reached is left alone and counted as a conflict, with
    // TRUE returned so that RemoveOutstanding drops it. FALSE means the lock or the deletion
    // failed and is worth another attempt.
    if (m_pending.CountedGoTo(taken.record) &&
        memcmp(m_pending.GetRecordBuffer(), taken.bytes.data(), taken.bytes.size()) == 0)
        removed = m_pending.CountedDelete();
    else
        ++m_counts.conflicts;
    m_pending.Unlock();
    return removed;
}

BOOL CFaxSimulator::RemoveOutstanding()
{
    while (!m_outstanding.empty()) {
        // An entry is erased only once it has been dealt with. The first failure stops the pass
        // and leaves it and those behind it in order for the next call.
        if (!RemoveRequest(m_outstanding.front()))
            return FALSE;
        m_outstanding.erase(m_outstanding.begin());
    }
    return TRUE;
}

BOOL CFaxSimulator::ReceiveFax()
{
    const CDemoContact& sender = m_random.Pick(CDemoContacts::Contacts());
    const CDemoUser& user = m_random.Pick(CDemoContacts::Users());
    // About one arrival in twenty has a problem; it still gets its full file and a record.
    const int status = m_random.Chance(5) ? m_random.Pick(CStatusCodes::ReceiveProblems()) : 0;
    const int pages = int(m_random.Between(1, 3));
    const BOOL fine = m_random.Chance(40);
    const SYSTEMTIME now = Now();
    std::vector<CTiffPage> fax;
    for (int page = 1; page <= pages; ++page) {
        const std::string header = CDemoTime::HeaderTime(now) + "  FROM: " + sender.company + " " +
                                   sender.fax + "  P." + std::to_string(page) + "/" +
                                   std::to_string(pages);
        fax.push_back(
            CTiffPage::MakeLetter(fine, header, "FAX MESSAGE",
                                  {std::string("To:   ") + CDemoContacts::kCompany,
                                   std::string("Attn: ") + user.name + ", " + user.department,
                                   std::string("From: ") + sender.contact + ", " + sender.company,
                                   "", m_random.Pick(CDemoContacts::Sentences())}));
    }
    std::string path;
    // The file comes before the record, so the log never names a fax that could not be written.
    if (!WriteUniqueTiff(kReceived, "RX", CTiffPage::BuildDocument(fax), path))
        return FALSE;
    const CCallResult call = CCallResult::DrawReceived(m_random, status, pages);

    m_receiveLog.Blank();
    CRecordFiller record(m_receiveLog);
    record.SetDateTime("RECV_DATE/TIME", now);
    record.SetText("RECV_CSID", sender.fax);
    // Named relative to the receive log's directory.
    record.SetText("RECV_FILE", std::string(kReceived) + "/" + CPath(path.c_str()).GetFileName());
    record.SetNumber("PAGES", pages);
    record.SetNumber("DURATION", call.duration);
    record.SetNumber("SPEED", call.speed);
    record.SetText("STATUS", std::to_string(status));
    record.SetLogical("VIEWED", FALSE);
    record.SetText("R_DIGITS", user.digits);
    // The + 1 steps past the first character of the digits, so "215" adds "15"; the text must hold
    // at least one character.
    record.SetText("MSN", std::string("4420794600") + (user.digits + 1));
    record.SetText("RX_LINE", std::to_string(m_random.Between(1, 4)));
    record.SetText("RX_SERVER", CDemoContacts::kServer);
    record.SetText("PROTOCOL", "F");
    record.SetNumber("SIG_QUAL", call.quality);
    record.SetNumber("SIG_STRGTH", call.strength);
    record.SetNumber("SIG_NOISE", call.noise);
    record.SetText("USER_ID", user.id);
    record.SetText("USER_TYPE", user.type);
    const BOOL logged = m_receiveLog.CountedAppend();
    if (logged)
        ++m_counts.received;
    return logged;
}
