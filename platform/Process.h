// The calling process.
#pragma once

#include "platform/Types.h"

namespace Platform {

DWORD GetCurrentProcessId();

// Standard output takes the bytes as they are written: on Windows it is switched out of text
// mode, which would write every line break as CR LF; elsewhere there is nothing to switch.
void UseBinaryStandardOutput();

}  // namespace Platform
