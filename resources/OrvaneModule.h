// The program's own module: its string table. The program records it at start
// (RecordOwnModule) so that message numbers of source 1 find these texts.
#pragma once

#include "platform/Module.h"

const Platform::CModule& GetOrvaneModule();

// The application title (string 57344): the caption of the program's message boxes and of its
// main window.
inline constexpr char kProgramTitle[] = "Parvex Queue Manager";
