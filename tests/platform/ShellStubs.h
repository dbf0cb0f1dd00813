// Stand-ins for the desktop's programs: xdg-mime, xdg-open and lp as small scripts in a directory
// put first on PATH for the life of the object. Each appends its arguments (one line per call,
// the arguments separated by "|") to calls.log; what they answer comes from files of the stub
// directory, so a test changes them between calls:
//   mime-type      the line "xdg-mime query filetype" prints (default image/tiff)
//   default-app    the line "xdg-mime query default" prints (default viewer.desktop; empty file: none)
//   open-status    xdg-open's exit status (default 0)
//   open-sleep     seconds xdg-open runs before it ends (default 0); it writes its pid to open.pid
//   lp-status      lp's exit status (default 0)
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

class CShellStubs {
public:
    CShellStubs()
    {
        const char* path = getenv("PATH");
        m_oldPath = path ? path : "";
        WriteScript("xdg-mime",
                    "if [ \"$2\" = filetype ]; then\n"
                    "  if [ -f \"$D/mime-type\" ]; then cat \"$D/mime-type\"; else echo image/tiff; fi\n"
                    "else\n"
                    "  if [ -f \"$D/default-app\" ]; then cat \"$D/default-app\"; else echo viewer.desktop; fi\n"
                    "fi\n");
        WriteScript("xdg-open",
                    "echo $$ > \"$D/open.pid\"\n"
                    "[ -f \"$D/open-sleep\" ] && sleep \"$(cat \"$D/open-sleep\")\"\n"
                    "[ -f \"$D/open-status\" ] && exit \"$(cat \"$D/open-status\")\"\n"
                    "exit 0\n");
        WriteScript("lp", "[ -f \"$D/lp-status\" ] && exit \"$(cat \"$D/lp-status\")\"\nexit 0\n");
        setenv("PATH", (m_directory.Path() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~CShellStubs() { setenv("PATH", m_oldPath.c_str(), 1); }
    CShellStubs(const CShellStubs&) = delete;
    CShellStubs& operator=(const CShellStubs&) = delete;

    void Set(const char* name, const std::string& value) { WriteWholeFile(m_directory.File(name), value); }

    // Every call so far: program name and its arguments joined with "|".
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::istringstream log(ReadWholeFile(m_directory.File("calls.log")));
        for (std::string line; std::getline(log, line);)
            calls.push_back(line);
        return calls;
    }
    // The calls of one program, each as its arguments joined with "|".
    std::vector<std::string> CallsOf(const std::string& program) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : Calls()) {
            if (call.compare(0, program.size() + 1, program + "|") == 0)
                calls.push_back(call.substr(program.size() + 1));
        }
        return calls;
    }
    const std::string& Directory() const { return m_directory.Path(); }

private:
    void WriteScript(const char* name, const std::string& body)
    {
        const std::string path = m_directory.File(name);
        WriteWholeFile(path, "#!/bin/sh\nD='" + m_directory.Path() +
                                 "'\n{ printf '%s' \"" + name +
                                 "\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo; } >> \"$D/calls.log\"\n" +
                                 body);
        chmod(path.c_str(), 0755);
    }

    CTempDirectory m_directory;
    std::string m_oldPath;
};
