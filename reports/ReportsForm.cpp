/*
 * Finds the templates of a folder type, orders them by title and keeps the selection as an index
 * into two parallel vectors. Load replaces the lists and drops the selection, Select sets the
 * index, and Accept copies the file name at that index into the report name. That name changes
 * only in Accept, so it outlives a later Load.
 */
#include "reports/ReportsForm.h"

#include <algorithm>
#include <utility>

#include "platform/FileSystem.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportTemplate.h"
#include "storage/FileFinder.h"
#include "storage/Path.h"
#include "storage/TextFunctions.h"

void CReportsForm::Load(const std::string& directory)
{
    m_names.clear();
    m_titles.clear();
    m_selection = -1;
    // Title and name are sorted as one pair, so that both vectors later agree index by index.
    std::vector<std::pair<std::string, std::string>> reports;  // title, name
    CFileFinder finder;
    if (finder.FindFirst(directory.c_str(), m_fileType == 1 ? "i-*.rpt" : "o-*.rpt")) {
        while (finder.IsValid()) {
            if ((finder.GetAttributes() & Platform::FILE_ATTRIBUTE_DIRECTORY) == 0) {
                CPath path(directory.c_str());
                path.Append(finder.GetName());
                reports.emplace_back(ReadTitle(path.GetText(), finder.GetName()), finder.GetName());
            }
            if (!finder.FindNext())
                break;
        }
    }
    // The list box is sorted by what it shows; reports of one title go by their file names.
    std::sort(reports.begin(), reports.end(), [](const auto& a, const auto& b) {
        // Case is ignored: "daily" comes before "Weekly", and two reports titled "Daily" and
        // "DAILY" are ordered by file name.
        const int titles = CompareNoCase(a.first.c_str(), b.first.c_str());
        return titles != 0 ? titles < 0 : CompareNoCase(a.second.c_str(), b.second.c_str()) < 0;
    });
    for (const auto& [title, name] : reports) {
        m_titles.push_back(title);
        m_names.push_back(name);
    }
}

std::string CReportsForm::ReadTitle(const std::string& path, const std::string& name)
{
    CReportTemplate reportTemplate;
    std::string error;
    if (!reportTemplate.ReadFile(path.c_str(), error))
        return name;
    const std::string title = CReportData(reportTemplate).EvaluateNamed("Title");
    return title.empty() ? name : title;
}

void CReportsForm::Select(int index)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number; with three
    // templates, 3 gives -1.
    m_selection = index >= 0 && static_cast<size_t>(index) < m_names.size() ? index : -1;
}

bool CReportsForm::Accept()
{
    if (m_selection < 0)
        return false;
    m_reportName = m_names[m_selection];
    return true;
}
