/*
 * Opens query files and renames them by closing, moving and reopening the caller's handle. Rename
 * checks the name and compares the paths while the file is still open, so a refused or unchanged
 * name never disturbs the handle. Once the file is closed, both outcomes of the move go through
 * Open again, which also finds out anew whether the file can be written.
 */
#include "editor/QueryRename.h"

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"

namespace {

constexpr DWORD QUERY_ACCESS = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
// Everyone may read and write an open query, but nobody may move or delete it: a rename needs
// the file to itself, so it fails while another copy of the program has it open.
constexpr DWORD QUERY_SHARE = Platform::SHARE_READ | Platform::SHARE_WRITE;

// C0 controls and DEL, and the C1 controls U+0080 to U+009F (C2 80 to C2 9F in UTF-8).
bool HasControlCharacter(const std::string& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        // Plain char may be signed, which would make UTF-8 bytes from 80 up negative and so less
        // than 0x20. Unsigned, the C3 of an accented letter is 195 and passes.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // C2 alone proves nothing: C2 85 is a control and is caught, while C2 A0, the no-break
        // space, passes. The length test keeps a C2 at the end from reading past the name.
        if (c == 0xC2 && i + 1 < name.size() &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return true;
    }
    return false;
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
           name.find_first_of("/\\") == std::string::npos && !HasControlCharacter(name);
}

BOOL CQueryRename::Open(Platform::CFileHandle& file, const std::string& path, BOOL& readOnly)
{
    readOnly = FALSE;
    if (file.Open(path.c_str(), QUERY_ACCESS, QUERY_SHARE, Platform::Disposition::OpenExisting))
        return TRUE;
    // Only a denied access is tried again for reading; a missing file, for one, fails at once.
    if (Platform::GetLastError() != ERROR_ACCESS_DENIED)
        return FALSE;
    // This stays set even if the second attempt fails, so readOnly means something only when Open
    // returns TRUE.
    readOnly = TRUE;
    return file.Open(path.c_str(), Platform::ACCESS_READ, QUERY_SHARE,
                     Platform::Disposition::OpenExisting);
}

std::string CQueryRename::PathFor(const std::string& path, const std::string& name)
{
    const size_t slash = path.find_last_of('/');
    // The slash is kept with the directory: "dir/a" and "b" give "dir/b". A path without a slash
    // gives the bare name.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

std::string CQueryRename::GetFileName(const Platform::CFileHandle& file)
{
    const std::string& path = file.GetNativePath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CQueryRename::Result CQueryRename::Rename(Platform::CFileHandle& file, const std::string& name,
                                         BOOL* readOnly)
{
    Platform::CUserInterface& ui = Platform::GetUserInterface();
    if (!IsAcceptableName(name)) {
        ui.MessageBox(RefusedText(name).c_str(), kProgramTitle, Platform::MB_OK);
        return Result::Refused;
    }
    // A copy, because the old path is still needed after the file is closed.
    const std::string oldPath = file.GetNativePath();
    const std::string newPath = PathFor(oldPath, name);
    if (newPath == oldPath)
        return Result::Unchanged;
    BOOL reopenedReadOnly = FALSE;
    // The program's own handle does not share deletion either, so it would block the move if left
    // open.
    file.Close();
    if (!Platform::MoveFile(oldPath.c_str(), newPath.c_str())) {
        // The error is saved first, since reopening the file can replace the last error.
        const DWORD error = Platform::GetLastError();
        Open(file, oldPath, reopenedReadOnly);
        // Written only once a move was tried; after Refused or Unchanged the caller's variable
        // keeps its value.
        if (readOnly)
            *readOnly = reopenedReadOnly;
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            ui.MessageBox(ExistsText(name).c_str(), kProgramTitle, Platform::MB_OK);
            return Result::Exists;
        }
        ui.MessageBox(IN_USE_TEXT, kProgramTitle, Platform::MB_OK);
        return Result::InUse;
    }
    Open(file, newPath, reopenedReadOnly);
    if (readOnly)
        *readOnly = reopenedReadOnly;
    // Renamed reports the move alone, whether or not the reopening succeeded.
    return Result::Renamed;
}
