/*
 * Collects the settings of one report and produces it in Start. The setters check their arguments
 * and keep them in the job or pass them to m_data, so nothing is read from the data table or shown
 * before Start. Start loads a copy of m_data, lays it out and hands the layout to the engine's
 * renderer. Results go through Fail and Succeed, which keep the text that GetErrorText returns.
 */
#include "reportengine/ReportJob.h"

#include <cstring>
#include <new>

#include "reportengine/ReportData.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportRenderer.h"
#include "reportengine/ReportTemplate.h"
#include "storage/Utf8Text.h"

CReportJob::CReportJob(CReportEngine& engine, WORD number, const CReportTemplate* reportTemplate)
    : m_engine(engine), m_number(number)
{
    // Without a template m_data stays null. SetTableLocation allows for that, but the sort field,
    // formula and Start calls need a template.
    if (reportTemplate)
        m_data = std::make_unique<CReportData>(*reportTemplate);
}

CReportJob::~CReportJob()
{
    m_engine.Unregister(m_number);
}

BOOL CReportJob::Fail(const std::string& error)
{
    m_error = error;
    return FALSE;
}

BOOL CReportJob::Succeed()
{
    // A success wipes the text of an earlier failure, so read the error before making another
    // call.
    m_error.clear();
    return TRUE;
}

std::string CReportJob::GetErrorText()
{
    return m_error;
}

BOOL CReportJob::GetTableLocation(int table, CTableLocation& location)
{
    if (table != 0)
        return Fail("The report has no table " + std::to_string(table) + ".");
    // The caller's record must carry its size even here, where it is only filled.
    if (location.structSize != CTableLocation::kSize)
        return Fail("The table location record has the wrong size.");
    location = m_location;
    return Succeed();
}

BOOL CReportJob::SetTableLocation(int table, const CTableLocation& location)
{
    if (table != 0)
        return Fail("The report has no table " + std::to_string(table) + ".");
    // The terminator must lie inside the array, because SetTablePath below reads the text up to
    // it.
    if (location.structSize != CTableLocation::kSize ||
        !memchr(location.location, '\0', sizeof location.location))
        return Fail("The table location record is not a 258-byte record with a terminated text.");
    // Kept in the job as well, so that GetTableLocation can return it even when there is no
    // m_data.
    m_location = location;
    if (m_data)
        m_data->SetTablePath(location.location);
    return Succeed();
}

BOOL CReportJob::SetSortField(int index, const char* field, WORD code)
{
    // Negative indexes stop here, since the cast below would turn -1 into a huge size_t.
    if (index < 0 || !field)
        return Fail("The sort field is not valid.");
    if (code != kSortDescending && code != kSortAscending)
        return Fail("The sort code " + std::to_string(code) + " is neither 0 nor 1.");
    std::string error;
    if (!m_data->SetSortField(static_cast<size_t>(index), field, code == kSortAscending, error))
        return Fail(error);
    return Succeed();
}

int CReportJob::GetFormulaCount()
{
    return static_cast<int>(m_data->GetTemplate().GetFormulas().size());
}

BOOL CReportJob::GetFormula(int index, std::string& name, std::string& text)
{
    const auto& formulas = m_data->GetTemplate().GetFormulas();
    if (index < 0 || static_cast<size_t>(index) >= formulas.size())
        return Fail("The report has no formula " + std::to_string(index) + ".");
    name = formulas[index].first;
    text = formulas[index].second.GetText();
    return Succeed();
}

BOOL CReportJob::SetFormula(const char* name, const char* text)
{
    // A text that does not parse leaves the formula as it was.
    std::string error;
    try {
        if (!m_data->SetFormula(name ? name : "", text ? text : "", error))
            return Fail(error);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemoryText);
    }
    return Succeed();
}

BOOL CReportJob::CheckFormula(const char* name)
{
    std::string error;
    try {
        if (!m_data->CheckFormula(name ? name : "", error))
            return Fail(error);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemoryText);
    }
    return Succeed();
}

BOOL CReportJob::OutputToWindow(const char* title, int left, int top, int width, int height,
                                DWORD, void*)
{
    // Choosing an output only records it; a later choice of window or printer replaces this one.
    m_output = Output::Window;
    m_windowTitle.clear();
    // AppendNative adds to the end of the string, so the title is cleared first.
    CUtf8Text::AppendNative(m_windowTitle, title ? title : "");
    m_windowLeft = left;
    m_windowTop = top;
    m_windowWidth = width;
    m_windowHeight = height;
    return Succeed();
}

BOOL CReportJob::OutputToPrinter(WORD copies)
{
    if (copies == 0)
        return Fail("The number of copies is 0.");
    m_output = Output::Printer;
    m_copies = copies;
    return Succeed();
}

BOOL CReportJob::Start(int)
{
    if (m_output == Output::None)
        return Fail("The report has no output: neither a window nor a printer was chosen.");
    CReportRenderer* renderer = m_engine.GetRenderer();
    if (!renderer)
        return Fail("No output device is available for reports.");
    std::string error;
    BOOL done = FALSE;
    // Memory runs out as a failure of the report, with nothing made.
    try {
        // The rows go to a data object of their own, which a preview keeps after the job is
        // gone.
        auto data = std::make_shared<CReportData>(*m_data);
        // Taken from the engine at each Start, so a source set after the job was opened still
        // counts.
        data->SetStatusSource(m_engine.GetStatusSource());
        if (!data->Load(error))
            return Fail(error);
        // The layout shares ownership of the data. Preview receives the shared pointer and can
        // keep both alive, while Print gets a plain reference that holds only for the call.
        auto layout = std::make_shared<CReportLayout>(data);
        done = m_output == Output::Window
            ? renderer->Preview(m_windowTitle, m_windowLeft, m_windowTop, m_windowWidth,
                                m_windowHeight, layout, error)
            : renderer->Print(m_copies, layout->GetTitle(), *layout, error);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemoryText);
    }
    // On failure, error holds what the renderer put there.
    return done ? Succeed() : Fail(error);
}
