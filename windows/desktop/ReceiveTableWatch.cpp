#include "windows/desktop/ReceiveTableWatch.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "browser/TableFields.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "query/RecordSet.h"
#include "storage/DbfTable.h"
#include "storage/Utf8Text.h"

CReceiveTableWatch::CNewFaxes CReceiveTableWatch::Look(const std::vector<std::string>& tables)
{
    std::map<std::string, CMark> marks;
    CNewFaxes found;
    std::string foundTime;
    for (const std::string& path : tables) {
        const std::string key = KeyOf(path);
        if (marks.count(key))
            continue;
        const auto known = m_marks.find(key);
        CMark mark = known != m_marks.end() ? std::move(known->second) : CMark();
        const BOOL wasKnown = known != m_marks.end();
        if (LookAt(path, mark, wasKnown, found, foundTime) || wasKnown)
            marks.emplace(key, std::move(mark));
    }
    m_marks = std::move(marks);
    return found;
}

std::string CReceiveTableWatch::KeyOf(const std::string& path)
{
    std::string native;
    if (!Platform::ToNativePath(path.c_str(), native))
        return path;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(native, error);
    std::string key = error ? native : file.string();
#if defined(_WIN32)
    // Windows names files without regard to case.
    for (char& c : key)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
#endif
    return key;
}

BOOL CReceiveTableWatch::LookAt(const std::string& path, CMark& mark, BOOL known, CNewFaxes& found,
                                std::string& foundTime)
{
    CQueueTable table(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    CQueueTableState state;
    if (!CQueueTableState::Read(table, state))
        return FALSE;
    const BOOL changed = !known || !(state == mark.state);
    if (!changed && !mark.recheck)
        return TRUE;
    const int timeField = table.FindField("RECV_DATE/TIME");
    const int csidField = table.FindField("RECV_CSID");
    const int fileField = table.FindField("RECV_FILE");
    // A table without receive times is no receive log: nothing in it is counted.
    if (timeField < 0) {
        mark.state = state;
        mark.recheck = FALSE;
        return TRUE;
    }
    int count = 0;
    std::string newest;
    std::string newestCsid;
    std::string latest;
    std::set<std::string> atLatest;
    for (BOOL more = table.First(); more; more = table.Next()) {
        const std::string time = CTableFields::GetTime(table, timeField);
        if (time.empty())
            continue;
        if (time > latest) {
            latest = time;
            atLatest.clear();
        }
        const BOOL atLatestTime = time == latest;
        const BOOL isNew = known && (time > mark.newest || (time == mark.newest && !mark.atNewest.count(FaxOf(table, fileField))));
        if (atLatestTime)
            atLatest.insert(FaxOf(table, fileField));
        if (!isNew)
            continue;
        ++count;
        if (time >= newest) {
            newest = time;
            newestCsid = CTableFields::GetText(table, csidField);
        }
    }
    // A scan cut short (a lock held past the retries, the share gone) counts nothing: the table
    // is read again at the next look.
    if (!CRecordSet::IsEndOfTable(Platform::GetLastError()))
        return FALSE;
    mark.state = state;
    // A file's time may count whole seconds (a Windows share, FAT): a fax written into a deleted
    // record's place in the second of this look leaves the state as it is now. The look after a
    // change or a new fax reads the table again; the one after that one, whose state has not
    // changed and which found nothing, ends that.
    mark.recheck = changed || count > 0;
    // The mark never goes back: deleting the newest fax does not make an older time news.
    if (!known || latest >= mark.newest) {
        mark.newest = latest;
        mark.atNewest = std::move(atLatest);
    }
    found.count += count;
    if (count > 0 && newest >= foundTime) {
        foundTime = newest;
        found.newestCsid.clear();
        CUtf8Text::AppendAnsi(found.newestCsid, newestCsid.c_str());
    }
    return TRUE;
}

std::string CReceiveTableWatch::FaxOf(const CQueueTable& table, int fileField)
{
    const std::string file = fileField >= 0 ? CTableFields::GetText(table, fileField) : std::string();
    return file.empty() ? "#" + std::to_string(table.GetCurrentRecord()) : file;
}
