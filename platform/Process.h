// The calling process.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

DWORD GetCurrentProcessId();

// The processors this process may run on (at least 1): those of its affinity, not all the
// machine's, so that work shared out among threads fits what a pinned process has.
DWORD GetUsableProcessorCount();

// Standard output takes the bytes as they are written: on Windows it is switched out of text
// mode, which would write every line break as CR LF; elsewhere there is nothing to switch.
void UseBinaryStandardOutput();

// The name of the user this process runs as (the login name; on Windows the account name), for
// records of who did what. The user's number when the system has no name for it.
std::string GetUserName();

}  // namespace Platform
