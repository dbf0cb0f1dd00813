// Windows: the lock states as the thread's keyboard state holds them (GetKeyState's toggle bit),
// which the system keeps for the thread that reads the window's keys.
#pragma once

#include "windows/desktop/KeyboardLocks.h"

class CWin32KeyboardLocks : public CKeyboardLocks {
public:
    BOOL Read(CStates& states) override;
};
