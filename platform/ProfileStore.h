// The file side of the profile functions: a settings file read whole (it is replaced whole by
// a CWholeFileWriter).
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

// The file's bytes; a missing file is an empty one. FALSE with the last error set when the file
// exists but cannot be read.
BOOL ReadProfileFile(const std::string& native, std::string& text);

}  // namespace Platform
