// The calling process.
#pragma once

#include "platform/Types.h"

namespace Platform {

DWORD GetCurrentProcessId();

}  // namespace Platform
