/*
 * Judges the facts of one request against a given moment and words the result: first the wait,
 * then each missing file. Judge lets only outstanding requests through and compares the wait with
 * the limit set at construction. It reads no clock and no files, so equal input gives equal text.
 */
#include "browser/StuckRule.h"

#include <cctype>

#include "storage/SettingsFile.h"

// The null inside separates section from key; a function that stops at the first null sees only
// the section.
const char CStuckRule::MINUTES_SETTING[] = "Requests\0StuckMinutes";

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

std::string Count(int64_t count, const char* unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

// Zero is kept as a limit; only negative values fall back.
CStuckRule::CStuckRule(int minutes) : m_minutes(minutes >= 0 ? minutes : DEFAULT_MINUTES) {}

int CStuckRule::ReadMinutes(const CSettingsFile& settings)
{
    int minutes = 0;
    if (!settings.ReadInt(MINUTES_SETTING, minutes) || minutes < 0)
        return DEFAULT_MINUTES;
    return minutes;
}

BOOL CStuckRule::IsOutstanding(const CRequest& request)
{
    return request.status == 0 && !request.completed && !request.cancelled;
}

// Units are cut, not rounded: 7199 seconds are "119 minutes", 7200 are "2 hours".
std::string CStuckRule::FormatWait(int64_t seconds)
{
    if (seconds < 2 * kHour)
        return Count(seconds / kMinute, "minute");
    if (seconds < 2 * kDay)
        return Count(seconds / kHour, "hour");
    return Count(seconds / kDay, "day");
}

std::string CStuckRule::Judge(const CRequest& request, int64_t now) const
{
    if (!IsOutstanding(request))
        return std::string();
    std::string reason;
    const BOOL due = !request.deferred || request.deferredUntil == NO_TIME || request.deferredUntil <= now;
    // The latest of the moments the request was last moved on; a deferred time only once due.
    struct CMoment {
        int64_t time;
        const char* what;
    };
    const CMoment moments[] = {
        {request.submitted, "since its submission"},
        {request.accepted, "since the fax server accepted it"},
        {request.tried, "since its last try"},
        {request.deferred ? request.deferredUntil : NO_TIME, "since its deferred time"},
    };
    const CMoment* last = nullptr;
    for (const CMoment& moment : moments) {
        // On equal times the later entry wins, so a try in the same second as the acceptance is
        // named.
        if (moment.time != NO_TIME && (!last || moment.time >= last->time))
            last = &moment;
    }
    // The limit itself is still allowed: with 30 minutes, 1800 seconds pass and 1801 do not.
    if (due && last && now - last->time > int64_t(m_minutes) * kMinute)
        reason = "Waiting " + FormatWait(now - last->time) + " " + last->what + " (the limit is " +
                 Count(m_minutes, "minute") + ").";
    for (std::string missing : request.missing) {
        if (!missing.empty())
            missing[0] = static_cast<char>(toupper(static_cast<unsigned char>(missing[0])));
        reason += (reason.empty() ? "" : " ") + missing + ".";
    }
    return reason;
}
