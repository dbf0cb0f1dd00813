// A window that handles commands. The main frame routes a command to the active view first,
// then to itself, then to the application; the first target that handles the id takes it. A
// command that no target handles is disabled.
#pragma once

#include "platform/Types.h"

class CCommandState;

class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // TRUE when this target handles id; it has then carried the command out.
    virtual BOOL OnCommand(UINT id) = 0;
    // TRUE when this target handles id; state then holds its enabling.
    virtual BOOL OnUpdateCommand(UINT id, CCommandState& state) = 0;
};
