/*
 * Answers questions about the calling process from getpid and its scheduler affinity mask, falling
 * back to one processor if the mask cannot be read.
 */
#include "platform/Process.h"

#include <sched.h>
#include <unistd.h>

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

}  // namespace Platform
