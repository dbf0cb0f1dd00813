/*
 * Draws random measurements that fit a call's status code. The status first decides whether the
 * line came up; Measure then picks a speed, judges quality against it and derives the duration,
 * from which Draw works out the cost. Each draw advances the caller's generator, so adding or
 * moving one shifts the values that follow.
 */
#include "tools/CallResult.h"

#include <vector>

#include "tools/StatusCodes.h"

CCallResult CCallResult::Draw(CDemoRandom& random, int status, int pages, int tries, BOOL abroad)
{
    CCallResult call;
    const BOOL badLine = CStatusCodes::IsLineFailure(status);
    call.connected = status == 0 || badLine || CStatusCodes::IsProtocolFailure(status);
    if (status == CStatusCodes::kCancelledByOperator || CStatusCodes::IsConversionFailure(status))
        return call;
    if (!call.connected) {
        // Ringing or a busy tone on every try.
        call.duration = tries * random.Between(25, 60);
        return call;
    }
    call.pagesSent = status == 0 ? pages : int(random.Between(0, pages > 0 ? pages - 1 : 0));
    call.Measure(random, badLine, tries);
    const long centsPerMinute = abroad ? 25 : 9;
    // Adding 59 rounds up to a whole cent: 61 seconds at 9 give (549 + 59) / 60 = 10, and 15 with
    // the flat 5.
    call.cost = 5 + (call.duration * centsPerMinute + 59) / 60;
    return call;
}

CCallResult CCallResult::DrawReceived(CDemoRandom& random, int status, int pages)
{
    CCallResult call;
    call.connected = TRUE;
    call.pagesSent = pages;
    call.Measure(random,
                 CStatusCodes::IsLineFailure(status) || CStatusCodes::IsProtocolFailure(status), 1);
    return call;
}

void CCallResult::Measure(CDemoRandom& random, BOOL badLine, int tries)
{
    speed = random.Pick(std::vector<long>{14400, 14400, 9600, 12000, 7200, 4800});
    const long limit = QualityLimit(speed);
    // At 14400 the limit is 768: a bad line draws from 1536 to 3072, any other from 153 to 1152,
    // which may also pass the limit.
    quality =
        badLine ? random.Between(limit * 2, limit * 4) : random.Between(limit / 5, limit * 3 / 2);
    strength = random.Between(badLine ? 4000 : 9000, 22000);
    noise = badLine ? random.Between(500, 1800) : random.Between(8, 400);
    duration = 12 + long(pagesSent) * random.Between(22, 45) + (tries - 1) * random.Between(25, 60);
}

long CCallResult::QualityLimit(long speed)
{
    switch (speed) {
    case 14400: return 768;
    case 12000: return 1792;
    case 9600: return 480;
    case 7200: return 1061;
    case 4800: return 800;
    default: return 4700;
    }
}
