/*
 * Renames, deletes, opens and creates query files on behalf of an owner who keeps the handle. The
 * share mode bars moving or deleting an open file, the owner's own included, so Rename and Delete
 * note the path, close the handle, act on the path and, unless the file was deleted, reopen it
 * through Open. The error of the failed step is saved first and picks the message. The path
 * helpers split at the last slash and touch no file.
 */
#include "editor/QueryRename.h"

#include "editor/QueryName.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "storage/ErrorText.h"

namespace {

constexpr DWORD QUERY_ACCESS = Platform::ACCESS_READ | Platform::ACCESS_WRITE;
// Everyone may read and write an open query, but nobody may move or delete it: a rename needs
// the file to itself, so it fails while another copy of the program has it open.
constexpr DWORD QUERY_SHARE = Platform::SHARE_READ | Platform::SHARE_WRITE;

}  // namespace

std::string CQueryRename::RefusedText(const std::string& reason)
{
    return "The query cannot be renamed. " + reason;
}

std::string CQueryRename::CheckName(const std::string& path, const std::string& name)
{
    const size_t slash = path.find_last_of('/');
    // For data/Sales.qry this is Sales.qry; passing it as the own name lets a change of case alone
    // through.
    const std::string own = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string reason = CQueryName::Check(DirectoryOf(path), name, own);
    return reason.empty() ? reason : RefusedText(reason);
}

BOOL CQueryRename::Delete(Platform::CFileHandle& file, BOOL* readOnly)
{
    // Copied before Close, because the path is needed afterwards to delete, to reopen and for the
    // message.
    const std::string path = file.GetNativePath();
    file.Close();
    if (Platform::DeleteFile(path.c_str()))
        return TRUE;
    // Saved before the reopening below, which may replace the last error with its own.
    const DWORD error = Platform::GetLastError();
    BOOL reopenedReadOnly = FALSE;
    Open(file, path, reopenedReadOnly);
    if (readOnly)
        *readOnly = reopenedReadOnly;
    std::string text = IN_USE_DELETE_TEXT;
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
        const CErrorText reason(error);
        text = "The query cannot be deleted - " + path +
               (reason.IsEmpty() ? std::string() : std::string(": ") + reason.GetText());
    }
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK);
    return FALSE;
}

BOOL CQueryRename::Open(Platform::CFileHandle& file, const std::string& path, BOOL& readOnly)
{
    readOnly = FALSE;
    if (file.Open(path.c_str(), QUERY_ACCESS, QUERY_SHARE, Platform::Disposition::OpenExisting))
        return TRUE;
    // Only a denied write is worth a second try for reading alone; a missing or locked file fails
    // at once with readOnly still FALSE.
    if (Platform::GetLastError() != ERROR_ACCESS_DENIED)
        return FALSE;
    // Set before the second attempt, so it can be TRUE although the file did not open; the return
    // value tells that.
    readOnly = TRUE;
    return file.Open(path.c_str(), Platform::ACCESS_READ, QUERY_SHARE,
                     Platform::Disposition::OpenExisting);
}

BOOL CQueryRename::Create(Platform::CFileHandle& file, const std::string& path)
{
    return file.Open(path.c_str(), QUERY_ACCESS, QUERY_SHARE, Platform::Disposition::CreateNew);
}

std::string CQueryRename::PathFor(const std::string& path, const std::string& name)
{
    const size_t slash = path.find_last_of('/');
    // Keeps the slash: data/a.qry with b.qry gives data/b.qry, and a bare a.qry gives b.qry.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

std::string CQueryRename::DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // Leaves the slash out, as CQueryName::Check adds its own: data/a.qry gives data.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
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
    const std::string oldPath = file.GetNativePath();
    const std::string newPath = PathFor(oldPath, name);
    // Answered before the handle is closed, so an unchanged name never gives up the open file.
    // readOnly is left unwritten here and when the check below refuses.
    if (newPath == oldPath)
        return Result::Unchanged;
    const std::string refusal = CheckName(oldPath, name);
    if (!refusal.empty()) {
        ui.MessageBox(refusal.c_str(), kProgramTitle, Platform::MB_OK);
        return Result::Refused;
    }
    BOOL reopenedReadOnly = FALSE;
    file.Close();
    if (!Platform::MoveFile(oldPath.c_str(), newPath.c_str())) {
        // Saved before Open, which may overwrite it; the choice between Refused and InUse depends
        // on it.
        const DWORD error = Platform::GetLastError();
        // Reopened before a message is shown, so the file is not left closed while the box waits
        // for an answer.
        Open(file, oldPath, reopenedReadOnly);
        if (readOnly)
            *readOnly = reopenedReadOnly;
        // Another file may have taken the name since the check; a path the system finds too
        // long is the name's fault, not another user's.
        std::string reason;
        // A clash or a name too long ends as Refused with its own text; any other error leaves
        // reason empty and falls through to InUse.
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            reason = CQueryName::ExistsText(name);
        else if (error == ERROR_FILENAME_EXCED_RANGE)
            reason = CQueryName::TOO_LONG_TEXT;
        if (!reason.empty()) {
            ui.MessageBox(RefusedText(reason).c_str(), kProgramTitle, Platform::MB_OK);
            return Result::Refused;
        }
        ui.MessageBox(IN_USE_TEXT, kProgramTitle, Platform::MB_OK);
        return Result::InUse;
    }
    Open(file, newPath, reopenedReadOnly);
    // The file may open differently under its new path, so the owner must take its read-only state
    // from here, not from before the rename.
    if (readOnly)
        *readOnly = reopenedReadOnly;
    return Result::Renamed;
}
