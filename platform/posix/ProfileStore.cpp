/*
 * Reads a profile file whole and replaces it whole. A missing file counts as a successful read.
 * New content goes to a temporary file beside the target, is flushed, and is then renamed over it,
 * so whoever opens the path finds either the old or the complete new content.
 */
#include "platform/ProfileStore.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/Descriptor.h"
#include "platform/LastError.h"

namespace Platform {

namespace {

// /proc/self/status is a few KiB.
constexpr size_t kStatusLimit = 64 * 1024;

// A mask of 022 gives 0644, which is also the result when the mask cannot be read. The last error
// is restored because that is no failure of the caller's.
mode_t CreationMode()
{
    // The process umask, read without changing it (umask() would race with other threads).
    mode_t mask = 022;
    std::string status;
    const DWORD saved = GetLastError();
    if (ReadSmallFile("/proc/self/status", kStatusLimit, status)) {
        const size_t line = status.find("\nUmask:");
        if (line != std::string::npos)
            mask = static_cast<mode_t>(strtoul(status.c_str() + line + 7, nullptr, 8));
    }
    SetLastError(saved);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

BOOL ReadProfileFile(const std::string& native, std::string& text)
{
    if (ReadSmallFile(native.c_str(), SIZE_MAX, text))
        return TRUE;
    // A missing file is an empty one.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

BOOL ReplaceProfileFile(const std::string& native, const std::string& bytes)
{
    std::string target = native;
    struct stat info;
    const bool exists = stat(native.c_str(), &info) == 0;
    if (exists) {
        // Follows a symbolic link, since the rename would otherwise replace the link and not the
        // file behind it.
        if (char* resolved = realpath(native.c_str(), nullptr)) {
            target = resolved;
            free(resolved);
        }
    }
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The same directory keeps the rename within one file system. "/etc/a.ini" gives
    // "/etc/.a.ini.XXXXXX", and a bare "a.ini" gives "./.a.ini.XXXXXX".
    std::string temporary = directory + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back(0);
    const int fd = KeepAboveStandard(mkostemp(name.data(), O_CLOEXEC));
    if (fd < 0) {
        SetLastErrorFromErrno(target.c_str());
        return FALSE;
    }
    temporary = name.data();
    // mkostemp creates the file for its owner only, so the mode is set explicitly. The flush must
    // precede the rename, or a crash could leave the name on incomplete data.
    const bool written = WriteAll(fd, bytes) && fchmod(fd, exists ? info.st_mode & 07777 : CreationMode()) == 0 &&
                         fsync(fd) == 0;
    // Saved because close may change errno.
    const int savedErrno = errno;
    close(fd);
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        const int failure = written ? errno : savedErrno;
        unlink(temporary.c_str());
        SetLastError(ErrorFromErrno(failure));
        return FALSE;
    }
    return TRUE;
}

}  // namespace Platform
