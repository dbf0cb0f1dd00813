// orvane-slow-share: a FUSE file system that passes a directory through and makes it behave like
// a file share: every read, write and lock request waits a fixed delay before it is served, and
// reads and writes also wait for their bytes at a fixed bandwidth. Locks are passed on as open
// file description locks of the backing file, so that two opens through the share conflict as
// they would on the directory itself.
//
//   orvane-slow-share --root DIR [--delay-us N] [--bandwidth MBPS] MOUNTPOINT [FUSE options]
//
// Runs in the foreground until the mount point is unmounted (fusermount3 -u MOUNTPOINT).
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct CShareOptions {
    std::string root;
    long delayMicroseconds = 300;
    double bytesPerMicrosecond = 0;  // 0: no bandwidth limit
};

CShareOptions g_options;

std::string Backing(const char* path)
{
    return g_options.root + path;
}

// The wait of one request moving bytes bytes.
void Delay(size_t bytes)
{
    long wait = g_options.delayMicroseconds;
    if (g_options.bytesPerMicrosecond > 0)
        wait += static_cast<long>(static_cast<double>(bytes) / g_options.bytesPerMicrosecond);
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

int Result(int rc)
{
    return rc < 0 ? -errno : rc;
}

// Reads of up to 1 MiB in one request, as a share's client makes them.
constexpr unsigned MAX_REQUEST = 1024 * 1024;

void* Init(fuse_conn_info* connection, fuse_config* config)
{
    connection->max_read = MAX_REQUEST;
    // Every read reaches the share, as on a share that the client does not cache.
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    return nullptr;
}

int GetAttr(const char* path, struct stat* status, fuse_file_info* file)
{
    if (file)
        return Result(fstat(static_cast<int>(file->fh), status));
    return Result(lstat(Backing(path).c_str(), status));
}

int Access(const char* path, int mode)
{
    return Result(access(Backing(path).c_str(), mode));
}

int ReadDirectory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                  fuse_readdir_flags)
{
    DIR* directory = opendir(Backing(path).c_str());
    if (!directory)
        return -errno;
    while (const dirent* entry = readdir(directory)) {
        struct stat status = {};
        status.st_ino = entry->d_ino;
        status.st_mode = static_cast<mode_t>(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)))
            break;
    }
    closedir(directory);
    return 0;
}

int Open(const char* path, fuse_file_info* file)
{
    const int fd = open(Backing(path).c_str(), file->flags);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* file)
{
    const int fd = open(Backing(path).c_str(), file->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    if (got < 0)
        return -errno;
    Delay(static_cast<size_t>(got));
    return static_cast<int>(got);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    Delay(size);
    const ssize_t put = pwrite(static_cast<int>(file->fh), buffer, size, offset);
    return put < 0 ? -errno : static_cast<int>(put);
}

int Release(const char*, fuse_file_info* file)
{
    close(static_cast<int>(file->fh));
    return 0;
}

int Flush(const char*, fuse_file_info*)
{
    return 0;
}

int Fsync(const char*, int, fuse_file_info* file)
{
    return Result(fsync(static_cast<int>(file->fh)));
}

int Truncate(const char* path, off_t size, fuse_file_info* file)
{
    if (file)
        return Result(ftruncate(static_cast<int>(file->fh), size));
    return Result(truncate(Backing(path).c_str(), size));
}

int Unlink(const char* path)
{
    return Result(unlink(Backing(path).c_str()));
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info* file)
{
    if (file)
        return Result(futimens(static_cast<int>(file->fh), times));
    return Result(utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int StatFs(const char* path, struct statvfs* status)
{
    return Result(statvfs(Backing(path).c_str(), status));
}

// Each open through the share has a backing descriptor of its own, so its locks are that
// description's locks.
int Lock(const char*, fuse_file_info* file, int command, struct flock* lock)
{
    Delay(0);
    int ofdCommand;
    switch (command) {
    case F_GETLK:
        ofdCommand = F_OFD_GETLK;
        break;
    case F_SETLK:
        ofdCommand = F_OFD_SETLK;
        break;
    case F_SETLKW:
        ofdCommand = F_OFD_SETLKW;
        break;
    default:
        return -EINVAL;
    }
    lock->l_pid = 0;
    return Result(fcntl(static_cast<int>(file->fh), ofdCommand, lock));
}

fuse_operations MakeOperations()
{
    fuse_operations operations = {};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.access = Access;
    operations.readdir = ReadDirectory;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.release = Release;
    operations.flush = Flush;
    operations.fsync = Fsync;
    operations.truncate = Truncate;
    operations.unlink = Unlink;
    operations.utimens = SetTimes;
    operations.statfs = StatFs;
    operations.lock = Lock;
    return operations;
}

int Usage()
{
    fprintf(stderr, "Usage: orvane-slow-share --root DIR [--delay-us N] [--bandwidth MBPS] MOUNTPOINT [FUSE options]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    static char maxRead[] = "-omax_read=1048576,max_threads=16";
    std::vector<char*> fuseArgs = {argv[0], maxRead};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            char resolved[PATH_MAX];
            if (!realpath(argv[++i], resolved))
                return Usage();
            g_options.root = resolved;
        } else if (argument == "--delay-us" && i + 1 < argc) {
            g_options.delayMicroseconds = atol(argv[++i]);
        } else if (argument == "--bandwidth" && i + 1 < argc) {
            g_options.bytesPerMicrosecond = atof(argv[++i]);  // MB/s is bytes per microsecond
        } else {
            fuseArgs.push_back(argv[i]);
        }
    }
    if (g_options.root.empty() || fuseArgs.size() < 3)
        return Usage();
    const fuse_operations operations = MakeOperations();
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
