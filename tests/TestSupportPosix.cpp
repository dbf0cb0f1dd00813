// The POSIX side of the test support: temporary directories, time zones and child processes.
#include "tests/TestSupport.h"

#include "platform/Clock.h"

#include <fcntl.h>
#include <dlfcn.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <gtest/gtest.h>

extern char** environ;

// mkdtemp writes the name it chose over the X's, so it gets a writable buffer with its own
// terminating zero. An empty TMPDIR counts as unset and gives a folder under /tmp.
CTempDirectory::CTempDirectory()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvane-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = name.data();
}

// The old value is copied before setenv replaces it. tzset makes the C library take up the new
// zone at once, here and again in the destructor.
CTimeZone::CTimeZone(const char* zone)
{
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    m_old = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
}

CTimeZone::~CTimeZone()
{
    if (m_had)
        setenv("TZ", m_old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Starts argv[0], looked up in PATH when it has no slash, and returns a pid that the caller must
// pass to WaitChild, or -1. A negative outputFd or errorFd leaves that stream as this process has
// it, and a negative closedFd closes nothing.
static pid_t Spawn(const std::vector<std::string>& argv, int outputFd, int errorFd = -1,
                   char** environment = environ, int closedFd = -1)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    // File actions run in the order they were added, so the close comes last and no earlier
    // redirection can fill the descriptor again.
    if (closedFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closedFd);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// /proc/self/exe is resolved in the new process while it still runs this program's image, so it
// starts the same test program whatever the working directory or PATH.
pid_t SpawnChild(const char* name, const std::vector<std::string>& args, const std::vector<intptr_t>&)
{
    // The child's pipe ends cross exec already: MakeChildPipe leaves them without O_CLOEXEC.
    std::vector<std::string> argv = {"/proc/self/exe", "--child", name};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, -1);
}

// Exit codes come back as 0 to 255 and signals as small negative numbers, for example -9 for
// SIGKILL. -1000 lies outside both and means that the wait itself failed.
int WaitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1000;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

// The output is read to its end before the wait: a child that writes more than the pipe holds
// would otherwise block forever, with this process waiting for it.
int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    pid_t pid = Spawn(argv, pipeFds[1]);
    // While this process held a writing end, the read below would never see the end of the pipe.
    close(pipeFds[1]);
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            text.append(chunk, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    // After a failed start the pipe has no writer left, so the loop above ended at once. The
    // caller's output is not touched.
    if (pid < 0)
        return -1;
    if (output)
        *output = text;
    return WaitChild(pid);
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
               std::string* output, std::string* errors)
{
    return RunProgramWithClosed(-1, argv, environment, output, errors);
}

int RunProgramWithClosed(int closedDescriptor, const std::vector<std::string>& argv,
                         const std::vector<std::string>* environment, std::string* output,
                         std::string* errors)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0)
        return -1;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return -1;
    }
    // The entries borrow the strings of environment, which must stay unchanged until the program
    // is started.
    std::vector<char*> envp;
    if (environment) {
        for (const std::string& entry : *environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    // A descriptor to be closed gets no redirection. With closedDescriptor 1, the standard output
    // is closed, errors still go to errPipe, and texts[0] stays empty because nothing is written
    // to outPipe.
    pid_t pid = Spawn(argv, closedDescriptor == STDOUT_FILENO ? -1 : outPipe[1],
                      closedDescriptor == STDERR_FILENO ? -1 : errPipe[1],
                      environment ? envp.data() : environ, closedDescriptor);
    close(outPipe[1]);
    close(errPipe[1]);
    // Both pipes are drained together, so a child that fills one while the other is read
    // never blocks.
    std::string texts[2];
    // poll skips an entry whose descriptor is negative, which is how a finished pipe is taken out
    // of the loop below.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a pipe whose writers are gone may report
            // only POLLHUP, and the read then returns 0 and ends it.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                // An interrupted read leaves the pipe open, and the next round tries it again.
                texts[i].append(chunk, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Pipes are still open here only when poll failed and the loop was left early.
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    if (pid < 0)
        return -1;
    if (output)
        *output = texts[0];
    if (errors)
        *errors = texts[1];
    return WaitChild(pid);
}

// The value WaitChild gives for a child ended by SIGKILL, that is -9 on Linux.
const int kKilledStatus = -SIGKILL;

// This only sends the signal. The child must still be collected with WaitChild.
bool KillChild(pid_t pid)
{
    return kill(pid, SIGKILL) == 0;
}

// Both ends start as close-on-exec so that the parent's end does not leak into children. When the
// child writes, the parent must close its own copy of childEnd after SpawnChild, or ReadPipeByte
// would wait instead of seeing the end.
bool MakeChildPipe(bool childWrites, CChildPipe& pipe)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    pipe.parentEnd = childWrites ? ends[0] : ends[1];
    pipe.childEnd = childWrites ? ends[1] : ends[0];
    // Only the child's end crosses exec.
    fcntl(static_cast<int>(pipe.childEnd), F_SETFD, 0);
    return true;
}

bool ReadPipeByte(intptr_t end, char& byte)
{
    ssize_t got;
    do
        got = read(static_cast<int>(end), &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

bool WritePipeByte(intptr_t end, char byte)
{
    return write(static_cast<int>(end), &byte, 1) == 1;
}

// The default -1 of a CChildPipe that was never made is skipped. The caller's number is not reset,
// so each end is to be closed once.
void ClosePipeEnd(intptr_t end)
{
    if (end >= 0)
        close(static_cast<int>(end));
}
const char* const kTempDirectoryVariable = "TMPDIR";

// An empty value sets the variable to an empty text; only null removes it.
void SetEnvironmentValue(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}
const char* const kPyriteLibraryName = "libPyrite.so";
const char* const kModuleExtension = ".so";
const bool kVersionRecordIsResource = false;

bool CraftModuleCopy(const std::string& original, const std::string& record, const std::string& copy,
                     std::string& reason)
{
    // objcopy takes a section's content from a file, so the record is written beside the copy
    // first. It stays there until its folder is removed.
    const std::string recordFile = copy + ".record";
    WriteWholeFile(recordFile, record);
    // The section is removed before it is added, so that the copy carries the given record and not
    // the original's. A module without the section goes the same way.
    if (RunProgram({"objcopy", "--remove-section", "orvane.version", "--add-section",
                    "orvane.version=" + recordFile, original, copy},
                   nullptr) != 0) {
        reason = "objcopy is not available";
        return false;
    }
    return true;
}

void* LoadModuleFile(const std::string& path)
{
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // module's symbols out of the lookup for other libraries, so tests reach them through
    // FindModuleExport.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindModuleExport(void* module, const char* name)
{
    return dlsym(module, name);
}

void UnloadModuleFile(void* module)
{
    dlclose(module);
}
const char* const kWhyNoTimeZoneOfItsOwn = nullptr;
const char* const kWhyNoNetworkMapping = nullptr;
const char* const kWhyNoLinuxPeers = nullptr;
const char* const kWhyNoPdfText = nullptr;
const DWORD kWrittenFileAttributes = 0x80;  // FILE_ATTRIBUTE_NORMAL

const void* AddressInPlatformLibrary()
{
    return reinterpret_cast<const void*>(&Platform::GetTickCount);
}

std::string SystemPendingDeletions()
{
    return std::string();
}

bool MakeSymbolicLink(const std::string& target, const std::string& link)
{
    std::error_code error;
    // The answer only picks the kind of link. The creating call sets error anew, so a target that
    // does not exist can still be linked to.
    if (std::filesystem::is_directory(target, error))
        std::filesystem::create_directory_symlink(target, link, error);
    else
        std::filesystem::create_symlink(target, link, error);
    return !error;
}

bool PathExists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow the link, so a link whose target is gone still counts as an
    // entry.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The variable does two jobs: its presence marks the child process, and its value is the fixture's
// path.
static const char kFixtureVariable[] = "ORVANE_UNPRIVILEGED_FIXTURE";

bool InUnprivilegedChild()
{
    return getenv(kFixtureVariable) != nullptr;
}

std::string GetUnprivilegedFixture()
{
    const char* fixture = getenv(kFixtureVariable);
    return fixture ? fixture : "";
}

void RunAsUnprivileged(const std::string& fixture)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The filter names exactly one test, for example --gtest_filter=Suite.Name, so the child runs
    // the calling test again from its start.
    const std::vector<std::string> argv = {"/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() +
                                                                 "." + test->name()};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    // The variable goes into the child's environment only. The parent's stays without it, so
    // InUnprivilegedChild differs between the two, and the child does its checks instead of
    // starting a further child.
    environment.push_back(std::string(kFixtureVariable) + "=" + fixture);
    std::string output, errors;
    const int status = RunProgram(argv, &environment, &output, &errors);
    output += errors;
    if (status != 0) {
        ADD_FAILURE() << "as the unprivileged user (exit " << status << "):\n" << output;
        return;
    }
    // GoogleTest exits with 0 for a skipped test, so the skip is found in the output. The text
    // before the marker is kept, since the reason is printed ahead of it.
    const size_t skipped = output.find("[  SKIPPED ]");
    if (skipped != std::string::npos)
        GTEST_SKIP() << "as the unprivileged user:\n" << output.substr(0, skipped);
}

// Returns true with nothing changed in an ordinary run, and in a child that was not started by
// root.
bool BecomeUnprivilegedIfAsked()
{
    if (!InUnprivilegedChild() || geteuid() != 0)
        return true;
    // The user is changed last: once root is given up, the process may no longer change its
    // groups.
    if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0)
        return false;
    // A changed user makes the process undumpable, which keeps the leak checker of a sanitizer
    // build from inspecting it at exit.
    prctl(PR_SET_DUMPABLE, 1);
    return true;
}

// Sets the modes of a tree from the bottom up. Both folder modes in use, 0555 and 0755, keep the
// read and search bits, so the tree can be walked while it is read-only as well. Errors of the
// listing's opening and of chmod are passed over.
static void SetTreeModes(const std::filesystem::path& path, mode_t folders, mode_t files)
{
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ignored);
    // A link's mode is its target's: a link is left alone, wherever it points.
    if (std::filesystem::is_symlink(status))
        return;
    const bool folder = std::filesystem::is_directory(status);
    if (folder) {
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
            SetTreeModes(entry.path(), folders, files);
    }
    chmod(path.c_str(), folder ? folders : files);
}

// Mode bits do not hold root back, so a test started as root sees writes denied only in the child
// of RunAsUnprivileged.
CReadOnlyTree::CReadOnlyTree(std::string path) : m_path(std::move(path))
{
    SetTreeModes(m_path, 0555, 0444);
}

// The earlier modes are not remembered: a file that was 0755 before comes back as 0644, without
// its execute bits.
CReadOnlyTree::~CReadOnlyTree()
{
    SetTreeModes(m_path, 0755, 0644);
}
