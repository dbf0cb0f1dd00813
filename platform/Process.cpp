#include "platform/Process.h"

#include <unistd.h>

namespace Platform {

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

void UseBinaryStandardOutput()
{
    // POSIX streams have no text mode.
}

}  // namespace Platform
