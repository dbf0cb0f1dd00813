/*
 * Opens report templates as jobs and registers each one in m_jobs under a 16-bit number. OpenJob
 * takes a free number, has MakeJob read the template, and registers the result. A deleted job
 * erases its own entry through Unregister, and Close relies on that.
 */
#include "reportengine/ReportEngine.h"

#include <new>

#include "reportengine/ReportJob.h"
#include "reportengine/ReportTemplate.h"

namespace {

class CMakeableJob : public CReportJob {
public:
    CMakeableJob(CReportEngine& engine, WORD number, const CReportTemplate& reportTemplate)
        : CReportJob(engine, number, &reportTemplate)
    {
    }
};

}  // namespace

CReportEngine::~CReportEngine()
{
    // Jobs hold a reference to the engine, so they must go while m_jobs still exists.
    Close();
}

BOOL CReportEngine::Open()
{
    m_open = true;
    m_error.clear();
    return TRUE;
}

void CReportEngine::Close()
{
    // Each delete erases the first entry, so begin() is read afresh every turn.
    while (!m_jobs.empty())
        delete m_jobs.begin()->second;  // the job unregisters itself
    m_open = false;
}

CReportJob* CReportEngine::OpenJob(const char* path)
{
    m_error.clear();
    if (!m_open) {
        m_error = "The report engine is not open.";
        return nullptr;
    }
    const WORD number = FindFreeNumber();
    if (number == 0) {
        m_error = "No more report jobs can be opened: " + std::to_string(m_jobs.size()) +
                  " jobs are open.";
        return nullptr;
    }
    std::string error;
    CReportJob* job = nullptr;
    try {
        job = MakeJob(number, path ? path : "", error);
    } catch (const std::bad_alloc&) {
        error = CReportJob::kOutOfMemoryText;
    }
    if (!job) {
        m_error = error;
        return nullptr;
    }
    // A failed open never gets here, so it uses up no number.
    m_jobs[number] = job;
    m_lastNumber = number;
    return job;
}

CReportJob* CReportEngine::MakeJob(WORD number, const char* path, std::string& error)
{
    CReportTemplate reportTemplate;
    std::string reason;
    if (!reportTemplate.ReadFile(path, reason)) {
        error = std::string("Unable to open the report file ") + path + ": " + reason;
        return nullptr;
    }
    return new CMakeableJob(*this, number, reportTemplate);
}

void CReportEngine::Unregister(WORD number)
{
    m_jobs.erase(number);
}

WORD CReportEngine::FindFreeNumber()
{
    // 0xFFFF jobs hold every number from 1 up; past this test the loop below must end.
    if (m_jobs.size() >= 0xFFFF)
        return 0;
    WORD number = m_lastNumber;
    do {
        // After 0xFFFF comes 1, since 0 means no number.
        number = static_cast<WORD>(number == 0xFFFF ? 1 : number + 1);
    } while (m_jobs.count(number) != 0);
    return number;
}
