// Display text of a date record in the user's locale.
#pragma once

#include "platform/Types.h"

// The short date, and unless dateOnly one blank and the time; an empty text when the date
// cannot be formatted. Returns output.
char* FormatDateTime(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly);
