/*
 * Lets a failing caller set or preserve the error in one return statement.
 */
#include "storage/KeepError.h"

#include <cstdlib>

#include "platform/LastError.h"

BOOL FailWith(DWORD error)
{
    Platform::SetLastError(error);
    return FALSE;
}

BOOL CloseKeepError(Platform::CFileHandle& handle)
{
    // Read before Close, which may overwrite the value the caller wants to report.
    const DWORD error = Platform::GetLastError();
    handle.Close();
    Platform::SetLastError(error);
    return FALSE;
}

void FreeKeepError(void* memory)
{
    const DWORD error = Platform::GetLastError();
    free(memory);
    Platform::SetLastError(error);
}
