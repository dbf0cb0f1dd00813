// A small or slow disk for the tests of a full disk or of a program caught half-way, made
// without root and without a mount of the system's own: orvane-slow-share (FUSE) passes a folder
// through with a capacity, so that writes beyond it are cut short and then fail with ENOSPC as on
// a real disk, and a wait before every request. Mounted in the test's own temporary directory,
// unmounted with the object (and by FUSE itself should the test die).
#pragma once

#include <string>

class CTestDisk {
public:
    // program: orvane-slow-share; folder: an empty folder of the test's, which holds the
    // disk's files and its mount point; capacity in bytes (0: none), the wait in microseconds.
    CTestDisk(const std::string& program, const std::string& folder, long long capacity,
              long delayMicroseconds = 0);
    ~CTestDisk();
    CTestDisk(const CTestDisk&) = delete;
    CTestDisk& operator=(const CTestDisk&) = delete;

    // Why no disk could be made here (no usable /dev/fuse, no fusermount3, the program not
    // built); empty when it is mounted.
    const std::string& WhyNone() const { return m_whyNone; }
    // The folder to write into.
    const std::string& Path() const { return m_mountPoint; }

private:
    std::string m_mountPoint;
    std::string m_whyNone;
};
