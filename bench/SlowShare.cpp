// orvane-slow-share: a FUSE file system that passes a directory through and makes it behave like
// a file share: every read, write and lock request waits a fixed delay before it is served, and
// reads and writes also wait for their bytes at a fixed bandwidth. Locks are passed on as open
// file description locks of the backing file, so that two opens through the share conflict as
// they would on the directory itself. With a capacity it is also a small disk: the files below
// it hold at most that many bytes, and a write beyond them is cut short and then fails with
// ENOSPC, as on a full disk (the tests of files written whole use it so).
//
//   orvane-slow-share --root DIR [--delay-us N] [--bandwidth MBPS] [--capacity BYTES]
//                     MOUNTPOINT [FUSE options]
//
// Runs in the foreground until the mount point is unmounted (fusermount3 -u MOUNTPOINT).
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <ftw.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct CShareOptions {
    std::string root;
    long delayMicroseconds = 300;
    double bytesPerMicrosecond = 0;  // 0: no bandwidth limit
    long long capacity = 0;          // bytes the files may hold; 0: no limit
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

// The small disk: what its files hold, counted afresh for each change (its trees are small), one
// change at a time.
std::mutex g_usage;
long long g_used = 0;

int CountFile(const char*, const struct stat* status, int type, FTW*)
{
    if (type == FTW_F && S_ISREG(status->st_mode))
        g_used += status->st_size;
    return 0;
}

long long UsedBytes()
{
    g_used = 0;
    nftw(g_options.root.c_str(), CountFile, 16, FTW_PHYS);
    return g_used;
}

// How many of size bytes at offset fit into a file now length bytes long.
long long Fitting(long long length, long long offset, long long size)
{
    if (g_options.capacity <= 0)
        return size;
    const long long growth = std::max(0LL, offset + size - length);
    const long long room = std::max(0LL, g_options.capacity - UsedBytes());
    return growth <= room ? size : std::max(0LL, size - (growth - room));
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
    const int fd = static_cast<int>(file->fh);
    std::lock_guard<std::mutex> lock(g_usage);
    struct stat status;
    if (fstat(fd, &status) != 0)
        return -errno;
    const long long fits = Fitting(status.st_size, offset, static_cast<long long>(size));
    if (fits == 0 && size > 0)
        return -ENOSPC;
    const ssize_t put = pwrite(fd, buffer, static_cast<size_t>(fits), offset);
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
    std::lock_guard<std::mutex> lock(g_usage);
    struct stat status;
    if ((file ? fstat(static_cast<int>(file->fh), &status) : lstat(Backing(path).c_str(), &status)) != 0)
        return -errno;
    if (size > status.st_size && Fitting(status.st_size, status.st_size, size - status.st_size) < size - status.st_size)
        return -ENOSPC;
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
    if (statvfs(Backing(path).c_str(), status) != 0)
        return -errno;
    if (g_options.capacity > 0) {
        std::lock_guard<std::mutex> lock(g_usage);
        const long long block = static_cast<long long>(status->f_frsize ? status->f_frsize : 4096);
        status->f_blocks = static_cast<fsblkcnt_t>(g_options.capacity / block);
        status->f_bfree = status->f_bavail =
            static_cast<fsblkcnt_t>(std::max(0LL, g_options.capacity - UsedBytes()) / block);
    }
    return 0;
}

int Rename(const char* from, const char* to, unsigned int flags)
{
    return Result(renameat2(AT_FDCWD, Backing(from).c_str(), AT_FDCWD, Backing(to).c_str(), flags));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* file)
{
    if (file)
        return Result(fchmod(static_cast<int>(file->fh), mode));
    return Result(chmod(Backing(path).c_str(), mode));
}

int MakeDirectory(const char* path, mode_t mode)
{
    return Result(mkdir(Backing(path).c_str(), mode));
}

int RemoveDirectory(const char* path)
{
    return Result(rmdir(Backing(path).c_str()));
}

int MakeLink(const char* target, const char* path)
{
    return Result(symlink(target, Backing(path).c_str()));
}

int ReadLink(const char* path, char* buffer, size_t size)
{
    const ssize_t length = readlink(Backing(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = 0;
    return 0;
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
    operations.rename = Rename;
    operations.chmod = ChangeMode;
    operations.mkdir = MakeDirectory;
    operations.rmdir = RemoveDirectory;
    operations.symlink = MakeLink;
    operations.readlink = ReadLink;
    return operations;
}

int Usage()
{
    fprintf(stderr, "Usage: orvane-slow-share --root DIR [--delay-us N] [--bandwidth MBPS] [--capacity BYTES]\n"
                    "                         MOUNTPOINT [FUSE options]\n");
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
        } else if (argument == "--capacity" && i + 1 < argc) {
            g_options.capacity = atoll(argv[++i]);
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
