// The file side of the profile functions: a settings file read whole and replaced whole.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

// The file's bytes; a missing file is an empty one. FALSE with the last error set when the file
// exists but cannot be read.
BOOL ReadProfileFile(const std::string& native, std::string& text);

// Replaces the file through a temporary file beside it, so that a crash leaves either the old
// or the new file, never half of one.
BOOL ReplaceProfileFile(const std::string& native, const std::string& bytes);

}  // namespace Platform
