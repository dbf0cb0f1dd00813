// The record list's temporary files: the extracts of its reports, deleted when the list goes
// (a preview may still be showing a report, so they live as long as the list, not the job).
#pragma once

#include <string>
#include <vector>

class CTemporaryFiles {
public:
    CTemporaryFiles() = default;
    ~CTemporaryFiles();
    CTemporaryFiles(const CTemporaryFiles&) = delete;
    CTemporaryFiles& operator=(const CTemporaryFiles&) = delete;

    void Add(const std::string& path) { m_paths.push_back(path); }
    const std::vector<std::string>& GetPaths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};
