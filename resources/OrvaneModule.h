// The program's own module: its string table. The program records it at start
// (RecordOwnModule) so that message numbers of source 1 find these texts.
#pragma once

#include "platform/Module.h"

const Platform::CModule& GetOrvaneModule();

// The program's title: the caption of its message boxes.
inline constexpr char kProgramTitle[] = "Orvane";
