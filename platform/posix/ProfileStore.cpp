#include "platform/ProfileStore.h"

#include <cstdint>

#include "platform/posix/Descriptor.h"
#include "platform/LastError.h"

namespace Platform {

BOOL ReadProfileFile(const std::string& native, std::string& text)
{
    if (ReadSmallFile(native.c_str(), SIZE_MAX, text))
        return TRUE;
    // A missing file is an empty one.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace Platform
