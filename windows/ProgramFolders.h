// Where the window keeps its settings file, its query files, its report templates and its help.
// Run from the build tree (or any folder that is not an installation) everything lies beside the
// program, as it always has: Orvane.ini, Queries/, Reports/, the manual in doc/. Installed under
// a prefix (the program in <prefix>/bin, the defaults in <prefix>/share/orvane) the user's own
// copies live in the XDG folders: $XDG_CONFIG_HOME/orvane/Orvane.ini, $XDG_DATA_HOME/orvane/Queries
// and $XDG_DATA_HOME/orvane/Reports (~/.config and ~/.local/share when unset), made from the
// installed defaults at the first start; the manual is <prefix>/share/doc/orvane/index.html.
// orvane-report takes a template named without a folder from the same Reports folder, or from
// the installed defaults when the user has no copy of it.
#pragma once

#include <string>

#include "platform/Types.h"

class CProgramFolders {
public:
    // programPath: the program's own file. The XDG variables and HOME are passed in (null or
    // empty: unset), so that tests need not change the environment.
    CProgramFolders(const std::string& programPath, const char* home, const char* configHome,
                    const char* dataHome);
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
};
