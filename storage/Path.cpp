#include "storage/Path.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/Process.h"
#include "storage/FileFinder.h"
#include "storage/KeepError.h"

namespace {

// The base name of the old short file names holds eight characters.
constexpr int kShortBaseName = 8;
constexpr int kMaxUniqueDigits = 6;
constexpr DWORD kCollisionWait = 50;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

const char* FindLastSeparator(const char* text)
{
    const char* last = nullptr;
    for (; *text; ++text) {
        if (IsSeparator(*text))
            last = text;
    }
    return last;
}

bool IsUnc(const char* text)
{
    return text[0] == '\\' && text[1] == '\\';
}

bool HasDrive(const char* text)
{
    return text[0] != '\0' && text[1] == ':';
}

// Shared by every CreateUniqueFile of the process; seeded from the tick count at the first call.
// Processes started in the same millisecond would walk the same names and collide on every
// one, each collision costing a wait (while a caller may hold a queue's lock), so the process
// number moves each process to its own run of a thousand names.
DWORD NextUniqueNumber()
{
    static DWORD counter = Platform::GetTickCount() + Platform::GetCurrentProcessId() % 100 * 1000;
    return ++counter;
}

}  // namespace

char CPath::GetSeparator() const
{
    const char* text = GetText();
    if (HasDrive(text) || IsUnc(text) || strchr(text, '\\'))
        return '\\';
    return '/';
}

const char* CPath::GetFileName() const
{
    const char* separator = FindLastSeparator(GetText());
    return separator ? separator + 1 : GetText();
}

const char* CPath::GetExtension() const
{
    const char* name = GetFileName();
    const char* dot = strrchr(name, '.');
    return dot ? dot : name + strlen(name);
}

void CPath::RemoveFileName()
{
    size_t length = m_length;
    while (length > 0 && !IsSeparator(m_text[length - 1]))
        --length;
    // The separator goes too, except the one of a root ("C:\", "\") or of a UNC start ("\\").
    if (length > 1 && m_text[length - 2] != ':' && !IsSeparator(m_text[length - 2]))
        --length;
    Assign(m_text, length);
}

void CPath::Append(const char* text)
{
    std::string path(GetText(), m_length);
    if (!path.empty() && !IsSeparator(path.back()))
        path += GetSeparator();
    if (text)
        path += text;
    Assign(path.c_str(), path.size());
}

void CPath::ReplaceExtension(const char* extension)
{
    std::string path(GetText(), static_cast<size_t>(GetExtension() - GetText()));
    if (extension)
        path += extension;
    Assign(path.c_str(), path.size());
}

BOOL CPath::IsDirectory() const
{
    if (IsEmpty())
        return FailWith(ERROR_FILE_NOT_FOUND);
    const DWORD attributes = Platform::GetFileAttributes(GetText());
    return attributes != Platform::INVALID_FILE_ATTRIBUTES &&
           (attributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL CPath::Exists() const
{
    if (IsEmpty())
        return FailWith(ERROR_FILE_NOT_FOUND);
    Platform::CFileHandle file;
    if (!file.Open(GetText(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                   Platform::Disposition::OpenExisting))
        return FALSE;
    file.Close();
    return TRUE;
}

namespace {

// Deletes what cannot be removed now at the next start when asked to.
BOOL DeleteOrSchedule(const char* path, BOOL removed, BOOL delay)
{
    if (removed)
        return TRUE;
    if (!delay)
        return FALSE;
    return Platform::ScheduleDeleteAtNextStart(path);
}

}  // namespace

BOOL CPath::DeleteTree(BOOL delay) const
{
    // An empty path would name the current directory's root listing; refuse it.
    if (IsEmpty())
        return FailWith(ERROR_FILE_NOT_FOUND);
    // "tree/" would make the system look through a link named tree; name the tree without it.
    if (m_length > 1 && IsSeparator(m_text[m_length - 1]) && m_text[m_length - 2] != ':') {
        CPath trimmed;
        trimmed.Assign(m_text, m_length - 1);
        return trimmed.DeleteTree(delay);
    }
    // A link in place of the directory goes as a link; its target is not ours to empty.
    if (Platform::IsSymbolicLink(GetText()))
        return DeleteOrSchedule(GetText(), Platform::DeleteFile(GetText()), delay);

    CFileFinder finder;
    if (!finder.FindFirst(GetText(), "*.*"))
        return FALSE;
    while (finder.IsValid()) {
        CPath entry(*this);
        entry.Append(finder.GetName());
        const char* name = entry.GetText();
        BOOL removed;
        if ((finder.GetAttributes() & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            !Platform::IsSymbolicLink(name))
            removed = entry.DeleteTree(delay);
        else
            removed = DeleteOrSchedule(name, Platform::DeleteFile(name), delay);
        if (!removed) {
            finder.Close();
            return FALSE;
        }
        if (!finder.FindNext())
            return FALSE;
    }
    return DeleteOrSchedule(GetText(), Platform::RemoveDirectory(GetText()), delay);
}

BOOL CPath::GetUncPath(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return FailWith(ERROR_INVALID_PARAMETER);
    buffer[0] = '\0';
    if (IsEmpty())
        return FailWith(ERROR_BAD_NETPATH);
    const char* text = GetText();
    if (IsUnc(text)) {
        const size_t length = m_length < size ? m_length : size - 1;
        memcpy(buffer, text, length);
        buffer[length] = '\0';
        return TRUE;
    }
    std::string unc;
    if (!Platform::GetNetworkName(text, unc))
        return FALSE;
    if (unc.size() >= size)
        return FailWith(ERROR_BUFFER_OVERFLOW);
    memcpy(buffer, unc.c_str(), unc.size() + 1);
    return TRUE;
}

BOOL CPath::CreateUniqueFile(char* buffer, size_t size, const char* prefix, const char* extension,
                             Platform::CFileHandle& file) const
{
    if (!prefix)
        prefix = "";
    if (!extension)
        extension = "";
    const int prefixLength = static_cast<int>(strlen(prefix));
    const int extensionLength = static_cast<int>(strlen(extension));
    int digits = kShortBaseName - prefixLength - static_cast<int>(strcspn(extension, "."));

    // Directory, separator, prefix, digits, extension and the terminator must fit the buffer.
    const bool needsSeparator = m_length > 0 && !IsSeparator(m_text[m_length - 1]);
    const long long fixed = static_cast<long long>(m_length) + (needsSeparator ? 1 : 0) +
                            prefixLength + extensionLength + 1;
    const long long room = static_cast<long long>(size) - fixed;
    if (room < digits)
        digits = static_cast<int>(room < 0 ? 0 : room);
    if (!buffer || digits <= 0)
        return FailWith(ERROR_BUFFER_OVERFLOW);

    DWORD attempts = 1;
    for (int i = 0; i < (digits < kMaxUniqueDigits ? digits : kMaxUniqueDigits); ++i)
        attempts *= 10;
    --attempts;

    for (DWORD attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            Platform::Sleep(kCollisionWait);
        char number[16];
        const int numberLength = snprintf(number, sizeof number, "%08u", NextUniqueNumber());
        std::string name(prefix);
        name.append(number + numberLength - digits, static_cast<size_t>(digits));
        name += extension;
        CPath path(*this);
        path.Append(name.c_str());
        if (file.Open(path.GetText(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                      Platform::Disposition::CreateNew)) {
            memcpy(buffer, path.GetText(), path.GetLength() + 1);
            return TRUE;
        }
        const DWORD error = Platform::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return FALSE;
}
