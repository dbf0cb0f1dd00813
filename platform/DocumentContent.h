// The parts of the document-file rule (DocumentFile.h) that look at a file's name and its first
// bytes rather than at the system's view of it.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform {

// The first read of a file: every signature IsRunnableSignature knows and, mostly, the first
// group of a desktop entry (behind longer comments the file is read on).
constexpr DWORD kDocumentHeadBytes = 4096;

// Programs, scripts and libraries by their first bytes: ELF, "#!", a DOS/Windows executable
// ("MZ").
bool IsRunnableSignature(const std::string& head);

bool EndsWithNoCase(const std::string& text, const char* end);

// The document-file rule's refusal: FALSE with ERROR_ACCESS_DENIED.
BOOL RefuseDocument();

class CFileHandle;

// The last steps of the rule on every system: the open file's first bytes, and its first group
// where they begin with comments (the file is closed after them), then the type the desktop
// registers for typePath, judged by its ancestry (IsRunnableDocumentType). TRUE with
// ERROR_SUCCESS when none makes it a program; a read that fails is FALSE with its error.
BOOL CheckDocumentHeadAndType(CFileHandle& file, const char* typePath);

}  // namespace Platform
