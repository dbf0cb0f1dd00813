/*
 * Works out from the program's own path whether it runs from an installation, and fixes all the
 * paths in the constructor, which exists in one form for Windows and one for other systems.
 * FromEnvironment feeds that constructor from the process's variables. Construction reads the disk
 * but changes nothing on it; CopyDefaults does the writing, so it has to run before an installed
 * user's files can be expected to exist. It and GetShippedReportsDirectory test m_installed first,
 * because m_defaultsDirectory stays empty otherwise.
 */
#include "storage/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The settings, queries and reports names serve both for the shipped default and for the user's
// copy, so a change here must be matched in the installed defaults.
constexpr char kSettingsName[] = "Orvane.ini";
constexpr char kQueriesName[] = "Queries";
constexpr char kReportsName[] = "Reports";
constexpr char kJournalName[] = "requests.jsonl";

}  // namespace

#ifdef _WIN32

CProgramFolders::CProgramFolders(const std::string& programPath, const char* appData)
{
    const fs::path directory = fs::path(programPath).parent_path();
    std::error_code error;
    // The error_code form returns false instead of throwing, so a folder that is missing or cannot
    // be examined counts as not installed.
    m_installed = fs::is_directory(directory / "Defaults", error);
    m_helpFile = (directory / "doc" / "index.html").string();
    if (!m_installed) {
        // One settings file for every program of the folder, named as the window's.
        m_settingsFile = (directory / kSettingsName).string();
        m_queriesDirectory = (directory / kQueriesName).string();
        m_reportsDirectory = (directory / kReportsName).string();
        m_journalFile = (directory / kJournalName).string();
        return;
    }
    m_defaultsDirectory = (directory / "Defaults").string();
    // With no application data folder the paths become relative to the current directory.
    const fs::path user = fs::path(appData && *appData ? appData : ".") / "Orvane";
    m_settingsFile = (user / kSettingsName).string();
    m_queriesDirectory = (user / kQueriesName).string();
    m_reportsDirectory = (user / kReportsName).string();
    m_journalFile = (user / kJournalName).string();
}

CProgramFolders CProgramFolders::FromEnvironment(const std::string& programPath)
{
    return CProgramFolders(programPath, getenv("APPDATA"));
}

#else

namespace {

// An XDG base directory: the variable when it holds an absolute path, else home + fallback.
std::string BaseDirectory(const char* variable, const char* home, const char* fallback)
{
    if (variable && variable[0] == '/')
        return variable;
    // Each fallback starts with a slash, so "/home/u" and "/.config" join to "/home/u/.config";
    // without a home the result is "./.config".
    return std::string(home && *home ? home : ".") + fallback;
}

}  // namespace

CProgramFolders::CProgramFolders(const std::string& programPath, const char* home, const char* configHome,
                                 const char* dataHome)
{
    const fs::path program(programPath);
    const fs::path directory = program.parent_path();
    const fs::path prefix = directory.parent_path();
    std::error_code error;
    // Both signs are needed: /usr/bin/x gives the prefix /usr and counts as installed if
    // /usr/share/orvane is a directory, while a build folder not named bin fails at once.
    m_installed = directory.filename() == "bin" && fs::is_directory(prefix / "share" / "orvane", error);
    if (!m_installed) {
        // One settings file for every program of the folder, named as the window's.
        m_settingsFile = (directory / kSettingsName).string();
        m_queriesDirectory = (directory / kQueriesName).string();
        m_reportsDirectory = (directory / kReportsName).string();
        m_helpFile = (directory / "doc" / "index.html").string();
        m_journalFile = (directory / kJournalName).string();
        return;
    }
    m_defaultsDirectory = (prefix / "share" / "orvane").string();
    m_settingsFile = BaseDirectory(configHome, home, "/.config") + "/orvane/" + kSettingsName;
    const std::string data = BaseDirectory(dataHome, home, "/.local/share") + "/orvane/";
    m_queriesDirectory = data + kQueriesName;
    m_reportsDirectory = data + kReportsName;
    m_journalFile = data + kJournalName;
    m_helpFile = (prefix / "share" / "doc" / "orvane" / "index.html").string();
}

CProgramFolders CProgramFolders::FromEnvironment(const std::string& programPath)
{
    return CProgramFolders(programPath, getenv("HOME"), getenv("XDG_CONFIG_HOME"), getenv("XDG_DATA_HOME"));
}

#endif

std::string CProgramFolders::GetShippedReportsDirectory() const
{
    return m_installed ? (fs::path(m_defaultsDirectory) / kReportsName).string() : m_reportsDirectory;
}

BOOL CProgramFolders::CopyDefaults(std::string& error) const
{
    if (!m_installed)
        return TRUE;
    std::error_code code;
    const fs::path settings(m_settingsFile);
    const fs::path queries(m_queriesDirectory);
    // Only the parents are made here. Creating Queries or Reports now would make the existence
    // test in the loop below skip their defaults.
    fs::create_directories(settings.parent_path(), code);
    if (!code)
        fs::create_directories(queries.parent_path(), code);
    if (code) {
        error = "cannot make the folder for " + m_settingsFile + " or " + m_queriesDirectory + ": " + code.message();
        return FALSE;
    }
    const fs::path defaults(m_defaultsDirectory);
    // A missing default settings file is no error; the user then simply starts without one.
    if (!fs::exists(settings, code) && fs::is_regular_file(defaults / kSettingsName, code)) {
        fs::copy_file(defaults / kSettingsName, settings, code);
        if (code) {
            error = "cannot copy the default settings to " + m_settingsFile + ": " + code.message();
            return FALSE;
        }
    }
    struct CTree {
        const char* name;
        const std::string& path;
        const char* what;
    };
    for (const CTree& tree : {CTree{kQueriesName, m_queriesDirectory, "queries"},
                              CTree{kReportsName, m_reportsDirectory, "report templates"}}) {
        // A tree is kept or copied as a whole: an existing folder, even an emptied one, gets
        // nothing added.
        if (fs::exists(tree.path, code))
            continue;
        // Without the recursive option subfolders would be left out. When no default tree was
        // shipped, an empty folder is made instead.
        if (fs::is_directory(defaults / tree.name, code))
            fs::copy(defaults / tree.name, tree.path, fs::copy_options::recursive, code);
        else
            fs::create_directory(tree.path, code);
        // The existence tests may also set code for something merely absent, so it is judged after
        // the copy or creation has overwritten it.
        if (code) {
            error = std::string("cannot copy the default ") + tree.what + " to " + tree.path + ": " + code.message();
            return FALSE;
        }
    }
    return TRUE;
}
