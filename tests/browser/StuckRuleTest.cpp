// The stuck rule as a table of cases against a fixed clock, the limit from the settings file and
// the waits as they are written.
#include <gtest/gtest.h>

#include <string>

#include "browser/StuckRule.h"
#include "storage/SettingsFile.h"
#include "tests/TestSupport.h"

namespace {

// Requests are built in memory relative to one fixed time, so no verdict depends on the machine's
// clock. Submitted makes a request with only its submission set, a case changes a few fields of
// it, and Judge returns the whole sentence, compared character for character. The later tests feed
// Judge a limit read from a settings file and check the wait wording on its own.
constexpr int64_t kNow = 1700000000;
constexpr int64_t kMinute = 60;

struct CCase {
    const char* name;
    CStuckRule::CRequest request;
    const char* reason;  // "" when not stuck
};

// Other fields keep their defaults. A negative argument puts the submission after kNow: -60 gives
// kNow + 3600.
CStuckRule::CRequest Submitted(int64_t minutesAgo)
{
    CStuckRule::CRequest request;
    request.submitted = kNow - minutesAgo * kMinute;
    return request;
}

TEST(StuckRuleTest, ACaseTableAgainstAFixedClock)
{
    CStuckRule::CRequest deferredLater = Submitted(120);
    deferredLater.deferred = TRUE;
    deferredLater.deferredUntil = kNow + 10 * kMinute;
    // Submitted 120 minutes ago but deferred until 45 minutes ago: the expected 45 shows that the
    // wait counts from the deferred time.
    CStuckRule::CRequest deferredPast = Submitted(120);
    deferredPast.deferred = TRUE;
    deferredPast.deferredUntil = kNow - 45 * kMinute;
    CStuckRule::CRequest deferredRecently = deferredPast;
    deferredRecently.deferredUntil = kNow - 5 * kMinute;
    // The flag is set while deferredUntil keeps its default, so the wait falls back to the
    // submission.
    CStuckRule::CRequest deferredWithoutTime = Submitted(45);
    deferredWithoutTime.deferred = TRUE;
    CStuckRule::CRequest cancelled = Submitted(600);
    cancelled.cancelled = TRUE;
    CStuckRule::CRequest completed = Submitted(600);
    completed.completed = TRUE;
    // 600 minutes would be far too late, but a nonzero status takes the request out of the
    // judgement.
    CStuckRule::CRequest withResult = Submitted(600);
    withResult.status = 3011;
    // A try restarts the wait: 2 minutes count here, not the 300 since the submission.
    CStuckRule::CRequest justTried = Submitted(300);
    justTried.tried = kNow - 2 * kMinute;
    CStuckRule::CRequest triedLongAgo = Submitted(300);
    triedLongAgo.tried = kNow - 40 * kMinute;
    CStuckRule::CRequest acceptedNow = Submitted(90);
    acceptedNow.accepted = kNow - kMinute;
    // Submitted a minute ago, so lateness adds nothing to the reason. Judge capitalizes the text
    // and ends it with a full stop.
    CStuckRule::CRequest missing = Submitted(1);
    missing.missing = {"the document \\\\FAXSRV\\FAX\\Attach\\PxQ00001.TIF is missing"};
    // A deferral still ahead holds back the wait, but not a missing document.
    CStuckRule::CRequest missingLater = deferredLater;
    missingLater.missing = missing.missing;
    CStuckRule::CRequest missingAndLate = Submitted(45);
    missingAndLate.missing = {"the key file K.txt is missing", "the document D.tif is missing"};
    CStuckRule::CRequest missingCancelled = cancelled;
    missingCancelled.missing = missing.missing;
    CStuckRule::CRequest undated;
    CStuckRule::CRequest clockAhead = Submitted(-60);

    // The limit itself is still in time: 30 minutes gives no reason, 45 does. With several reasons
    // the wait comes first, then the missing files in their given order.
    const CCase cases[] = {
        {"due, waited longer", Submitted(45), "Waiting 45 minutes since its submission (the limit is 30 minutes)."},
        {"due, waited exactly the limit", Submitted(30), ""},
        {"due, just submitted", Submitted(0), ""},
        {"deferred to a later time", deferredLater, ""},
        {"deferred to a time long past", deferredPast, "Waiting 45 minutes since its deferred time (the limit is 30 minutes)."},
        {"deferred to a time just past", deferredRecently, ""},
        {"deferred without a time, as the server takes it", deferredWithoutTime,
         "Waiting 45 minutes since its submission (the limit is 30 minutes)."},
        {"cancelled", cancelled, ""},
        {"completed", completed, ""},
        {"with a result", withResult, ""},
        {"just tried", justTried, ""},
        {"tried long ago", triedLongAgo, "Waiting 40 minutes since its last try (the limit is 30 minutes)."},
        {"accepted a minute ago", acceptedNow, ""},
        {"a missing document", missing, "The document \\\\FAXSRV\\FAX\\Attach\\PxQ00001.TIF is missing."},
        {"a missing document, deferred to later", missingLater,
         "The document \\\\FAXSRV\\FAX\\Attach\\PxQ00001.TIF is missing."},
        {"late and missing documents", missingAndLate,
         "Waiting 45 minutes since its submission (the limit is 30 minutes). The key file K.txt is missing. The "
         "document D.tif is missing."},
        {"a missing document of a cancelled request", missingCancelled, ""},
        {"no time at all", undated, ""},
        {"submitted after now (another machine's clock)", clockAhead, ""},
    };
    const CStuckRule rule;
    for (const CCase& c : cases)
        EXPECT_EQ(rule.Judge(c.request, kNow), c.reason) << c.name;
    EXPECT_EQ(CStuckRule(0).Judge(Submitted(1), kNow), "Waiting 1 minute since its submission (the limit is 0 minutes).");
}

TEST(StuckRuleTest, TheLimitIsASettingWithItsDefault)
{
    CTempDirectory directory;
    const std::string path = directory.File("Orvane.ini");
    const CSettingsFile settings(path.c_str());
    // The file does not exist yet. The same settings object sees each later rewrite.
    EXPECT_EQ(CStuckRule::ReadMinutes(settings), 30);
    WriteWholeFile(path, "[Requests]\r\nStuckMinutes=90\r\n");
    EXPECT_EQ(CStuckRule::ReadMinutes(settings), 90);
    EXPECT_EQ(CStuckRule(CStuckRule::ReadMinutes(settings)).Judge(Submitted(60), kNow), "");
    WriteWholeFile(path, "[Requests]\r\nStuckMinutes=0\r\n");
    // A written 0 is a limit of its own and does not fall back to 30.
    EXPECT_EQ(CStuckRule::ReadMinutes(settings), 0);
}

TEST(StuckRuleTest, WaitsAreWrittenInTheirLargestWholeUnit)
{
    // Parts of a unit are dropped: 59 seconds give 0 minutes, 49 hours give 2 days. A larger unit
    // starts only at two of it, so 119 minutes stay minutes.
    EXPECT_EQ(CStuckRule::FormatWait(59), "0 minutes");
    EXPECT_EQ(CStuckRule::FormatWait(61), "1 minute");
    EXPECT_EQ(CStuckRule::FormatWait(119 * kMinute), "119 minutes");
    EXPECT_EQ(CStuckRule::FormatWait(2 * 60 * kMinute), "2 hours");
    EXPECT_EQ(CStuckRule::FormatWait(47 * 60 * kMinute), "47 hours");
    EXPECT_EQ(CStuckRule::FormatWait(49 * 60 * kMinute), "2 days");
}

}  // namespace
