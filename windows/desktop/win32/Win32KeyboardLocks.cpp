/*
 * Fills the caller's states from GetKeyState's low bit, ignoring the high bit, which means held
 * down.
 */
#include "windows/desktop/win32/Win32KeyboardLocks.h"

#include "platform/win32/Win32Api.h"

BOOL CWin32KeyboardLocks::Read(CStates& states)
{
    states.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    states.num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    states.scroll = (GetKeyState(VK_SCROLL) & 1) != 0;
    return TRUE;
}
