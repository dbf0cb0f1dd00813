// The record list's temporary files: the extracts of its reports, deleted when the list goes
// (a preview may still be showing a report, so they live as long as the list, not the job).
// Each is held open for as long as the list lives, shared for reading and writing but not for
// deletion: another copy of the program that removes the extracts earlier runs left behind
// (CPxQueueDoc::RemoveLeftExtracts) cannot delete one that is still in use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FileHandle.h"

class CTemporaryFiles {
public:
    CTemporaryFiles() = default;
    ~CTemporaryFiles();
    CTemporaryFiles(const CTemporaryFiles&) = delete;
    CTemporaryFiles& operator=(const CTemporaryFiles&) = delete;

    void Add(const std::string& path);
    const std::vector<std::string>& GetPaths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
    // The handles that keep the files from deletion by others, one per path.
    std::vector<std::unique_ptr<Platform::CFileHandle>> m_holds;
};
