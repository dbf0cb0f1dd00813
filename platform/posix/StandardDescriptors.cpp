#include "platform/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

void ProtectStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is the one that is closed, since the lower ones are open.
        int opened;
        do
            opened = open("/dev/null", O_RDONLY);
        while (opened < 0 && errno == EINTR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

bool IsTerminal(FILE* stream)
{
    return stream && isatty(fileno(stream)) == 1;
}

}  // namespace Platform
