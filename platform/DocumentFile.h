// The rule for files that Display, Print and the resubmit dialog's View hand to the desktop. Their
// names come from queue tables that every user of the share can write, so a name must not make
// the desktop run something: only a regular file qualifies (looked at before it is opened, so a
// FIFO cannot hang the window; a symbolic link is not one), and never a program, a script, a
// shared library or a launcher. Those are judged by what the file is, not by its mode bits (a
// share mounted from a Windows server shows every file as executable): its first bytes (ELF,
// "#!", a DOS/Windows executable, a desktop entry however many comments open it), a ".desktop"
// name, and the type the desktop gives it (xdg-mime), with every type that type is a kind of.
// The file is judged by its own path, every directory link and ".." on the way resolved, which
// is also the path the desktop is handed (ShellExecuteDocument). Windows runs files by their
// extension, so there every extension the shell would run (PATHEXT's and the launchers',
// scripts' and installers') is refused as well, and a device or pipe name is no regular file.
#pragma once

#include "platform/Types.h"

namespace Platform {

// TRUE when the file may be handed to the desktop. FALSE with the last error set: the system's
// code when it cannot be found or opened (opened for reading with read and write sharing),
// ERROR_ACCESS_DENIED when it is no regular file or is something the desktop would run.
BOOL CheckDocumentFile(const char* path);

// The desktop types of programs, scripts, libraries, launchers and installers: a listed type,
// an alias of one, or a type the shared MIME database makes a subclass of one.
BOOL IsRunnableDocumentType(const char* mimeType);

}  // namespace Platform
