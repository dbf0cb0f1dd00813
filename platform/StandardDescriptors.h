// The first call of every program's main(): a program started from cron or a service may find
// standard input, output or error closed. Each closed one gets /dev/null opened read-only, so
// that the number stays taken (no file opened later can become it) and writing to it fails as
// writing to a lost terminal does, where /dev/null opened for writing would swallow the output
// and report success.
#pragma once

#include <cstdio>

namespace Platform {

void ProtectStandardDescriptors();

// Whether the stream writes to a terminal (a console on Windows), which would act on the
// control bytes it is given rather than keep them.
bool IsTerminal(FILE* stream);

}  // namespace Platform
