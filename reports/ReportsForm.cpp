/*
 * Finds the templates for one file type, sorts them and tracks the choice by index; the report
 * name changes only in Accept, so it survives a reload.
 */
#include "reports/ReportsForm.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "storage/FileFinder.h"
#include "storage/TextFunctions.h"

void CReportsForm::Load(const std::string& directory)
{
    m_names.clear();
    m_selection = -1;
    CFileFinder finder;
    if (finder.FindFirst(directory.c_str(), m_fileType == 1 ? "i-*.rpt" : "o-*.rpt")) {
        while (finder.IsValid()) {
            // A directory whose name matches the pattern is no template.
            if ((finder.GetAttributes() & Platform::FILE_ATTRIBUTE_DIRECTORY) == 0)
                m_names.push_back(finder.GetName());
            if (!finder.FindNext())
                break;
        }
    }
    // The list box is sorted.
    std::sort(m_names.begin(), m_names.end(), [](const std::string& a, const std::string& b) {
        return CompareNoCase(a.c_str(), b.c_str()) < 0;
    });
}

void CReportsForm::Select(int index)
{
    // With three names 0 to 2 are kept, while 3 or -1 becomes -1, so Accept can index without a
    // check.
    m_selection = index >= 0 && static_cast<size_t>(index) < m_names.size() ? index : -1;
}

bool CReportsForm::Accept()
{
    if (m_selection < 0)
        return false;
    m_reportName = m_names[m_selection];
    return true;
}
