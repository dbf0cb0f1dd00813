// The main window's placement as the settings file keeps it ("Placement", 44 bytes): the
// platform's placement record of length, flags, show state, minimized and maximized positions
// and the normal rectangle, 32-bit values each.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class QWidget;
class CSettingsFile;

class CWindowPlacement {
public:
    // Show states of the record.
    static constexpr int32_t SW_HIDE = 0;
    static constexpr int32_t SW_SHOWNORMAL = 1;
    static constexpr int32_t SW_SHOWMINIMIZED = 2;
    static constexpr int32_t SW_SHOWMAXIMIZED = 3;

    int32_t length = sizeof(CWindowPlacement);
    int32_t flags = 0;
    int32_t showCmd = SW_SHOWNORMAL;
    int32_t minX = -1;
    int32_t minY = -1;
    int32_t maxX = -1;
    int32_t maxY = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // The window's placement now: its normal (restored) geometry and whether it is maximized or
    // minimized.
    static CWindowPlacement Read(const QWidget& window);
    // FALSE when the settings hold no placement or one that does not read back whole.
    BOOL Load(const CSettingsFile& settings);
    BOOL Store(const CSettingsFile& settings) const;
    // Gives the window its normal geometry and shows it maximized or normal. A minimized or
    // hidden state is shown normal, and a rectangle that lies on no screen is moved onto the
    // nearest one (and cut to its size), so the window can always be reached.
    void Apply(QWidget& window) const;
};

static_assert(sizeof(CWindowPlacement) == 44, "the settings file's placement record has 44 bytes");
