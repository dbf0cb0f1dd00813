#include "platform/Process.h"

#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <vector>

namespace Platform {

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

DWORD GetUsableProcessorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<DWORD>(count) : 1;
}

void UseBinaryStandardOutput()
{
    // POSIX streams have no text mode.
}

std::string GetUserName()
{
    // The account of the effective user, not $USER or $LOGNAME, which anyone can set.
    const uid_t user = geteuid();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return std::to_string(user);
}

}  // namespace Platform
