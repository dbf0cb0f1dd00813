/*
 * Finds the requests in a list that have waited too long, without blocking the window. Start reads
 * the records on a worker thread, which posts its outcome back to this object's thread; Finish
 * stores it there, and Judge applies the rule at once and again at each timer tick. Members other
 * than the stop flag are thus changed on the object's thread only, without a lock. Every load has
 * a generation number, by which Finish drops the outcome of a load that has been stopped.
 */
#include "windows/list/StuckRequests.h"

#include <utility>

#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "query/ResultRow.h"
#include "storage/FileTime.h"
#include "storage/Utf8Text.h"

namespace {

constexpr int kOutgoing = 0;

int64_t SystemClock()
{
    CFileTime now;
    now.SetFromSystemTime(nullptr);
    return now.GetSecondsSince1970();
}

}  // namespace

CStuckRequests::CStuckRequests(const CSettingsFile& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(SystemClock)
{
    // Only the interval is set here; Finish starts the timer once there are rows to judge.
    m_timer.setInterval(kJudgeInterval);
    connect(&m_timer, &QTimer::timeout, this, &CStuckRequests::Judge);
}

CStuckRequests::~CStuckRequests()
{
    // The thread uses this object, and destroying a std::thread that is still joinable ends the
    // program.
    Stop();
}

void CStuckRequests::Start(const CQueryDefinition& definition, const std::vector<const CResultRow*>& rows)
{
    Stop();
    m_rule = CStuckRule(CStuckRule::ReadMinutes(m_settings));
    if (definition.GetFileType() != kOutgoing || rows.empty())
        return;
    m_tablePaths = CStuckRows::GetTablePaths(definition);
    // Stop left the flag set, and a new reading would end at once. Clearing it is possible only
    // because Stop has already joined the old thread.
    m_stop = false;
    const unsigned generation = ++m_generation;
    // The rows and paths are the thread's own copies; the result they point into stays until
    // Stop, which waits for the thread.
    m_reading = std::thread([this, generation, paths = m_tablePaths, rows] {
        std::vector<CStuckRows::COutstandingRow> outstanding;
        std::string problem;
        // A failure without a problem text is an interrupted reading and reports nothing; one with
        // a text still goes to Finish.
        if (!CStuckRows::Read(paths, rows, outstanding, problem, &m_stop) && problem.empty())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, outstanding = std::move(outstanding), problem = std::move(problem)]() mutable {
                Finish(generation, std::move(outstanding), std::move(problem));
            },
            Qt::QueuedConnection);
    });
}

void CStuckRequests::Stop()
{
    // Set before the join, so that the reading can break off instead of being waited for to its
    // end.
    m_stop = true;
    if (m_reading.joinable())
        m_reading.join();
    // A reading that ended before Stop may still have its end on the way: it is of this
    // generation, which no longer counts.
    ++m_generation;
    m_timer.stop();
    m_outstanding.clear();
    m_problem.clear();
    if (!m_reasons.empty()) {
        m_reasons.clear();
        emit changed();
    }
}

void CStuckRequests::Finish(unsigned generation, std::vector<CStuckRows::COutstandingRow> outstanding,
                            std::string problem)
{
    if (generation != m_generation)
        return;
    // The thread has already posted its outcome, so this wait is short; it also makes IsReading
    // false.
    if (m_reading.joinable())
        m_reading.join();
    m_outstanding = std::move(outstanding);
    m_problem = std::move(problem);
    if (!m_outstanding.empty())
        m_timer.start();
    Judge();
}

void CStuckRequests::Judge()
{
    const int64_t now = m_clock();
    std::unordered_map<const CResultRow*, std::string> reasons;
    QStringList told;
    for (const CStuckRows::COutstandingRow& row : m_outstanding) {
        std::string reason = m_rule.Judge(row.request, now);
        if (reason.empty())
            continue;
        // The insertion succeeds only the first time an identity is seen. Stop leaves m_told
        // alone, so a reload does not tell the request again.
        if (m_told.insert(GetIdentity(*row.row)).second)
            told.push_back(Describe(*row.row, reason));
        reasons.emplace(row.row, std::move(reason));
    }
    // A changed reason text counts as well as a changed set of rows. This signal goes out before
    // requestsStuck, so its receivers already find the new reasons.
    if (reasons != m_reasons) {
        m_reasons = std::move(reasons);
        emit changed();
    }
    if (!told.isEmpty())
        emit requestsStuck(told);
}

const std::string* CStuckRequests::GetReason(const CResultRow* row) const
{
    // The pointer returned is good only until Judge replaces the reasons or Stop clears them.
    const auto found = m_reasons.find(row);
    return found == m_reasons.end() ? nullptr : &found->second;
}

CStuckRequests::CIdentity CStuckRequests::GetIdentity(const CResultRow& row) const
{
    const size_t table = row.GetTableIndex();
    const int submitted = row.GetResult()->FindColumn("SUB_DATE/TIME");
    // The submission time tells apart two requests that have had the same record number; it is 0
    // when the result lacks that column.
    return {table < m_tablePaths.size() ? m_tablePaths[table] : std::string(), row.GetRecordNumber(),
            submitted >= 0 ? row.GetCell(submitted).GetValue() : 0};
}

QString CStuckRequests::Describe(const CResultRow& row, const std::string& reason) const
{
    const size_t table = row.GetTableIndex();
    std::string text;
    CUtf8Text::AppendAnsi(text, table < m_tablePaths.size() ? m_tablePaths[table].c_str() : "");
    // Records are counted from 1, as dBase programs show them.
    text += ", record " + std::to_string(row.GetRecordNumber() + 1);
    const int submitted = row.GetResult()->FindColumn("SUB_DATE/TIME");
    // A missing column or a time of 0 leaves this part out.
    if (submitted >= 0 && row.GetCell(submitted).GetValue() != 0) {
        text += ", submitted ";
        // Date cells hold the locale's text.
        CUtf8Text::AppendNative(text, row.GetCell(submitted).GetText());
    }
    // The reason names its files in UTF-8 already.
    text += ": " + reason;
    return QString::fromStdString(text);
}
