// Where the programs keep their settings file, query files, report templates, help and the
// journal of the requests they wrote. Run from the build tree (or any folder that is not an
// installation, such as the folder the Windows programs are copied into) everything lies beside
// the program, as it always has: Orvane.ini, Queries/, Reports/, requests.jsonl, the manual in
// doc/. Installed under a prefix (the program in <prefix>/bin, the defaults in
// <prefix>/share/orvane) the user's own copies live in the XDG folders:
// $XDG_CONFIG_HOME/orvane/Orvane.ini, $XDG_DATA_HOME/orvane/Queries, $XDG_DATA_HOME/orvane/Reports
// and $XDG_DATA_HOME/orvane/requests.jsonl (~/.config and ~/.local/share when unset), the first
// three made from the installed defaults at the window's first start; the manual is
// <prefix>/share/doc/orvane/index.html. The window, orvane-query and orvane-report all ask this
// class, so that they read the same settings (drive letters, limits) and the same journal.
// orvane-report takes a template named without a folder from the same Reports folder, or from
// the installed defaults when the user has no copy of it.
// On Windows the installer lays the program out as Program Files\Orvane\Orvane.exe with the
// defaults in Defaults\ beside it; installed so, the user's copies live in %APPDATA%\Orvane
// (Orvane.ini, Queries\, Reports\, the journal of requests), and the manual is doc\index.html
// beside the program.
#pragma once

#include <string>

#include "platform/Types.h"

class CProgramFolders {
public:
#ifdef _WIN32
    // programPath: the program's own file. appData: the user's application data folder
    // (%APPDATA%), passed in (null or empty: unset) so that tests need not change the environment.
    CProgramFolders(const std::string& programPath, const char* appData);
#else
    // programPath: the program's own file. The XDG variables and HOME are passed in (null or
    // empty: unset), so that tests need not change the environment.
    CProgramFolders(const std::string& programPath, const char* home, const char* configHome,
                    const char* dataHome);
#endif
    // The same with this process's environment.
    static CProgramFolders FromEnvironment(const std::string& programPath);

    BOOL IsInstalled() const { return m_installed; }
    const std::string& GetSettingsFile() const { return m_settingsFile; }
    const std::string& GetQueriesDirectory() const { return m_queriesDirectory; }
    const std::string& GetReportsDirectory() const { return m_reportsDirectory; }
    // The report templates as shipped: <prefix>/share/orvane/Reports installed, else the
    // Reports folder beside the program.
    std::string GetShippedReportsDirectory() const;
    const std::string& GetHelpFile() const { return m_helpFile; }
    // The journal of the send requests the program wrote into pending queues.
    const std::string& GetJournalFile() const { return m_journalFile; }

    // Installed: makes the user's folders and copies the defaults that the user has no copy
    // of yet (the settings file, the query tree, the report templates); what the user has is
    // never written over.
    // FALSE with a message when a folder cannot be made or a default cannot be copied.
    BOOL CopyDefaults(std::string& error) const;

private:
    BOOL m_installed = FALSE;
    std::string m_defaultsDirectory;
    std::string m_settingsFile;
    std::string m_queriesDirectory;
    std::string m_reportsDirectory;
    std::string m_helpFile;
    std::string m_journalFile;
};
