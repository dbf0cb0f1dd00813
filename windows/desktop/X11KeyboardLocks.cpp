/*
 * Asks the X server for the state of three named keyboard indicators. Create settles the XKB
 * version and turns the names into atoms once; Read then sends those atoms at each call. The
 * connection is borrowed, so it must outlive the object. Places 0, 1 and 2 mean Caps, Num and
 * Scroll in each array here, and their order must stay the same throughout.
 */
#include "windows/desktop/X11KeyboardLocks.h"

#include <xcb/xcb.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kIndicatorNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};

}  // namespace

std::unique_ptr<CKeyboardLocks> CX11KeyboardLocks::Create(xcb_connection_t* connection)
{
    if (!connection)
        return nullptr;
    // The server accepts other XKB requests only after this one, so it has to precede any Read on
    // the connection.
    xcb_xkb_use_extension_reply_t* xkb = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr);
    const bool supported = xkb && xkb->supported;
    free(xkb);
    if (!supported)
        return nullptr;
    // As in Read, the requests are sent before the first reply is awaited. The 0 (only_if_exists)
    // has the server create a missing atom, so the name has one even if no keymap has used it yet.
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(strlen(kIndicatorNames[i])),
                                     kIndicatorNames[i]);
    unsigned names[3] = {};
    for (int i = 0; i < 3; ++i) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        names[i] = atom ? unsigned(atom->atom) : unsigned(XCB_ATOM_NONE);
        free(atom);
    }
    return std::unique_ptr<CKeyboardLocks>(new CX11KeyboardLocks(connection, names));
}

CX11KeyboardLocks::CX11KeyboardLocks(xcb_connection_t* connection, const unsigned (&names)[3])
    : m_connection(connection)
{
    memcpy(m_names, names, sizeof m_names);
}

BOOL CX11KeyboardLocks::Read(CStates& states)
{
    // The three requests go out together: one round trip to the server.
    xcb_xkb_get_named_indicator_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_xkb_get_named_indicator(
            m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
            XCB_XKB_ID_DFLT_XI_ID, m_names[i]);
    BOOL* targets[3] = {&states.caps, &states.num, &states.scroll};
    BOOL read = TRUE;
    for (int i = 0; i < 3; ++i) {
        xcb_xkb_get_named_indicator_reply_t* reply =
            xcb_xkb_get_named_indicator_reply(m_connection, cookies[i], nullptr);
        // A keymap without the indicator: that lock cannot be on.
        *targets[i] = reply && reply->found && reply->on ? TRUE : FALSE;
        // A missing reply makes the result FALSE, but the loop goes on, so that the remaining
        // replies are fetched and freed and all three states are set.
        read = read && reply;
        free(reply);
    }
    return read;
}
