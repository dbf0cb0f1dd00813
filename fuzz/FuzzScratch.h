// The scratch directory of one fuzzing process, where each input becomes the file that the code
// under test opens. It lies on a memory file system when there is one, so that the flushes of
// the code under test cost nothing, and it goes with everything in it when the process ends: a
// small watcher process removes it when the fuzzing process is gone, however it ended (a failed
// check aborts, a sanitizer report or a timeout exits without running any destructor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CFuzzScratch {
public:
    CFuzzScratch();
    ~CFuzzScratch();
    CFuzzScratch(const CFuzzScratch&) = delete;
    CFuzzScratch& operator=(const CFuzzScratch&) = delete;

    // The one scratch directory of this process.
    static CFuzzScratch& Get();

    std::string Path(const char* name) const;
    // Replaces the file's contents with the bytes; returns its path.
    std::string Write(const char* name, const uint8_t* data, size_t size) const;

private:
    // Starts the process that waits for this one to end and then removes the directory.
    void StartWatcher() const;

    std::string m_directory;
};
