// The Reports dialog without widgets: the folder templates of the Reports directory offered for
// a file type ("i-*.rpt" for incoming folders, "o-*.rpt" otherwise), each shown by its title
// (the template's Title formula; its file name when it has none or cannot be read), in the
// order of the titles; the selection, whether OK is enabled, and the chosen report's file name.
#pragma once

#include <string>
#include <vector>

class CReportsForm {
public:
    // 1 incoming; anything else outgoing.
    void SetFileType(int fileType) { m_fileType = fileType; }
    // Lists the templates of directory; a missing directory gives an empty list. Nothing is
    // selected afterwards.
    void Load(const std::string& directory);
    // The templates' file names and their titles, in list order.
    const std::vector<std::string>& GetNames() const { return m_names; }
    const std::vector<std::string>& GetTitles() const { return m_titles; }
    // The title a template shows: its Title formula's text, else its file name.
    static std::string ReadTitle(const std::string& path, const std::string& name);

    // -1 selects nothing.
    void Select(int index);
    int GetSelection() const { return m_selection; }
    bool CanAccept() const { return m_selection >= 0; }
    // Takes the selected name as the report name; false when nothing is selected.
    bool Accept();
    const std::string& GetReportName() const { return m_reportName; }

private:
    int m_fileType = 0;
    std::vector<std::string> m_names;
    std::vector<std::string> m_titles;
    int m_selection = -1;
    std::string m_reportName;
};
