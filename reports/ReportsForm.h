// The Reports dialog without widgets: the folder templates of the Reports directory offered for
// a file type ("i-*.rpt" for incoming folders, "o-*.rpt" otherwise, in name order), the
// selection, whether OK is enabled, and the chosen report's name.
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
    const std::vector<std::string>& GetNames() const { return m_names; }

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
    int m_selection = -1;
    std::string m_reportName;
};
