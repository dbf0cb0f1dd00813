/*
 * Mounts a pass-through disk by running an outside program and takes it down with fusermount3. The
 * constructor checks its needs in turn and stops at the first one lacking, with the reason in
 * m_whyNone and m_mountPoint still empty. Only a zero exit of the mounting program fills
 * m_mountPoint, and the destructor unmounts nothing unless it is filled.
 */
#include "tests/TestDisk.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tests/TestSupport.h"

namespace {

const char* const kUnmount = "/usr/bin/fusermount3";

// Runs the program with every standard descriptor on /dev/null and waits for it: a program that
// forks into the background must not keep a pipe of the test's open.
int RunDetached(const std::vector<std::string>& argv)
{
    // The pointers borrow the characters of argv, which outlives the call. posix_spawn wants them
    // non-const and ended by a null.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The program never started, so there is no child to wait for.
    if (rc != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // An end by a signal also gives -1, so a caller that tests for 0 takes it as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CTestDisk::CTestDisk(const std::string& program, const std::string& folder, long long capacity,
                     long delayMicroseconds)
{
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_whyNone = "/dev/fuse is missing or not usable here";
        return;
    }
    if (access(kUnmount, X_OK) != 0) {
        m_whyNone = std::string(kUnmount) + " is missing (Debian package fuse3)";
        return;
    }
    if (access(program.c_str(), X_OK) != 0) {
        m_whyNone = program + " was not built (libfuse3 missing)";
        return;
    }
    const std::string root = folder + "/files";
    const std::string mountPoint = folder + "/disk";
    // MakeDirectory is false for a folder that already exists too, so the same folder cannot serve
    // a second disk.
    if (!MakeDirectory(root) || !MakeDirectory(mountPoint)) {
        m_whyNone = "the disk's folders cannot be made in " + folder;
        return;
    }
    // The program forks into the background once the disk is mounted.
    const int status = RunDetached({program, "--root", root, "--delay-us", std::to_string(delayMicroseconds), "--capacity",
                                    std::to_string(capacity), mountPoint, "-o", "auto_unmount"});
    if (status != 0) {
        m_whyNone = program + " cannot mount a disk here (exit " + std::to_string(status) + ")";
        return;
    }
    m_mountPoint = mountPoint;
}

CTestDisk::~CTestDisk()
{
    if (!m_mountPoint.empty())
        RunDetached({kUnmount, "-u", m_mountPoint});
}
