// A program started with an argument vector (posix_spawnp, searched on PATH, never through a
// shell), its standard input from /dev/null and, when asked, its standard output captured. The
// caller waits for it a bounded time; a child still running then is handed to a reaper thread
// that waits for it, so no child ever stays a zombie and none holds up the caller.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform {

class CChildProcess {
public:
    // kCaptureOutput: standard output goes to a pipe that WaitForExit reads; otherwise to
    // /dev/null. Standard error is inherited.
    static constexpr DWORD kCaptureOutput = 0x1;
    // kOwnSession: the child starts a session of its own, so a viewer it leaves behind does not
    // go with the terminal that started this program.
    static constexpr DWORD kOwnSession = 0x2;

    CChildProcess() = default;
    // A child still running is detached (reaped in the background).
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts argv[0] found on PATH. FALSE with the last error set (ERROR_FILE_NOT_FOUND when no
    // such program exists, ERROR_NOT_ENOUGH_MEMORY when no process can be made).
    BOOL Start(const std::vector<std::string>& argv, DWORD flags);
    // Waits at most timeoutMs for the child to end, reading its output meanwhile. TRUE when it
    // ended: exitCode is its exit status, or 128 + the signal that ended it. FALSE when it is
    // still running (it stays this object's until Detach or destruction).
    BOOL WaitForExit(DWORD timeoutMs, int& exitCode);
    // Hands a running child to a reaper thread; nothing happens for an ended one.
    void Detach();
    // Kills a running child and reaps it.
    void Kill();

    // What the child wrote to its standard output so far (with kCaptureOutput).
    const std::string& GetOutput() const { return m_output; }
    pid_t GetProcessId() const { return m_pid; }

private:
    void CloseOutput();
    BOOL Reap(int options, int& exitCode);

    pid_t m_pid = -1;
    int m_outputFd = -1;
    std::string m_output;
};

}  // namespace Platform
