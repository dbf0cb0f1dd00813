// Lock states on X11: the XKB indicators named "Caps Lock", "Num Lock" and "Scroll Lock" of the
// core keyboard, as the keyboard's lights show them.
#pragma once

#include <memory>

#include "windows/desktop/KeyboardLocks.h"

struct xcb_connection_t;

class CX11KeyboardLocks : public CKeyboardLocks {
public:
    // The reader for the connection; null when the server has no XKB.
    static std::unique_ptr<CKeyboardLocks> Create(xcb_connection_t* connection);

    BOOL Read(CStates& states) override;

private:
    CX11KeyboardLocks(xcb_connection_t* connection, const unsigned (&names)[3]);

    xcb_connection_t* m_connection;
    unsigned m_names[3];  // the indicators' atoms: Caps, Num, Scroll
};
