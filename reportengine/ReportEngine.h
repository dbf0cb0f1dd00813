// The report engine: opens report templates as jobs and keeps every open job registered by its
// 16-bit number until it is deleted or the engine closes. The output goes to the renderer the
// program installs (the Qt renderer in the window and in orvane-report); status texts of the
// StatusText function come from the status source, the program's document.
#pragma once

#include <map>
#include <string>

#include "platform/Types.h"

class CRecordSetDocument;
class CReportJob;
class CReportRenderer;
class CReportTemplate;

class CReportEngine {
public:
    CReportEngine() = default;
    virtual ~CReportEngine();
    CReportEngine(const CReportEngine&) = delete;
    CReportEngine& operator=(const CReportEngine&) = delete;

    // TRUE when ready; TRUE again when already open.
    BOOL Open();
    // Deletes every job still registered, then closes.
    void Close();
    BOOL IsOpen() const { return m_open; }

    // A new registered job for the template file, or null with the reason in GetErrorText.
    // The engine keeps the job until it is deleted (delete job) or the engine closes.
    CReportJob* OpenJob(const char* path);
    // The last error text of the engine, or "".
    std::string GetErrorText() const { return m_error; }
    size_t GetJobCount() const { return m_jobs.size(); }

    // Not owned; null: jobs cannot output.
    void SetRenderer(CReportRenderer* renderer) { m_renderer = renderer; }
    CReportRenderer* GetRenderer() const { return m_renderer; }
    // Not owned; null: StatusText gives the code in decimal.
    void SetStatusSource(CRecordSetDocument* source) { m_statusSource = source; }
    CRecordSetDocument* GetStatusSource() const { return m_statusSource; }

protected:
    // Makes the job for number; null with error when the template cannot be had. Tests make
    // recording jobs here.
    virtual CReportJob* MakeJob(WORD number, const char* path, std::string& error);

private:
    friend class CReportJob;
    void Unregister(WORD number);
    // A number no registered job has, or 0 when every one is taken.
    WORD FindFreeNumber();

    bool m_open = false;
    std::map<WORD, CReportJob*> m_jobs;
    WORD m_lastNumber = 0;
    std::string m_error;
    CReportRenderer* m_renderer = nullptr;
    CRecordSetDocument* m_statusSource = nullptr;
};
