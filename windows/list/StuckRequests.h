// Which rows of the record list are stuck requests (CStuckRule): their records are read from the
// queue tables again after every load, on a thread of their own so that a slow share or a locked
// table never holds the window, and the facts read are judged again every minute, since a
// request becomes stuck by waiting. Each request stuck for the first time (by its table, record
// number and submission time, across loads) is told once through requestsStuck. The limit is read
// from the settings file at each load, so that Options takes effect with the next one.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "browser/StuckRows.h"
#include "storage/SettingsFile.h"

class CQueryDefinition;
class CResultRow;

class CStuckRequests : public QObject {
    Q_OBJECT

public:
    static constexpr int kJudgeInterval = 60 * 1000;  // milliseconds

    CStuckRequests(const CSettingsFile& settings, QObject* parent);
    ~CStuckRequests() override;

    // Reads the rows (of a result of definition, which must stay until Stop) anew; only an
    // outgoing query's rows can be stuck. The reasons change when the reading ends.
    void Start(const CQueryDefinition& definition, const std::vector<const CResultRow*>& rows);
    // Ends the reading and forgets the rows (their result is about to go).
    void Stop();

    // Why the row is stuck, or null.
    const std::string* GetReason(const CResultRow* row) const;
    int GetCount() const { return static_cast<int>(m_reasons.size()); }
    // Why the stuck check could not read the tables ("" when it could).
    const std::string& GetProblem() const { return m_problem; }
    // Whether a reading runs.
    bool IsReading() const { return m_reading.joinable(); }

    // The clock, seconds since 1970 UTC (tests give a fixed one); the system's by default.
    void SetClock(const std::function<int64_t()>& clock) { m_clock = clock; }
    // Judges the facts read last against the clock now.
    void Judge();

signals:
    // The stuck rows changed (after a reading or a new judgement).
    void changed();
    // Requests stuck for the first time, each as "TABLE, record N, submitted TIME: REASON".
    void requestsStuck(const QStringList& requests);

private:
    // What names a request across loads: table path, record number, submission time.
    using CIdentity = std::tuple<std::string, DWORD, DWORD>;
    CIdentity GetIdentity(const CResultRow& row) const;
    QString Describe(const CResultRow& row, const std::string& reason) const;
    void Finish(unsigned generation, std::vector<CStuckRows::COutstandingRow> outstanding, std::string problem);

    CSettingsFile m_settings;
    std::function<int64_t()> m_clock;
    QTimer m_timer;
    CStuckRule m_rule;
    std::vector<std::string> m_tablePaths;
    std::thread m_reading;
    std::atomic<bool> m_stop{false};
    unsigned m_generation = 0;
    std::vector<CStuckRows::COutstandingRow> m_outstanding;
    std::unordered_map<const CResultRow*, std::string> m_reasons;
    std::string m_problem;
    std::set<CIdentity> m_told;
};
