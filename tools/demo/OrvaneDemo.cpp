// orvane-demo: makes the demo fax-server share and its query files.
//
//   orvane-demo SHARE [--queries DIR] [--seed N]
//
// Exit status: 0 made, 1 usage, 2 refused (a directory the demo did not make, a share path too
// long for the tables' file fields), 3 something could not be written.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/PxQueueDoc.h"
#include "platform/NativePath.h"
#include "platform/StandardDescriptors.h"
#include "resources/OrvaneModule.h"
#include "storage/MessageEscape.h"
#include "storage/OwnModule.h"
#include "tools/DemoQueries.h"
#include "tools/DemoShare.h"

namespace {

constexpr int kExitUsage = 1;
constexpr const char* kProgram = "orvane-demo";

// An empty string means that the argument was not given; ParseArguments then reports a missing
// share or fills in the default query directory.
struct CArguments {
    std::string share;
    std::string queries;
    uint64_t seed = 1;
};

// The stream is a parameter; --help passes stdout, so the text can be piped.
void PrintUsage(FILE* output)
{
    fprintf(output,
            "Usage: %s SHARE [--queries DIR] [--seed N]\n"
            "Makes a demo fax-server share in SHARE: pending.dbf, sendlog.dbf and recvlog.dbf\n"
            "with a few hundred faxes, their documents, send lists and key files in Attach,\n"
            "fax images in Images and received faxes in Received; and the demo's query files.\n"
            "\n"
            "  --queries DIR  where the query files go (default: Queries beside the program)\n"
            "  --seed N       the seed of the share's contents (default 1); the same seed makes\n"
            "                 the same share\n"
            "\n"
            "SHARE is made again only when it is empty or was made by %s (it then holds a\n"
            "%s file); DIR only when it holds nothing but the demo's query files.\n"
            "Exit status: 0 made, 1 usage, 2 refused, 3 failed.\n",
            kProgram, kProgram, CDemoShare::kMarkerName);
}

// Returns the usage status, so that a caller can report and leave in one statement.
int UsageError(const char* message)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, EscapeForMessage(message).c_str(),
            kProgram);
    return kExitUsage;
}

bool ParseSeed(const char* text, uint64_t& seed)
{
    // strtoull accepts a minus sign and wraps the value around, so text starting with one is
    // refused before the conversion.
    if (!text || !*text || *text == '-')
        return false;
    char* end = nullptr;
    // strtoull reports overflow through errno but does not clear it on success, so an old error
    // would spoil the test below. 18446744073709551616 fails by errno, "12x" because end stops at
    // the x.
    errno = 0;
    seed = strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// 0 to go on, otherwise the exit status (-1 after --help).
int ParseArguments(int argc, char** argv, CArguments& arguments)
{
    // Options and SHARE may come in either order. A repeated option overwrites the earlier value,
    // while a second SHARE is an error.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            // Help is acted on when it is reached, so a mistake further left is reported instead.
            PrintUsage(stdout);
            return -1;
        }
        if (strcmp(argument, "--queries") == 0 || strcmp(argument, "--seed") == 0) {
            if (i + 1 >= argc)
                return UsageError((std::string(argument) + " needs a value").c_str());
            // Steps over the value, so that the loop does not read it again as SHARE. It is taken
            // as it stands, even with a leading dash.
            const char* value = argv[++i];
            if (strcmp(argument, "--queries") == 0 && !*value)
                return UsageError("--queries needs a directory");
            if (strcmp(argument, "--queries") == 0)
                arguments.queries = value;
            else if (!ParseSeed(value, arguments.seed))
                return UsageError("--seed needs a whole number of 0 or more");
        } else if (argument[0] == '-' && argument[1] != '\0') {
            // A lone "-" is not treated as an option and passes on as SHARE.
            return UsageError((std::string("unknown option ") + argument).c_str());
        } else if (arguments.share.empty()) {
            arguments.share = argument;
        } else {
            return UsageError("only one SHARE may be given");
        }
    }
    if (arguments.share.empty())
        return UsageError("SHARE is missing");
    // Filled in after the loop, when it is certain that no --queries was given.
    if (arguments.queries.empty())
        arguments.queries = Platform::GetProgramDirectory() + "/Queries";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::ProtectStandardDescriptors();
    RecordOwnModule(&GetOrvaneModule());
    CArguments arguments;
    const int parsed = ParseArguments(argc, argv, arguments);
    // Turns the -1 of --help into exit status 0; a usage error keeps its 1.
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;

    // Declared before demo, which is given it, and so destroyed after it.
    CPxQueueDoc dictionary;
    CDemoShare demo(dictionary, arguments.seed);
    const int result = demo.Make(arguments.share, arguments.queries);
    // Make's result doubles as the exit status, so the values of CDemoShare must stay in step with
    // the statuses that the usage text promises.
    if (result != CDemoShare::MADE) {
        fprintf(stderr, "%s: %s\n", kProgram, EscapeForMessage(demo.GetMessage()).c_str());
        return result;
    }
    // The cast makes the argument match %llu on platforms where uint64_t is unsigned long.
    printf("Made the demo share %s (seed %llu):\n", EscapeForMessage(demo.GetSharePath()).c_str(),
           static_cast<unsigned long long>(arguments.seed));
    printf("  %s: %d requests\n", CDemoQueries::kPendingTable, demo.GetPendingCount());
    printf("  %s: %d faxes\n", CDemoQueries::kSendLog, demo.GetSendLogCount());
    printf("  %s: %d faxes\n", CDemoQueries::kReceiveLog, demo.GetReceiveCount());
    printf("  %d files in all\n", demo.GetFileCount());
    // This number is the length of the list of query file names, not a count kept by demo.
    printf("and %zu query files in %s\n", CDemoQueries::GetFileNames().size(),
           EscapeForMessage(arguments.queries).c_str());
    return 0;
}
