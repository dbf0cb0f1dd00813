// What every page of the query editor does with the caller's open query file: read a fresh
// definition from it right before writing its own section (so the sections that earlier pages
// wrote are kept), and report a definition or a write that failed, so that the page's apply
// fails and the sheet stays on it.
#pragma once

#include <memory>

#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "query/QueryDefinition.h"

class CQueryEditorFile {
public:
    // A new definition of the file; null, after showing the file's path followed by
    // " - is an invalid query file.", when it is not valid.
    static std::unique_ptr<CQueryDefinition> Read(Platform::CFileHandle& file);
    // Shows that the file could not be written, with the reason of the last error, which it
    // reads first.
    static void ShowWriteFailure(const Platform::CFileHandle& file);
    // Shows text through the user-interface service with an OK button.
    static void Show(const char* text);
};
