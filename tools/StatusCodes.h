// The fax server's status codes that the demo share and the fax server simulator write, all from
// the status text library's table, with what they mean for the server: which failures it
// retries, which happen on a connected line, which stop the fax before it is dialled.
#pragma once

#include <algorithm>
#include <vector>

class CStatusCodes {
public:
    static constexpr int kMaxTries = 3;
    static constexpr int kCancelledByOperator = 3030;
    static constexpr int kResubmitted = 8888;
    // "Fax server failed to convert one or more of the message documents".
    static constexpr int kConversionFailed = 7200;

    // Send failures, the common ones more than once, so that a pick draws them more often.
    static const std::vector<int>& SendFailures()
    {
        static const std::vector<int> codes = {
            3070,         3070, 3070, 3931,  3931, 59301, 3912, 59325, 3830, 3934,
            3204,         3205, 3213, 59307, 3215, 3224,  3240, 7066,  7200, kCancelledByOperator,
            kResubmitted,
        };
        return codes;
    }
    // Problems of received faxes.
    static const std::vector<int>& ReceiveProblems()
    {
        static const std::vector<int> codes = {7251, 3205, 3913, 59307, 3224};
        return codes;
    }

    // Busy, no answer, no dial tone, a bad line: the server dials again.
    static bool IsRetryable(int code)
    {
        return Holds({3070, 3931, 3912, 59301, 59325, 3830, 3910, 3932}, code) ||
               IsLineFailure(code);
    }
    // The line was up, but too poor for the fax.
    static bool IsLineFailure(int code) { return Holds({3204, 3205, 3213, 59307, 59308}, code); }
    // The machines talked and then failed.
    static bool IsProtocolFailure(int code)
    {
        return Holds({3202, 3212, 3215, 3224, 3230, 3240, 3913}, code);
    }
    // The documents could not be turned into a fax: nothing was dialled.
    static bool IsConversionFailure(int code) { return Holds({7066, 7101, 7109, 7200}, code); }

private:
    static bool Holds(std::initializer_list<int> codes, int code)
    {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};
