#include "editor/QueryRename.h"

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"

namespace {

constexpr DWORD QUERY_ACCESS = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
constexpr DWORD QUERY_SHARE = Platform::SHARE_READ | Platform::SHARE_WRITE;

void Reopen(Platform::CFileHandle& file, const std::string& path)
{
    if (file.Open(path.c_str(), QUERY_ACCESS, QUERY_SHARE, Platform::Disposition::OpenExisting) ||
        Platform::GetLastError() != ERROR_ACCESS_DENIED)
        return;
    file.Open(path.c_str(), Platform::ACCESS_READ, QUERY_SHARE, Platform::Disposition::OpenExisting);
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string CQueryRename::RefusedText(const std::string& name)
{
    return "The query cannot be renamed. \"" + name + "\" is not a valid file name.";
}

std::string CQueryRename::ExistsText(const std::string& name)
{
    return "The query cannot be renamed. A file named " + name + " already exists.";
}

BOOL CQueryRename::IsAcceptableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string CQueryRename::GetFileName(const Platform::CFileHandle& file)
{
    const std::string& path = file.GetNativePath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CQueryRename::Result CQueryRename::Rename(Platform::CFileHandle& file, const std::string& name)
{
    Platform::CUserInterface& ui = Platform::GetUserInterface();
    if (!IsAcceptableName(name)) {
        ui.MessageBox(RefusedText(name).c_str(), kProgramTitle, Platform::MB_OK);
        return Result::Refused;
    }
    const std::string oldPath = file.GetNativePath();
    const std::string newPath = DirectoryOf(oldPath) + name;
    if (newPath == oldPath)
        return Result::Unchanged;
    file.Close();
    if (!Platform::MoveFile(oldPath.c_str(), newPath.c_str())) {
        const DWORD error = Platform::GetLastError();
        Reopen(file, oldPath);
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            ui.MessageBox(ExistsText(name).c_str(), kProgramTitle, Platform::MB_OK);
            return Result::Exists;
        }
        ui.MessageBox(IN_USE_TEXT, kProgramTitle, Platform::MB_OK);
        return Result::InUse;
    }
    Reopen(file, newPath);
    return Result::Renamed;
}
