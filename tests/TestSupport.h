// Helpers for tests: temporary directories, whole-file reads and writes, and child processes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/Types.h"

// A fresh directory under the temporary directory, removed with everything in it.
class CTempDirectory {
public:
    CTempDirectory();
    ~CTempDirectory();
    CTempDirectory(const CTempDirectory&) = delete;
    CTempDirectory& operator=(const CTempDirectory&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A date record as written; the day of the week stays 0.
SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0, int milliseconds = 0);

// The process's time zone (TZ) for one test; the old value comes back with the object.
class CTimeZone {
public:
    explicit CTimeZone(const char* zone);
    ~CTimeZone();
    CTimeZone(const CTimeZone&) = delete;
    CTimeZone& operator=(const CTimeZone&) = delete;

private:
    bool m_had;
    std::string m_old;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Child processes run a function of the test program itself: ORVANE_CHILD(Name) defines it, and
// SpawnChild("Name", args) starts /proc/self/exe --child Name args...
using ChildMain = int (*)(const std::vector<std::string>& args);

struct CChildRegistrar {
    CChildRegistrar(const char* name, ChildMain main);
};

#define ORVANE_CHILD(Name)                                                   \
    static int Name##ChildMain(const std::vector<std::string>& args);       \
    static CChildRegistrar Name##ChildRegistrar(#Name, Name##ChildMain);     \
    static int Name##ChildMain(const std::vector<std::string>& args)

pid_t SpawnChild(const char* name, const std::vector<std::string>& args);
// The child's exit status; -signal when it died from a signal.
int WaitChild(pid_t pid);

// Runs a program with an argument vector (no shell); its standard output goes into output.
// Returns the exit status, -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* output);
// The same with standard error captured into errors and, unless environment is null, with
// that environment ("NAME=value" entries) in place of this process's. Either text may be null.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
               std::string* output, std::string* errors);

// The same with one standard descriptor (0, 1 or 2) closed in the program, as cron or a service
// may start it; the text of a closed output stays empty. -1 for closedDescriptor closes none.
int RunProgramWithClosed(int closedDescriptor, const std::vector<std::string>& argv,
                         const std::vector<std::string>* environment, std::string* output,
                         std::string* errors);

// Read-only users: a test makes its fixtures as root, makes them read-only (CReadOnlyTree) and
// calls RunAsUnprivileged, which runs the same test again in a child process of the test
// program as the unprivileged user nobody (65534). There InUnprivilegedChild() is true and
// GetUnprivilegedFixture() names the fixture directory the parent passed; the test then does
// its checks. A test program started by a user other than root runs the child as that user,
// whom the read-only permissions deny writing just as well.
constexpr unsigned kUnprivilegedId = 65534;
bool InUnprivilegedChild();
std::string GetUnprivilegedFixture();
// In the parent: runs the current test in the child over fixture; fails the test with the
// child's output when the child fails, and skips it when the child skipped. Call it as the
// last statement of the parent's part, since a skip returns from it only.
void RunAsUnprivileged(const std::string& fixture);
// Called by main before the tests run: in the child, as root, becomes nobody (no supplementary
// groups). FALSE when that fails.
bool BecomeUnprivilegedIfAsked();

// Every folder and file below path, path included, readable by all and writable by none while
// the object lives; afterwards writable again by their owner, so that they can be removed.
class CReadOnlyTree {
public:
    explicit CReadOnlyTree(std::string path);
    ~CReadOnlyTree();
    CReadOnlyTree(const CReadOnlyTree&) = delete;
    CReadOnlyTree& operator=(const CReadOnlyTree&) = delete;

private:
    std::string m_path;
};

// Runs the child's main when this process was started as a child; called by main.
bool RunChildIfAsked(int argc, char** argv, int& exitCode);
