// Opening and printing a document through the desktop. On POSIX systems the document's type and
// its associated application are asked of xdg-mime, the document is opened with xdg-open and
// printed with lp; each program is started with an argument vector (no shell) and the file's
// absolute path, so a name can never be read as an option. On Windows the verb goes to
// ShellExecuteEx with the file's full name on disk and no parameters, and the type is the one
// registered for its extension. The viewer is never waited for: it is given a short time to
// report a failure and runs on otherwise.
//
// Results follow the shell's numbering: above 32 is success, these at or below are failures.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

constexpr int SHELL_SUCCESS = 42;
constexpr int SE_ERR_OUT_OF_RESOURCES = 0;  // no process could be made
constexpr int SE_ERR_FNF = 2;               // the file could not be found
constexpr int SE_ERR_PNF = 3;               // its directory could not be found
constexpr int SE_ERR_BAD_FORMAT = 11;       // the application is not a valid program
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;  // the association names no usable application
constexpr int SE_ERR_ACTION_FAILED = 29;    // the application failed the action
constexpr int SE_ERR_NOASSOC = 31;          // no application is associated with the type

enum class ShellVerb { Open, Print };

// Carries out the verb on the file (a native path, or a Windows path that NativePath
// translates): Open asks xdg-mime for the file's type and its default application, then runs
// xdg-open; Print runs lp (on Windows: the association's "open" or "print" verb, the printing
// application started minimised). Returns SHELL_SUCCESS or one of the codes above.
int ShellExecuteDocument(ShellVerb verb, const char* path);
// What the user is told for a failed result of ShellExecuteDocument (the record list's Display
// and the resubmit dialog's View).
const char* GetShellErrorText(int result);

// The file's MIME type as xdg-mime reports it ("image/tiff"; on Windows the Content Type
// registered for its extension); FALSE when xdg-mime cannot be run or names none.
BOOL QueryDocumentType(const char* nativePath, std::string& type);

// How long xdg-open and lp (on Windows the started application) are given to report a failure
// before they count as started well (default 1500 ms); and how long an xdg-mime query may take
// before it is given up (5000 ms; Windows asks its registry, which needs no wait).
void SetShellWaits(DWORD startMs, DWORD queryMs);

}  // namespace Platform
