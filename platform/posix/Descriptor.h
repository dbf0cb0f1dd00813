// Descriptors that the platform layer opens. Each is 3 or above and closed on exec: a program
// started with a standard descriptor closed would otherwise get its first table or query file
// as descriptor 0, 1 or 2, and its own output would then be written into that file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/Types.h"

namespace Platform {

// open(2) with O_CLOEXEC added, tried again when interrupted, the descriptor moved above the
// standard ones. -1 with errno set when it fails.
int OpenDescriptor(const char* path, int flags, mode_t mode = 0);

// Moves a descriptor below 3 to the lowest free number from 3 on, close-on-exec, and closes
// the old one; a descriptor of 3 or above is returned as it is. -1 with errno (the descriptor
// closed) when no descriptor is free.
int KeepAboveStandard(int fd);

// The whole of a small file that cannot be sized beforehand (/proc files report 0), read
// through a descriptor of this layer: FALSE with the last error when it cannot be opened or
// read, or when it is longer than limit (ERROR_INVALID_DATA).
BOOL ReadSmallFile(const char* nativePath, size_t limit, std::string& text);

}  // namespace Platform
