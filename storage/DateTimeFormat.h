// Display text of a date record in the user's locale.
#pragma once

#include <string>

#include "platform/Types.h"

// The short date, and unless dateOnly one blank and the time; an empty text when the date
// cannot be formatted. Returns output.
char* FormatDateTime(const SYSTEMTIME& time, char* output, int size, BOOL dateOnly);

// The date as "YYYY-MM-DD" and unless dateOnly " HH:MM:SS", whatever the locale: for files and
// for the outputs that scripts read and sort.
std::string FormatSortableDateTime(const SYSTEMTIME& time, BOOL dateOnly);
