// The parts of the document-file rule (DocumentFile.h) that look at a file's name and its first
// bytes rather than at the system's view of it.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

// Enough of a file's beginning for every signature IsRunnableContent knows and a desktop
// entry's comments.
constexpr DWORD kDocumentHeadBytes = 4096;

// Programs, scripts, libraries and launchers by their first bytes: ELF, "#!", a DOS/Windows
// executable ("MZ"), a desktop entry.
bool IsRunnableContent(const std::string& head);

bool EndsWithNoCase(const std::string& text, const char* end);

// The document-file rule's refusal: FALSE with ERROR_ACCESS_DENIED.
BOOL RefuseDocument();

class CFileHandle;

// The last steps of the rule on every system: the open file's first bytes (the file is closed
// after them) and the type the desktop registers for typePath. TRUE with ERROR_SUCCESS when
// neither makes it a program; a read that fails is FALSE with its error.
BOOL CheckDocumentHeadAndType(CFileHandle& file, const char* typePath);

}  // namespace Platform
