// The first call of every program's main(): a program started from cron or a service may find
// standard input, output or error closed. Each closed one gets /dev/null opened read-only, so
// that the number stays taken (no file opened later can become it) and writing to it fails as
// writing to a lost terminal does, where /dev/null opened for writing would swallow the output
// and report success.
#pragma once

namespace Platform {

void ProtectStandardDescriptors();

}  // namespace Platform
