/*
 * Starts a program with posix_spawnp, optionally captures its standard output through a pipe, and
 * collects its exit code. Start leaves the child's id in m_pid and the pipe's read end in
 * m_outputFd; WaitForExit drains the pipe into m_output and then reaps through Reap, which sets
 * m_pid back to -1. Detach and Kill are the other ways to give the child up, and each sees to it
 * that the child is reaped, so no zombie stays.
 */
#include "platform/posix/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/Clock.h"
#include "platform/LastError.h"

extern char** environ;

namespace Platform {

namespace {

// The wait looks at the child this often while no output arrives.
constexpr int kPollSliceMs = 5;
// Signals whose handling the child gets back at their defaults.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP};

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by a signal reports as shells do: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 128;
}

// The spawn attributes: default signal handling, an empty signal mask, optionally a session of
// its own.
int MakeAttributes(posix_spawnattr_t& attributes, DWORD flags)
{
    int error = posix_spawnattr_init(&attributes);
    if (error != 0)
        return error;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kDefaultSignals)
        sigaddset(&defaults, signal);
    sigset_t empty;
    sigemptyset(&empty);
    short spawnFlags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (flags & CChildProcess::kOwnSession)
        spawnFlags |= POSIX_SPAWN_SETSID;
    error = posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &empty);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes, spawnFlags);
    return error;
}

}  // namespace

CChildProcess::~CChildProcess()
{
    // The child is not killed; if it still runs, it goes on without this object.
    Detach();
    CloseOutput();
}

BOOL CChildProcess::Start(const std::vector<std::string>& argv, DWORD flags)
{
    // One child at a time: a new one can start only after the last was reaped or detached.
    if (m_pid > 0 || argv.empty()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    m_output.clear();
    int pipeFds[2] = {-1, -1};
    if ((flags & kCaptureOutput) && pipe2(pipeFds, O_CLOEXEC) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = posix_spawn_file_actions_init(&actions);
    if (error == 0) {
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (error == 0)
            error = pipeFds[1] >= 0
                        ? posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO)
                        : posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                                           O_WRONLY, 0);
        // Descriptors of this program that lack close-on-exec stay out of the child.
        if (error == 0)
            error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        if (error == 0)
            error = MakeAttributes(attributes, flags);
        if (error == 0) {
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            // The list must end in null; the pointers borrow the strings of argv, which outlive
            // the call.
            args.push_back(nullptr);
            pid_t pid = -1;
            error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
            if (error == 0)
                m_pid = pid;
            posix_spawnattr_destroy(&attributes);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // The parent's copy of the write end must go, or the read in WaitForExit would never see the
    // end of the output.
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (error != 0) {
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(error));
        return FALSE;
    }
    // Stays -1 without capture, which makes WaitForExit skip the pipe.
    m_outputFd = pipeFds[0];
    return TRUE;
}

BOOL CChildProcess::WaitForExit(DWORD timeoutMs, int& exitCode)
{
    if (m_pid <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const DWORD start = GetTickCount();
    for (;;) {
        if (m_outputFd >= 0) {
            pollfd output = {m_outputFd, POLLIN, 0};
            // A hang-up also counts as ready, so the read then returns 0 and closes the pipe.
            if (poll(&output, 1, kPollSliceMs) > 0) {
                char buffer[4096];
                const ssize_t got = read(m_outputFd, buffer, sizeof buffer);
                if (got > 0)
                    m_output.append(buffer, static_cast<size_t>(got));
                else if (got == 0 || errno != EINTR)
                    CloseOutput();
                continue;
            }
        }
        // The output is read to its end before the exit counts, so nothing written is lost.
        if (m_outputFd < 0 && Reap(WNOHANG, exitCode))
            return TRUE;
        // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // On a timeout the child stays owned, so the caller may wait again, detach or kill it.
        if (GetTickCount() - start >= timeoutMs)
            return FALSE;
        if (m_outputFd < 0)
            Sleep(kPollSliceMs);
    }
}

BOOL CChildProcess::Reap(int options, int& exitCode)
{
    int status = 0;
    pid_t done;
    do
        done = waitpid(m_pid, &status, options);
    while (done < 0 && errno == EINTR);
    // Only WNOHANG gives 0: the child still runs and m_pid is kept.
    if (done == 0)
        return FALSE;
    exitCode = done == m_pid ? ExitCodeOf(status) : 128;
    m_pid = -1;
    return TRUE;
}

void CChildProcess::Detach()
{
    if (m_pid <= 0)
        return;
    int exitCode = 0;
    if (Reap(WNOHANG, exitCode))
        return;
    // The thread gets its own copy of the id because this object may be gone before the child
    // ends.
    const pid_t pid = m_pid;
    m_pid = -1;
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void CChildProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int exitCode = 0;
    // Blocks until the killed child is collected.
    Reap(0, exitCode);
    CloseOutput();
}

void CChildProcess::CloseOutput()
{
    if (m_outputFd >= 0)
        close(m_outputFd);
    m_outputFd = -1;
}

}  // namespace Platform
