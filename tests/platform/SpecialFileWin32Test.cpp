// What the Win32 Open refuses: names the system takes for a device or a pipe are refused before
// anything opens them, and a symbolic-link loop is a name that cannot be resolved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"
#include "platform/win32/Win32Api.h"

using namespace Platform;

namespace {

DWORD TryOpen(const std::string& path, DWORD access, Disposition disposition)
{
    CFileHandle handle;
    Platform::SetLastError(0);
    return handle.Open(path.c_str(), access, SHARE_READ_WRITE, disposition) ? ERROR_SUCCESS : Platform::GetLastError();
}

TEST(SpecialFileWin32, DeviceNamesAreRefusedInEveryFormAndDisposition)
{
    CTempDirectory directory;
    const std::string names[] = {
        "NUL", "nul", "CON", "COM1", "lpt3", "AUX.txt", "PRN.dbf", "CONOUT$", "CONIN$",
        directory.File("NUL"), directory.File("com9.tif"), directory.File("Con .dbf"),
        directory.File("LPT\xB9.txt"), "C:NUL", "\\\\.\\NUL", "//./COM1", "\\\\.\\PhysicalDrive0",
        "\\\\?\\GLOBALROOT\\Device\\Null", "\\\\.\\pipe\\orvane-no-such-pipe",
    };
    for (const std::string& name : names) {
        for (const Disposition disposition : {Disposition::OpenExisting, Disposition::OpenAlways,
                                              Disposition::CreateAlways, Disposition::CreateNew}) {
            EXPECT_EQ(TryOpen(name, ACCESS_READ | ACCESS_WRITE, disposition), ERROR_BAD_FILE_TYPE) << name;
        }
        EXPECT_EQ(TryOpen(name, ACCESS_READ, Disposition::OpenExisting), ERROR_BAD_FILE_TYPE) << name;
    }
    // Names that only look like devices are files like any other.
    for (const char* name : {"CONFIG.dbf", "nul1.txt", "COM10.txt", "lpt.txt", "console", "AUXILIARY.tif"}) {
        EXPECT_EQ(TryOpen(directory.File(name), ACCESS_READ | ACCESS_WRITE, Disposition::CreateNew), ERROR_SUCCESS)
            << name;
        EXPECT_TRUE(PathExists(directory.File(name))) << name;
    }
    // A long-form drive path is a disk path.
    std::string resolved;
    ASSERT_TRUE(GetResolvedPath(directory.Path().c_str(), resolved));
    EXPECT_EQ(TryOpen("\\\\?\\" + resolved + "\\long.dbf", ACCESS_WRITE, Disposition::CreateNew), ERROR_SUCCESS);
}

// An open of a pipe's name would take the pipe's one free instance from its server.
TEST(SpecialFileWin32, APipeIsRefusedWithoutTakingItsInstance)
{
    const std::string name = "\\\\.\\pipe\\orvane-test-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 512, 512, 0,
                                   nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(TryOpen(name, ACCESS_READ | ACCESS_WRITE, Disposition::OpenExisting), ERROR_BAD_FILE_TYPE);
    EXPECT_EQ(TryOpen(name, ACCESS_READ, Disposition::OpenAlways), ERROR_BAD_FILE_TYPE);
    // Still listening: no client ever connected.
    EXPECT_FALSE(ConnectNamedPipe(pipe, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<WIN32_DWORD>(ERROR_PIPE_LISTENING));
    CloseHandle(pipe);
}

// Whether the name is taken: by an entry, or by a link that leads nowhere (Wine reports a loop's
// attributes as an error other than the file not being found).
bool NameIsTaken(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
           ::GetLastError() != static_cast<WIN32_DWORD>(ERROR_FILE_NOT_FOUND);
}

// Under Wine no Windows call makes a symbolic link (Wine 8's CreateSymbolicLink makes none), but
// Wine starts Unix programs: the loop is then made by the Unix ln in the directory's Unix form.
// FALSE with the reason when neither way is open.
bool MakeLinkLoop(const std::string& first, const std::string& second, std::string& reason)
{
    if (!WhyNoSymbolicLinks())
        return MakeSymbolicLink(second, first) && MakeSymbolicLink(first, second);
    using UnixName = char* (*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) {
        reason = WhyNoSymbolicLinks();
        return false;
    }
    for (const auto& [link, target] : {std::pair{first, second}, std::pair{second, first}}) {
        const std::wstring wide(link.begin(), link.end());
        char* unixLink = unixName(wide.c_str());
        if (!unixLink) {
            reason = "Wine gives no Unix name for " + link;
            return false;
        }
        std::string command = "ln -s " + target.substr(target.find_last_of("\\/") + 1) + " \"" + unixLink + "\"";
        HeapFree(GetProcessHeap(), 0, unixLink);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA("Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            reason = "Wine could not start the Unix ln";
            return false;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // A Unix program's end is not reported to the Windows side: the links are waited for.
    for (int i = 0; i < 1000 && !(NameIsTaken(first) && NameIsTaken(second)); ++i)
        Platform::Sleep(10);
    if (!NameIsTaken(first) || !NameIsTaken(second)) {
        reason = "the Unix ln made no link";
        return false;
    }
    return true;
}

TEST(SpecialFileWin32, ALinkLoopCannotBeResolved)
{
    CTempDirectory directory;
    std::string reason;
    if (!MakeLinkLoop(directory.File("loop-a.dbf"), directory.File("loop-b.dbf"), reason))
        GTEST_SKIP() << reason;
    EXPECT_EQ(TryOpen(directory.File("loop-a.dbf"), ACCESS_READ, Disposition::OpenExisting),
              ERROR_CANT_RESOLVE_FILENAME);
    EXPECT_EQ(TryOpen(directory.File("loop-b.dbf"), ACCESS_READ | ACCESS_WRITE, Disposition::OpenAlways),
              ERROR_CANT_RESOLVE_FILENAME);
}

}  // namespace
