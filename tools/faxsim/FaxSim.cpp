// faxsim: a fax server simulator that works the pending queue of a share and fills its logs.
//
//   faxsim SHARE [--seed N] [--operations N] [--seconds S] [--pace MS] [--receive PERCENT]
//
// Exit status: 0 done, 1 usage, 2 the share's tables cannot be opened, 3 table operations
// failed even after the table engine's whole retry schedule.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/NativePath.h"
#include "platform/StandardDescriptors.h"
#include "storage/MessageEscape.h"
#include "tools/FaxSimulator.h"

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitNoShare = 2;
constexpr int kExitTableFailures = 3;
constexpr const char* kProgram = "faxsim";

// The defaults come from a freshly built CSettings, so the help text follows the struct when a
// default changes there. The arguments after the text must stay in the order of the placeholders.
void PrintUsage(FILE* output)
{
    const CFaxSimulator::CSettings defaults;
    fprintf(output,
            "Usage: %s SHARE [--seed N] [--operations N] [--seconds S] [--pace MS]\n"
            "              [--receive PERCENT]\n"
            "Works the pending queue SHARE/pending.dbf as the fax server does: sends the due\n"
            "requests (not deferred to a later time), logs their results in SHARE/sendlog.dbf\n"
            "and deletes them from the queue; cancelled requests are logged as cancelled and\n"
            "deleted without being sent. Now and then it receives a fax into SHARE/recvlog.dbf\n"
            "and SHARE/Received.\n"
            "\n"
            "  --seed N            the seed of the results drawn (default %llu)\n"
            "  --operations N      stop after N faxes sent, failed, cancelled or received\n"
            "                      (default %ld)\n"
            "  --seconds S         stop after S seconds (default %ld), whichever comes first\n"
            "  --pace MS           milliseconds one dialling takes (default %u)\n"
            "  --receive PERCENT   the chance that a fax arrives in a round (default %d)\n"
            "\n"
            "Exit status: 0 done, 1 usage, 2 share not usable, 3 table operations failed after\n"
            "all retries.\n",
            kProgram, static_cast<unsigned long long>(defaults.seed), defaults.operations,
            defaults.seconds, defaults.pace, defaults.receiveChance);
}

// Prints the message and returns the exit status, so that a caller can report and leave in one
// statement. The message may quote command line text, hence the escaping.
int UsageError(const std::string& message)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, EscapeForMessage(message).c_str(),
            kProgram);
    return kExitUsage;
}

// Takes decimal digits up to maximum. A '-' in front is refused first because strtoull would
// accept it and wrap the value: "-1" would become 18446744073709551615, which the seed's maximum
// lets through. value may be overwritten even when the result is false ("12x" leaves 12), so use
// it only after true.
bool ParseNumber(const char* text, unsigned long long maximum, unsigned long long& value)
{
    if (!text || !*text || *text == '-')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success; an error left from an
    // earlier call would refuse a good number.
    errno = 0;
    value = strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= maximum;
}

// 0 to go on, otherwise the exit status (-1 after --help).
int ParseArguments(int argc, char** argv, std::string& share, CFaxSimulator::CSettings& settings)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintUsage(stdout);
            // Leaves at once, so arguments after --help are not checked, while a mistake before it
            // is still reported as one.
            return -1;
        }
        if (argument == "--seed" || argument == "--operations" || argument == "--seconds" ||
            argument == "--pace" || argument == "--receive") {
            unsigned long long value = 0;
            // The seed may use all 64 bits. The limit of 100000000 for the others fits a 32-bit
            // long and a DWORD, so the casts below keep the value.
            const unsigned long long maximum = argument == "--seed"      ? ~0ull
                                               : argument == "--receive" ? 100ull
                                                                         : 100000000ull;
            // The count is tested first, so that argv is not read past its last argument. The next
            // argument is taken as the value whatever it looks like: "--seed --pace" fails here as
            // a bad number.
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], maximum, value)) {
                const char* wanted = argument == "--receive" ? "a percentage from 0 to 100"
                                                             : "a whole number of 0 or more";
                return UsageError(argument + " needs " + wanted);
            }
            // Steps over the value, which the loop would otherwise take for the SHARE.
            ++i;
            if (argument == "--seed")
                settings.seed = value;
            else if (argument == "--operations")
                settings.operations = long(value);
            else if (argument == "--seconds")
                settings.seconds = long(value);
            else if (argument == "--receive")
                settings.receiveChance = int(value);
            else
                settings.pace = DWORD(value);
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" does not get here; the size test lets it pass as a SHARE name.
            return UsageError("unknown option " + argument);
        } else if (share.empty()) {
            share = argument;
        } else {
            return UsageError("only one SHARE may be given");
        }
    }
    // Options may stand before or after SHARE, so its absence is known only after the loop.
    return share.empty() ? UsageError("SHARE is missing") : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::ProtectStandardDescriptors();
    Platform::SetSettingsFilePath((Platform::GetProgramDirectory() + "/Orvane.ini").c_str());
    std::string share;
    CFaxSimulator::CSettings settings;
    const int parsed = ParseArguments(argc, argv, share, settings);
    // Turns the -1 of --help into exit status 0; a usage error passes through as 1.
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;

    CFaxSimulator simulator(share, settings);
    std::string error;
    if (!simulator.Open(error)) {
        fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return kExitNoShare;
    }
    simulator.Run();
    // A reference into the simulator, read only after Run has returned.
    const CFaxSimulator::CCounts& counts = simulator.GetCounts();
    printf("%s: %s: sent %ld, failed %ld, cancelled %ld, received %ld, retries %ld in %.1f s\n", kProgram,
           EscapeForMessage(share).c_str(), counts.sent, counts.failed, counts.cancelled, counts.received,
           counts.retries, counts.elapsed / 1000.0);
    printf("%s: table waits %u, failures after all retries %u, requests changed while sent %ld\n",
           kProgram, counts.waits, counts.failures, counts.conflicts);
    // Only table operations that failed count here. Faxes that failed are ordinary results: failed
    // 5 with failures 0 still exits with 0.
    return counts.failures > 0 ? kExitTableFailures : 0;
}
