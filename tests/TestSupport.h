// Helpers for tests: temporary directories, whole-file reads and writes, and child processes.
#pragma once

#include <sys/types.h>

#include <cstdint>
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

// Whether the path names an entry, a symbolic link itself rather than what it points to.
bool PathExists(const std::string& path);
// A symbolic link at link to target: a directory link when target is a directory, as Windows
// tells the two apart.
bool MakeSymbolicLink(const std::string& target, const std::string& link);
bool MakeDirectory(const std::string& path);
// The names of the entries in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

// One environment variable for one test; the old value comes back with the object.
class CEnvironmentVariable {
public:
    CEnvironmentVariable(const char* name, const std::string& value);
    ~CEnvironmentVariable();
    CEnvironmentVariable(const CEnvironmentVariable&) = delete;
    CEnvironmentVariable& operator=(const CEnvironmentVariable&) = delete;

private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};
// Sets the variable, or removes it when value is null.
void SetEnvironmentValue(const char* name, const char* value);
// The variable that names the user's directory for temporary files.
extern const char* const kTempDirectoryVariable;

// The path with every "\\" turned into "/", for comparing paths that the program joined with
// "\\" (as it does for drive and UNC forms) with the ones a test joined with "/".
std::string Slashed(std::string path);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Child processes run a function of the test program itself: ORVANE_CHILD(Name) defines it, and
// SpawnChild("Name", args) starts the test program again as "program --child Name args...".
using ChildMain = int (*)(const std::vector<std::string>& args);

struct CChildRegistrar {
    CChildRegistrar(const char* name, ChildMain main);
};

#define ORVANE_CHILD(Name)                                                   \
    static int Name##ChildMain(const std::vector<std::string>& args);       \
    static CChildRegistrar Name##ChildRegistrar(#Name, Name##ChildMain);     \
    static int Name##ChildMain(const std::vector<std::string>& args)

// The pipe ends in inherited (see MakeChildPipe) cross into the child; no other one does.
pid_t SpawnChild(const char* name, const std::vector<std::string>& args,
                 const std::vector<intptr_t>& inherited = {});
// The child's exit status; -signal when it died from a signal.
int WaitChild(pid_t pid);
// Ends the child at once, as a crash would; WaitChild then gives kKilledStatus.
bool KillChild(pid_t pid);
extern const int kKilledStatus;

// One pipe between the test program and a child. Each end is a number that names it in its
// process (a descriptor, or a handle on Windows); the child's end is handed to SpawnChild and
// its number passed to the child as an argument.
struct CChildPipe {
    intptr_t parentEnd = -1;
    intptr_t childEnd = -1;
};
// childWrites: the child writes and the parent reads; otherwise the other way round.
bool MakeChildPipe(bool childWrites, CChildPipe& pipe);
// FALSE at the end of the pipe (every writer closed it) or on an error.
bool ReadPipeByte(intptr_t end, char& byte);
bool WritePipeByte(intptr_t end, char byte);
void ClosePipeEnd(intptr_t end);

// Runs a program with an argument vector (no shell); its standard output goes into output.
// Returns the exit status, -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* output);
// The same with standard error captured into errors and, unless environment is null, with
// that environment ("NAME=value" entries) in place of this process's. Either text may be null.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
               std::string* output, std::string* errors);

#ifndef _WIN32
// POSIX only: the standard descriptors a program is started without, and the users and
// permission bits of the read-only-user tests (Windows has neither setuid nor mode bits).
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
#endif

// The status text library beside the test program (libPyrite.so, or Pyrite.dll on Windows).
extern const char* const kPyriteLibraryName;
// The file name extension of shared libraries (".so", ".dll").
extern const char* const kModuleExtension;
// Whether version records are Windows resources (true) or a section of the module file.
extern const bool kVersionRecordIsResource;
std::string PyriteLibraryPath();

// A copy of a module file with the version record given (entries as Platform::ReadVersionResource
// gives them) in place of its own: in its "orvane.version" section, or on Windows as its
// VERSIONINFO resource. FALSE when the copy cannot be made, or the record cannot be put into
// that form (why: into reason).
bool CraftModuleCopy(const std::string& original, const std::string& record, const std::string& copy,
                     std::string& reason);
// Loads a module file as a library of its own; null on failure.
void* LoadModuleFile(const std::string& path);
void* FindModuleExport(void* module, const char* name);
void UnloadModuleFile(void* module);

// What the system gives where Wine, Windows and Linux differ. Each is asked of the system
// itself, so that a test checks what the platform does rather than what it was told to expect.
//
// Whether a byte-range lock stops another handle's reads and writes (Windows and the POSIX
// backend: yes; Wine keeps the locks between handles but lets other handles' transfers through).
bool LocksStopOtherHandlesTransfers();
// Why no symbolic link can be made here, or null (Wine 8's CreateSymbolicLink makes none).
const char* WhyNoSymbolicLinks();
// Why a test cannot give the process a time zone of its own, or null (Windows has one zone for
// the whole system, which TZ does not change).
extern const char* const kWhyNoTimeZoneOfItsOwn;
// Why a test cannot map a drive or a mounted directory onto a network share, or null (on
// Windows only a real connection to the server does that).
extern const char* const kWhyNoNetworkMapping;
// The attributes the system reports for a file just written: FILE_ATTRIBUTE_NORMAL, or on
// Windows FILE_ATTRIBUTE_ARCHIVE (0x20), the mark for backup programs that every write sets.
extern const DWORD kWrittenFileAttributes;
// Why the Linux peers of the table interop tests (python3-dbfread, shapelib) cannot run, or null.
extern const char* const kWhyNoLinuxPeers;
// Why the reports' PDF files cannot be read back with pdftotext here, or null (Wine starts the
// Linux program from a Windows process, but with no process handle to wait for it by).
extern const char* const kWhyNoPdfText;
// An address inside the platform library itself (on Windows a function's address taken in the
// program is the program's import thunk, so it is the library's module base there).
const void* AddressInPlatformLibrary();
// The deletions at the next start that the system itself keeps (Windows: the registry's
// PendingFileRenameOperations, where an administrator's, or any user's under Wine, go); empty
// elsewhere.
std::string SystemPendingDeletions();

// Runs the child's main when this process was started as a child; called by main.
bool RunChildIfAsked(int argc, char** argv, int& exitCode);
