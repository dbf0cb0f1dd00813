#include "fuzz/FuzzScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path)
{
    fprintf(stderr, "fuzz scratch: %s %s: %s\n", what, path.c_str(), strerror(errno));
    abort();
}

// ORVANE_FUZZ_SCRATCH when set, else /dev/shm when it is a writable directory, else TMPDIR,
// else /tmp.
std::string ScratchParent()
{
    if (const char* chosen = getenv("ORVANE_FUZZ_SCRATCH"); chosen && *chosen)
        return chosen;
    if (access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    const char* temporary = getenv("TMPDIR");
    return temporary && *temporary ? temporary : "/tmp";
}

// Closes every descriptor but keep, so that the watcher holds no file of the fuzzing process
// open (a pipe end it kept would never report the end).
void CloseAllBut(int keep)
{
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return;
    const int own = dirfd(descriptors);
    while (const dirent* entry = readdir(descriptors)) {
        const int fd = atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != keep && fd != own)
            close(fd);
    }
    closedir(descriptors);
}

}  // namespace

CFuzzScratch::CFuzzScratch()
{
    std::string pattern = ScratchParent() + "/orvane-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("cannot make", pattern);
    m_directory = pattern;
    StartWatcher();
}

void CFuzzScratch::StartWatcher() const
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        Fail("cannot watch", m_directory);
    const pid_t watcher = fork();
    if (watcher < 0)
        Fail("cannot watch", m_directory);
    if (watcher == 0) {
        // The read end sees end of file once every copy of the write end is closed, that is
        // when the fuzzing process (and any child it forked) has ended.
        CloseAllBut(ends[0]);
        signal(SIGINT, SIG_IGN);
        setsid();
        char byte;
        while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
        _exit(0);
    }
    close(ends[0]);
    // The write end stays open, unused, for the life of the process.
}

CFuzzScratch::~CFuzzScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

CFuzzScratch& CFuzzScratch::Get()
{
    static CFuzzScratch scratch;
    return scratch;
}

std::string CFuzzScratch::Path(const char* name) const
{
    return m_directory + "/" + name;
}

std::string CFuzzScratch::Write(const char* name, const uint8_t* data, size_t size) const
{
    const std::string path = Path(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Fail("cannot create", path);
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            Fail("cannot write", path);
        done += size_t(put);
    }
    close(fd);
    return path;
}
