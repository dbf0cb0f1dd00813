// The progress of a load on standard error, for --progress: "PROGRAM: n of m records read"
// lines, at most one a second while the load runs, and one when it ends (also when it was cut
// short). Never stops a load.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/Types.h"
#include "query/LoadProgress.h"

class CConsoleProgress : public CLoadProgress {
public:
    static constexpr DWORD kLineInterval = 1000;  // milliseconds between lines

    CConsoleProgress(const char* program, FILE* output) : m_program(program), m_output(output) {}

    void OnLoadBegin(uint64_t total) override;
    BOOL OnLoadProgress(uint64_t read, uint64_t total) override;
    void OnLoadEnd(uint64_t read, uint64_t total) override;

private:
    void PrintLine(uint64_t read, uint64_t total);

    const char* m_program;
    FILE* m_output;
    DWORD m_lastLine = 0;
};
