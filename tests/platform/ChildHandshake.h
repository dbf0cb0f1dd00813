// A child process of the test program that does something, reports that it is done and keeps
// its state until the parent lets it go: two pipes, no sleeps.
#pragma once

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

    // Start in two steps, for several children that are to run at the same time. The pipe ends
    // in inherited cross into the child beside its own two.
    bool Launch(const char* name, std::vector<std::string> args, std::vector<intptr_t> inherited = {})
    {
        CChildPipe ready, release;
        if (!MakeChildPipe(true, ready))
            return false;
        if (!MakeChildPipe(false, release)) {
            ClosePipeEnd(ready.parentEnd);
            ClosePipeEnd(ready.childEnd);
            return false;
        }
        args.insert(args.begin(), {std::to_string(ready.childEnd), std::to_string(release.childEnd)});
        inherited.insert(inherited.end(), {ready.childEnd, release.childEnd});
        m_pid = SpawnChild(name, args, inherited);
        ClosePipeEnd(ready.childEnd);
        ClosePipeEnd(release.childEnd);
        m_ready = ready.parentEnd;
        m_release = release.parentEnd;
        return m_pid > 0;
    }

    bool AwaitReport()
    {
        char answer = 0;
        const bool reported = m_ready >= 0 && ReadPipeByte(m_ready, answer);
        ClosePipeEnd(m_ready);
        m_ready = -1;
        return reported && answer == '1';
    }

    // Lets the child end and waits for it; its exit status.
    int Finish()
    {
        ClosePipeEnd(m_release);
        m_release = -1;
        const int status = m_pid > 0 ? WaitChild(m_pid) : -1;
        m_pid = -1;
        return status;
    }

    // In the child: report success or failure, then wait until the parent finishes it.
    static int ReportAndWait(const std::vector<std::string>& args, bool success)
    {
        const intptr_t readyEnd = std::stoll(args.at(0));
        const intptr_t releaseEnd = std::stoll(args.at(1));
        if (!WritePipeByte(readyEnd, success ? '1' : '0'))
            return 2;
        ClosePipeEnd(readyEnd);
        char ignored;
        while (ReadPipeByte(releaseEnd, ignored)) {
        }
        return success ? 0 : 1;
    }

private:
    pid_t m_pid = -1;
    intptr_t m_ready = -1;
    intptr_t m_release = -1;
};
