/*
 * Reads and stores the address book's path in the settings, and turns the outcome of loading a
 * book into one message for the user. A book with damaged entries is returned together with a
 * message, so failure shows in the null pointer and not in the text.
 */
#include "browser/AddressBookFile.h"

#include <vector>

#include "browser/ContactBook.h"
#include "platform/ProfileFile.h"
#include "storage/MessageEscape.h"
#include "storage/SettingsFile.h"

namespace {

constexpr char kSection[] = "Contacts";
constexpr char kKey[] = "AddressBook";
// The damaged lines a message names; the rest are counted.
constexpr size_t kShownProblems = 5;

}  // namespace

std::string CAddressBookFile::ReadSetting(const CSettingsFile& settings)
{
    // The size passed below limits the path to this buffer.
    std::vector<char> path(4096, '\0');
    Platform::GetProfileString(settings.GetText(), kSection, kKey, "", path.data(),
                               static_cast<DWORD>(path.size()));
    return path.data();
}

bool CAddressBookFile::WriteSetting(const CSettingsFile& settings, const std::string& path)
{
    // An empty path is passed as null, the profile call's form for removing a key.
    return Platform::WriteProfileString(settings.GetText(), kSection, kKey, path.empty() ? nullptr : path.c_str());
}

std::shared_ptr<const CContactBook> CAddressBookFile::Load(const std::string& path, std::string& message)
{
    auto book = std::make_shared<CContactBook>();
    std::string error;
    const bool loaded = book->Load(path.c_str(), error);
    const std::vector<CContactBook::CProblem>& problems = book->GetProblems();
    message.clear();
    if (!loaded) {
        message = error;
        return nullptr;
    }
    if (problems.empty())
        return book;
    message = "The address book " + EscapeForMessage(path) + " was read, but " + std::to_string(problems.size()) +
              (problems.size() == 1 ? " damaged entry was" : " damaged entries were") + " left out:";
    for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i)
        message += "\nline " + std::to_string(problems[i].line) + ": " + problems[i].text;
    // With 7 problems, the loop lists 5 and this adds "... and 2 more".
    if (problems.size() > kShownProblems)
        message += "\n... and " + std::to_string(problems.size() - kShownProblems) + " more";
    return book;
}
