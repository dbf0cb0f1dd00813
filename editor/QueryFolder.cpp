/*
 * Makes and removes directories and turns each failure into the sentence to show, with an empty
 * string for success. Create asks CQueryName first, so nothing is made on disk for a refused name.
 * Both methods read the last error right after the call that failed.
 */
#include "editor/QueryFolder.h"

#include "editor/QueryName.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "storage/ErrorText.h"

namespace {

// What the system said, after the action and the path.
std::string WithReason(const std::string& text, const std::string& path)
{
    // Takes the last error itself, so no other system call may come between the failure and this
    // line.
    const CErrorText reason(Platform::GetLastError());
    return text + path + (reason.IsEmpty() ? std::string() : std::string(": ") + reason.GetText());
}

}  // namespace

std::string CQueryFolder::Create(const std::string& directory, const std::string& name)
{
    const std::string refusal = CQueryName::Check(directory, name, "");
    if (!refusal.empty())
        return CREATE_REFUSED + refusal;
    if (Platform::GetFileAttributes(directory.c_str()) == Platform::INVALID_FILE_ATTRIBUTES &&
        !Platform::CreateDirectory(directory.c_str()))
        return WithReason("The folder cannot be created - ", directory);
    const std::string path = directory + "/" + name;
    if (Platform::CreateDirectory(path.c_str()))
        return std::string();
    // An entry made since the check above is told as a name clash, not as a bare system error.
    const DWORD error = Platform::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return CREATE_REFUSED + CQueryName::ExistsText(name);
    if (error == ERROR_FILENAME_EXCED_RANGE)
        return std::string(CREATE_REFUSED) + CQueryName::TOO_LONG_TEXT;
    return WithReason("The folder cannot be created - ", path);
}

std::string CQueryFolder::Remove(const std::string& path)
{
    if (Platform::RemoveDirectory(path.c_str()))
        return std::string();
    if (Platform::GetLastError() == ERROR_DIR_NOT_EMPTY)
        return NOT_EMPTY_TEXT;
    return WithReason("The folder cannot be deleted - ", path);
}
