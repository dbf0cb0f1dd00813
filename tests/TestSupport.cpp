/*
 * Holds the test helpers that need no system calls of their own: whole-file access, folder
 * listings, dates, scoped environment values, probes of what the system does, and the table of
 * child functions. Registrars fill that table during static initialization, and RunChildIfAsked
 * looks a name up in it when the process was started as a child. The probes work in a temporary
 * directory and keep their first answer for the rest of the process.
 */
#include "tests/TestSupport.h"

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// The error_code form of remove_all reports a failure instead of throwing it, since an exception
// leaving a destructor would end the program.
CTempDirectory::~CTempDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute, int second,
                          int milliseconds)
{
    SYSTEMTIME time = {};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(milliseconds);
    return time;
}

// False also when the directory exists already, and when its parent is missing: one level is made,
// not a whole path.
bool MakeDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

CEnvironmentVariable::CEnvironmentVariable(const char* name, const std::string& value) : m_name(name)
{
    // The old value is copied before the variable is set, because the pointer from getenv may not
    // survive the change. m_had tells a variable that was unset from one that was empty.
    const char* old = getenv(name);
    m_had = old != nullptr;
    m_old = old ? old : "";
    SetEnvironmentValue(name, value.c_str());
}

CEnvironmentVariable::~CEnvironmentVariable()
{
    SetEnvironmentValue(m_name.c_str(), m_had ? m_old.c_str() : nullptr);
}

std::string Slashed(std::string path)
{
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so a test could not compare the names
    // unsorted.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty text, the same as an empty file.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PyriteLibraryPath()
{
    return Platform::GetProgramDirectory() + "/" + kPyriteLibraryName;
}

bool LocksStopOtherHandlesTransfers()
{
    // The probe runs at the first call only.
    static const bool stops = [] {
        CTempDirectory directory;
        const std::string path = directory.File("probe.bin");
        WriteWholeFile(path, "0123456789");
        const DWORD share = Platform::SHARE_READ | Platform::SHARE_WRITE;
        Platform::CFileHandle holder, reader;
        // The lock covers all ten bytes of the probe file. If the probe cannot be set up, the
        // answer is true, as on a system whose locks do stop transfers.
        if (!holder.Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, share,
                         Platform::Disposition::OpenExisting) ||
            !reader.Open(path.c_str(), Platform::ACCESS_READ, share, Platform::Disposition::OpenExisting) ||
            !holder.Lock(0, 10))
            return true;
        char bytes[10];
        DWORD done = 0;
        // The read must fail for the lock's sake: a failure with another error gives false.
        return !reader.ReadAt(0, bytes, sizeof bytes, &done) && Platform::GetLastError() == ERROR_LOCK_VIOLATION;
    }();
    return stops;
}

const char* WhyNoSymbolicLinks()
{
    static const bool made = [] {
        CTempDirectory directory;
        return MakeSymbolicLink(directory.Path(), directory.File("link")) && PathExists(directory.File("link"));
    }();
    return made ? nullptr : "the system makes no symbolic links here (Wine 8's CreateSymbolicLink reports success "
                            "and makes none)";
}

// The map is made at its first use, because registrars in other source files may run before a
// plain static object here would be constructed.
static std::map<std::string, ChildMain>& Children()
{
    static std::map<std::string, ChildMain> children;
    return children;
}

CChildRegistrar::CChildRegistrar(const char* name, ChildMain main)
{
    Children()[name] = main;
}

// When this returns false, exitCode is untouched and the process is not a child. When it returns
// true, main has only to end with exitCode.
bool RunChildIfAsked(int argc, char** argv, int& exitCode)
{
    if (argc < 3 || strcmp(argv[1], "--child") != 0)
        return false;
    auto found = Children().find(argv[2]);
    if (found == Children().end()) {
        fprintf(stderr, "no child function %s\n", argv[2]);
        exitCode = 127;
        return true;
    }
    // For "program --child Name a b", argc is 5 and args becomes {a, b}. With argc 3 it is empty.
    std::vector<std::string> args(argv + 3, argv + argc);
    exitCode = found->second(args);
    return true;
}
