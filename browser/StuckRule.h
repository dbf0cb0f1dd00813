// When a pending request is stuck: it has no result yet (STATUS 0, no COMP_DATE/TIME), is not
// cancelled (PRIORITY "0"), and either
//   - it is due (not deferred to a time still ahead; a deferred request without a time is due,
//     as the fax server takes it) and has waited longer than the limit since the last thing
//     that happened to it: its submission, the server's acceptance, its (first) try, or the
//     deferred time it became due at; or
//   - a document it names (SEND_FILE, the documents of its send list, KEY_FILE) is missing from
//     the share, so that it can never be sent, whenever it is due.
// The rule judges the facts of one request against a time given by the caller (seconds since
// 1970, UTC), so that it can be asked about any moment; CStuckRows reads the facts from the
// queue tables. The limit is the setting [Requests] StuckMinutes, 30 minutes when unset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

class CSettingsFile;

class CStuckRule {
public:
    static constexpr int DEFAULT_MINUTES = 30;
    // The setting of the limit: section "Requests", key "StuckMinutes".
    static const char MINUTES_SETTING[];

    // What the rule looks at of one request. Times are seconds since 1970, UTC; NO_TIME for a
    // field that is empty.
    static constexpr int64_t NO_TIME = INT64_MIN;
    struct CRequest {
        DWORD status = 0;
        BOOL completed = FALSE;
        BOOL cancelled = FALSE;
        BOOL deferred = FALSE;
        int64_t deferredUntil = NO_TIME;
        int64_t submitted = NO_TIME;
        int64_t accepted = NO_TIME;
        int64_t tried = NO_TIME;
        // What it names that the share lacks, each as a reason ("the document X is missing").
        std::vector<std::string> missing;
    };

    explicit CStuckRule(int minutes = DEFAULT_MINUTES);
    // The limit from the settings file; the default when the key is missing or below 0.
    static int ReadMinutes(const CSettingsFile& settings);
    int GetMinutes() const { return m_minutes; }

    // Whether the request has no result and is not cancelled (only such requests can be stuck,
    // and only their documents are worth looking for).
    static BOOL IsOutstanding(const CRequest& request);
    // "" when the request is not stuck at now; otherwise why, as one sentence for a tooltip
    // or a report ("Waiting 47 minutes since its submission (the limit is 30 minutes).").
    std::string Judge(const CRequest& request, int64_t now) const;

    // "47 minutes", "3 hours", "2 days": how long seconds are, in the largest unit that
    // still says it in whole numbers of at least 2 (minutes below two hours).
    static std::string FormatWait(int64_t seconds);

private:
    int m_minutes;
};
