// What a fax call measured, drawn for a call that ended with a status code: whether the line
// came up, the speed, the line quality (a number that grows as the line gets worse, judged
// against the speed), signal strength and noise, the pages that got through, the duration and
// the cost in hundredths of the currency unit. Shared by the demo share and the simulator.
#pragma once

#include "platform/Types.h"
#include "tools/DemoRandom.h"

class CCallResult {
public:
    // status: the call's result code; pages: the fax's pages; tries: dialling attempts; abroad:
    // an international call, which costs more.
    static CCallResult Draw(CDemoRandom& random, int status, int pages, int tries, BOOL abroad);
    // A received fax of pages pages that the server stored with status: the line was up.
    static CCallResult DrawReceived(CDemoRandom& random, int status, int pages);

    BOOL connected = FALSE;
    int pagesSent = 0;
    long speed = 0;
    long quality = 0;
    long strength = 0;
    long noise = 0;
    long duration = 0;  // seconds, all tries together
    long cost = 0;

private:
    // Speed, quality, strength, noise and duration of a connected call.
    void Measure(CDemoRandom& random, BOOL badLine, int tries);
    // Below this line quality value the line counts as good at the speed.
    static long QualityLimit(long speed);
};
