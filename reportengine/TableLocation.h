// Where a report job reads one of its tables: a record of 258 bytes, a 16-bit size field that
// holds 258 and the location text (255 characters and a terminator).
#pragma once

#include "platform/Types.h"

struct CTableLocation {
    static constexpr WORD kSize = 258;
    static constexpr int kTextSize = 256;

    WORD structSize = kSize;
    char location[kTextSize] = {};
};
static_assert(sizeof(CTableLocation) == CTableLocation::kSize, "the location record is 258 bytes");
