// The files that one send request has made in the Attach directory so far: document copies, a
// send list, a key file. The request names them once it is written; a request that is not
// written would leave them behind with nothing to name them, so its writer abandons them.
#pragma once

#include <string>
#include <vector>

#include "storage/Outcome.h"

class CAttachFiles {
public:
    // A file the writer has just claimed (by its exclusive creation).
    void Add(const char* path) { m_paths.emplace_back(path); }
    // Removes every file added so far (one that cannot be removed now is left) and returns the
    // failure for the writer to return, so that the files are gone before the user reads why:
    // the given one, or the last error with the text given (none by default).
    COutcome Abandon(COutcome failure);
    COutcome Abandon(const std::string& text = std::string());
    // The request is written: its files are no longer this object's.
    void Keep() { m_paths.clear(); }

private:
    std::vector<std::string> m_paths;
};
