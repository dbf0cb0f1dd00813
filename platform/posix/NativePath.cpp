#include "platform/NativePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/posix/Descriptor.h"
#include "platform/LastError.h"
#include "platform/ProfileFile.h"

namespace Platform {

namespace {

constexpr const char* kDefaultMountTable = "/proc/self/mountinfo";
constexpr const char* kDrivesSection = "Drives";
// A mount table is a line of a few hundred bytes per mount; this holds tens of thousands.
constexpr size_t kMountTableLimit = 16 * 1024 * 1024;

std::mutex g_settingsMutex;
std::string g_mountTableFile = kDefaultMountTable;
std::string g_settingsFile;

// A CIFS/SMB mount: the share (and the directory within it) that its mount point shows.
struct CNetworkMount {
    std::string server;
    std::string share;
    std::vector<std::string> within;  // directories below the share at the mount point
    std::string mountPoint;
};

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string> SplitComponents(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (IsSeparator(c)) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

bool IsOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string DecodeField(const std::string& field)
{
    std::string decoded;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && field.size() - i >= 4 && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

bool IsNetworkType(const std::string& type)
{
    return type == "cifs" || type == "smb3" || type == "smbfs";
}

// A CIFS/SMB mount from a line of /proc/self/mountinfo (fields up to " - ", then type and
// source) or of /proc/mounts (source, mount point, type); false for any other line.
bool ParseMountLine(const std::string& line, CNetworkMount& mount)
{
    std::istringstream words(line);
    std::vector<std::string> fields;
    std::string word;
    while (words >> word)
        fields.push_back(word);
    std::string type, source, root = "/", mountPoint;
    size_t dash = 0;
    for (size_t i = 6; i < fields.size() && !dash; ++i) {
        if (fields[i] == "-")
            dash = i;
    }
    if (dash && dash + 2 < fields.size()) {
        root = DecodeField(fields[3]);
        mountPoint = DecodeField(fields[4]);
        type = fields[dash + 1];
        source = DecodeField(fields[dash + 2]);
    } else if (fields.size() >= 3) {
        source = DecodeField(fields[0]);
        mountPoint = DecodeField(fields[1]);
        type = fields[2];
    }
    if (!IsNetworkType(type) || source.size() < 3 || !IsSeparator(source[0]) || !IsSeparator(source[1]))
        return false;
    const std::vector<std::string> parts = SplitComponents(source);
    if (parts.size() < 2 || mountPoint.empty() || mountPoint[0] != '/')
        return false;
    mount.server = parts[0];
    mount.share = parts[1];
    mount.within.assign(parts.begin() + 2, parts.end());
    // A bind mount shows a directory inside the share.
    for (const std::string& part : SplitComponents(root))
        mount.within.push_back(part);
    mount.mountPoint = mountPoint;
    return true;
}

std::vector<CNetworkMount> ReadNetworkMounts()
{
    std::string tableFile;
    {
        std::lock_guard<std::mutex> guard(g_settingsMutex);
        tableFile = g_mountTableFile;
    }
    std::vector<CNetworkMount> mounts;
    std::string text;
    const DWORD saved = GetLastError();
    const BOOL read = ReadSmallFile(tableFile.c_str(), kMountTableLimit, text);
    SetLastError(saved);
    if (!read)
        return mounts;
    std::istringstream table(text);
    std::string line;
    while (std::getline(table, line)) {
        CNetworkMount mount;
        if (ParseMountLine(line, mount))
            mounts.push_back(mount);
    }
    return mounts;
}

// "." and ".." worked out without climbing above the first component: a path below a share or
// a drive stays below it, as on Windows.
std::vector<std::string> Normalise(const std::vector<std::string>& parts)
{
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    return kept;
}

std::string JoinNative(std::string directory, const std::vector<std::string>& rest, size_t from)
{
    for (size_t i = from; i < rest.size(); ++i) {
        if (directory.empty() || directory.back() != '/')
            directory += '/';
        directory += rest[i];
    }
    return directory.empty() ? "/" : directory;
}

std::string Slashes(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

std::string Backslashes(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string Below(const std::string& directory, const std::string& name)
{
    return directory.empty() || directory.back() != '/' ? directory + "/" + name : directory + name;
}

// The entries of directory whose names equal name without regard to (ASCII) case, up to two:
// enough to tell one match from an ambiguous name. A directory that cannot be listed has none.
std::vector<std::string> FindCaseMatches(const std::string& directory, const std::string& name)
{
    std::vector<std::string> matches;
    const int fd = OpenDescriptor(directory.c_str(), O_RDONLY | O_DIRECTORY);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            close(fd);
        return matches;
    }
    while (const struct dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            matches.emplace_back(entry->d_name);
            if (matches.size() > 1)
                break;
        }
    }
    closedir(listing);
    return matches;
}

// The components rest[from...] below base, each named as the directory holds it. Windows peers
// name files in any case (F:\SENDLOG.DBF for sendlog.dbf): a component that does not exist as
// written is the one entry whose name differs from it only in case. Where nothing matches, the
// rest stays as written, so the operation fails, or creates the file, as it would have; a name
// that two entries match is ambiguous and fails with ERROR_CANT_RESOLVE_FILENAME. The path as
// written is tried first: when it exists, nothing is listed.
BOOL JoinMatchingCase(const std::string& base, const std::vector<std::string>& rest, size_t from,
                      std::string& native)
{
    const std::string written = JoinNative(base, rest, from);
    if (from >= rest.size() || Exists(written)) {
        native = written;
        return TRUE;
    }
    std::string path = base.empty() ? "/" : base;
    size_t i = from;
    for (; i < rest.size(); ++i) {
        const std::string exact = Below(path, rest[i]);
        if (Exists(exact)) {
            path = exact;
            continue;
        }
        const std::vector<std::string> matches = FindCaseMatches(path, rest[i]);
        if (matches.empty())
            break;
        if (matches.size() > 1) {
            SetLastError(ERROR_CANT_RESOLVE_FILENAME);
            return FALSE;
        }
        path = Below(path, matches.front());
    }
    native = JoinNative(path, rest, i);
    return TRUE;
}

bool IsUncPath(const char* path)
{
    return path[0] == '\\' && IsSeparator(path[1]);
}

bool IsDrivePath(const char* path)
{
    return isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

BOOL UncToNative(const char* path, std::string& native)
{
    std::vector<std::string> parts = SplitComponents(path);
    if (parts.size() >= 2) {
        const std::vector<std::string> rest = Normalise({parts.begin() + 2, parts.end()});
        parts.resize(2);
        parts.insert(parts.end(), rest.begin(), rest.end());
    }
    if (parts.size() < 2) {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    // Of the mounts of this share, the one that shows the deepest directory of the path.
    const CNetworkMount* best = nullptr;
    const std::vector<CNetworkMount> mounts = ReadNetworkMounts();
    for (const CNetworkMount& mount : mounts) {
        if (strcasecmp(mount.server.c_str(), parts[0].c_str()) != 0 ||
            strcasecmp(mount.share.c_str(), parts[1].c_str()) != 0 || mount.within.size() > parts.size() - 2)
            continue;
        bool below = true;
        for (size_t i = 0; i < mount.within.size() && below; ++i)
            below = strcasecmp(mount.within[i].c_str(), parts[2 + i].c_str()) == 0;
        if (below && (!best || mount.within.size() > best->within.size()))
            best = &mount;
    }
    if (!best) {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    return JoinMatchingCase(best->mountPoint, parts, 2 + best->within.size(), native);
}

// The directory that the settings file maps the drive to, or empty.
std::string DriveDirectory(char letter)
{
    const char key[2] = {static_cast<char>(toupper(static_cast<unsigned char>(letter))), 0};
    std::vector<char> value(4096);
    const std::string settings = GetSettingsFilePath();
    GetProfileString(settings.c_str(), kDrivesSection, key, "", value.data(), static_cast<DWORD>(value.size()));
    return value.data();
}

BOOL DriveToNative(const char* path, std::string& native)
{
    const std::string directory = DriveDirectory(path[0]);
    if (directory.empty() || IsDrivePath(directory.c_str())) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string base = directory;
    if (IsUncPath(directory.c_str()) && !UncToNative(directory.c_str(), base))
        return FALSE;
    return JoinMatchingCase(Slashes(base), Normalise(SplitComponents(path + 2)), 0, native);
}

// An absolute path with "." and ".." worked out, without following links.
std::string AbsolutePath(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()))
            absolute = std::string(cwd.data()) + "/" + absolute;
    }
    return JoinNative("/", Normalise(SplitComponents(absolute)), 0);
}

// The mount whose mount point holds the path deepest, with the path's components below it.
BOOL NativeToUnc(const std::string& native, std::string& unc)
{
    const std::vector<std::string> parts = SplitComponents(AbsolutePath(native));
    const std::vector<CNetworkMount> mounts = ReadNetworkMounts();
    const CNetworkMount* best = nullptr;
    size_t bestDepth = 0;
    for (const CNetworkMount& mount : mounts) {
        const std::vector<std::string> point = SplitComponents(mount.mountPoint);
        if (point.size() > parts.size() || (best && point.size() < bestDepth))
            continue;
        bool below = true;
        for (size_t i = 0; i < point.size() && below; ++i)
            below = point[i] == parts[i];
        // The later of two mounts on one point is the one in sight.
        if (below) {
            best = &mount;
            bestDepth = point.size();
        }
    }
    if (!best) {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    unc = "\\\\" + best->server + "\\" + best->share;
    for (const std::string& part : best->within)
        unc += "\\" + part;
    for (size_t i = bestDepth; i < parts.size(); ++i)
        unc += "\\" + parts[i];
    return TRUE;
}

std::string ReadLink(const char* link)
{
    std::vector<char> target(4096);
    for (;;) {
        const ssize_t length = readlink(link, target.data(), target.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < target.size())
            return std::string(target.data(), static_cast<size_t>(length));
        target.resize(target.size() * 2);
    }
}

}  // namespace

BOOL ToNativePath(const char* path, std::string& native)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (IsUncPath(path))
        return UncToNative(path, native);
    if (IsDrivePath(path))
        return DriveToNative(path, native);
    native = Slashes(path);
    return TRUE;
}

BOOL GetResolvedPath(const char* path, std::string& resolved)
{
    std::string native;
    if (!path || !ToNativePath(path, native))
        return FALSE;
    char* real = realpath(native.empty() ? "." : native.c_str(), nullptr);
    if (!real) {
        SetLastErrorFromErrno(native.c_str());
        return FALSE;
    }
    resolved = real;
    free(real);
    return TRUE;
}

BOOL GetNetworkName(const char* path, std::string& unc)
{
    unc.clear();
    if (!path || !*path) {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    if (IsUncPath(path)) {
        unc = path;
        return TRUE;
    }
    if (IsDrivePath(path)) {
        // A drive mapped straight onto a network name needs no mount to be named.
        const std::string directory = DriveDirectory(path[0]);
        if (IsUncPath(directory.c_str())) {
            unc = Backslashes(directory);
            while (unc.size() > 2 && unc.back() == '\\')
                unc.pop_back();
            for (const std::string& part : Normalise(SplitComponents(path + 2)))
                unc += "\\" + part;
            return TRUE;
        }
        std::string native;
        if (directory.empty() || !ToNativePath(path, native)) {
            SetLastError(ERROR_BAD_NETPATH);
            return FALSE;
        }
        return NativeToUnc(native, unc);
    }
    return NativeToUnc(Slashes(path), unc);
}

void SetMountTableFile(const char* path)
{
    std::lock_guard<std::mutex> guard(g_settingsMutex);
    g_mountTableFile = path && *path ? path : kDefaultMountTable;
}

void SetSettingsFilePath(const char* path)
{
    std::lock_guard<std::mutex> guard(g_settingsMutex);
    g_settingsFile = path ? path : "";
}

std::string GetSettingsFilePath()
{
    {
        std::lock_guard<std::mutex> guard(g_settingsMutex);
        if (!g_settingsFile.empty())
            return g_settingsFile;
    }
    std::string path = GetProgramPath();
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        path.erase(dot);
    return path + ".ini";
}

std::string GetProgramPath()
{
    return ReadLink("/proc/self/exe");
}

std::string GetProgramDirectory()
{
    const std::string program = GetProgramPath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : program.substr(0, slash);
}

std::string GetTempDirectory()
{
    const char* variable = getenv("TMPDIR");
    std::string directory = variable && *variable ? variable : "/tmp";
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

}  // namespace Platform
