// Failure helpers that set, or keep, the thread's last-error value.
#pragma once

#include "platform/FileHandle.h"
#include "platform/Types.h"

// Sets the last-error value and returns FALSE.
BOOL FailWith(DWORD error);
// Closes the handle and restores the last-error value found before; returns FALSE.
BOOL CloseKeepError(Platform::CFileHandle& handle);
// Frees memory taken with malloc and restores the last-error value found before.
void FreeKeepError(void* memory);
