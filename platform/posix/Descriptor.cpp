/*
 * Opens files on descriptors kept clear of the standard three, and reads small files whole through
 * such a descriptor in chunks, up to a limit.
 */
#include "platform/posix/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/LastError.h"

namespace Platform {

namespace {
constexpr int kFirstFreeDescriptor = 3;
}

int KeepAboveStandard(int fd)
{
    if (fd < 0 || fd >= kFirstFreeDescriptor)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    // close may change errno, and the caller needs the one from fcntl.
    const int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

int OpenDescriptor(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return KeepAboveStandard(fd);
}

BOOL ReadSmallFile(const char* nativePath, size_t limit, std::string& text)
{
    text.clear();
    // O_NONBLOCK keeps the open from waiting for a writer if the path names a FIFO.
    const int fd = OpenDescriptor(nativePath, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        SetLastErrorFromErrno(nativePath);
        return FALSE;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            SetLastErrorFromErrno();
            close(fd);
            return FALSE;
        }
        if (got == 0)
            break;
        // text never grows past limit, so the subtraction cannot wrap; a file of exactly limit
        // bytes is accepted.
        if (static_cast<size_t>(got) > limit - text.size()) {
            close(fd);
            text.clear();
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return TRUE;
}

}  // namespace Platform
