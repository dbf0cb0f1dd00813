// The messages for the shell's failure codes, the same on every system.
#include "platform/Shell.h"

namespace Platform {

// Returns a string literal, so the pointer stays valid for the program's whole run and must not be
// freed. A value without its own case, a success value included, gets the default text, so call
// this only after a failure.
const char* GetShellErrorText(int result)
{
    switch (result) {
    case SE_ERR_OUT_OF_RESOURCES:
        return "Not enough memory or resources available";
    case SE_ERR_FNF:
        return "The specified file could not be found";
    case SE_ERR_PNF:
        return "The specified path could not be found";
    case SE_ERR_BAD_FORMAT:
        return "The .EXE file is invalid";
    case SE_ERR_ASSOCINCOMPLETE:
        return "The filename association is incomplete or invalid";
    case SE_ERR_NOASSOC:
        return "There is no application associated for that extension";
    default:
        return "An error occured during display/print";
    }
}

}  // namespace Platform
