// Child processes of the benchmarks: started with an argument vector (never through a shell
// unless the benchmark names one), their standard output on a file or /dev/null.
#pragma once

#include <string>
#include <vector>

// Runs argv with standard output on output (created or truncated); its exit status, or -1 when
// it could not be started or did not exit normally.
int RunChild(const std::vector<std::string>& argv, const char* output = "/dev/null");

// The peak resident memory (KiB) of one run of argv, or -1. A child's maximum counts the memory
// of the process that started it until its exec, so the run is started by /usr/bin/time, a
// small process, rather than by the benchmark; report is the file it writes the figure to.
long PeakMemoryKiB(const std::vector<std::string>& argv, const std::string& report);
