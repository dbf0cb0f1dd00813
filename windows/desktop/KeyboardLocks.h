// The states of the keyboard's Caps Lock, Num Lock and Scroll Lock. Qt has no portable query:
// each windowing system gives them its own way, and some not at all (Wayland tells them only
// to the window that has the keyboard, through events Qt keeps to itself; the offscreen
// platform has no keyboard).
#pragma once

#include <memory>

#include "platform/Types.h"

class CKeyboardLocks {
public:
    struct CStates {
        BOOL caps = FALSE;
        BOOL num = FALSE;
        BOOL scroll = FALSE;
    };

    virtual ~CKeyboardLocks() = default;
    // The states now; FALSE when they cannot be read.
    virtual BOOL Read(CStates& states) = 0;

    // The reader of the platform the application runs on; null where the states cannot be
    // known.
    static std::unique_ptr<CKeyboardLocks> ForPlatform();
};
