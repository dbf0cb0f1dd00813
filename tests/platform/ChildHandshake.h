// A child process of the test program that does something, reports that it is done and keeps
// its state until the parent lets it go: two pipes, no sleeps.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/TestSupport.h"

class CChildHandshake {
public:
    CChildHandshake() = default;
    ~CChildHandshake() { Finish(); }
    CChildHandshake(const CChildHandshake&) = delete;
    CChildHandshake& operator=(const CChildHandshake&) = delete;

    // Starts the child with its two pipe ends before args; returns what it reported: true when
    // it did its work.
    bool Start(const char* name, std::vector<std::string> args)
    {
        return Launch(name, std::move(args)) && AwaitReport();
    }

    // Start in two steps, for several children that are to run at the same time.
    bool Launch(const char* name, std::vector<std::string> args)
    {
        int ready[2], release[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return false;
        if (pipe2(release, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            return false;
        }
        // Only the child's ends cross exec.
        fcntl(ready[1], F_SETFD, 0);
        fcntl(release[0], F_SETFD, 0);
        args.insert(args.begin(), {std::to_string(ready[1]), std::to_string(release[0])});
        m_pid = SpawnChild(name, args);
        close(ready[1]);
        close(release[0]);
        m_ready = ready[0];
        m_release = release[1];
        return m_pid > 0;
    }

    bool AwaitReport()
    {
        char answer = 0;
        const bool reported = m_ready >= 0 && read(m_ready, &answer, 1) == 1;
        if (m_ready >= 0)
            close(m_ready);
        m_ready = -1;
        return reported && answer == '1';
    }

    // Lets the child end and waits for it; its exit status.
    int Finish()
    {
        if (m_release >= 0)
            close(m_release);
        m_release = -1;
        const int status = m_pid > 0 ? WaitChild(m_pid) : -1;
        m_pid = -1;
        return status;
    }

    // In the child: report success or failure, then wait until the parent finishes it.
    static int ReportAndWait(const std::vector<std::string>& args, bool success)
    {
        const int readyFd = std::stoi(args.at(0));
        const int releaseFd = std::stoi(args.at(1));
        const char answer = success ? '1' : '0';
        if (write(readyFd, &answer, 1) != 1)
            return 2;
        close(readyFd);
        char ignored;
        while (read(releaseFd, &ignored, 1) > 0) {
        }
        return success ? 0 : 1;
    }

private:
    pid_t m_pid = -1;
    int m_ready = -1;
    int m_release = -1;
};
