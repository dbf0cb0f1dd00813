// One report of the report engine: a template opened from its file, known to the engine by a
// 16-bit number (never 0). The calls are made in this order: table location, sort fields,
// formulas (get, set, check), one output, Start; each returns a success flag, and GetErrorText
// gives the reason of the last failure. Deleting the job unregisters it from its engine.
#pragma once

#include <memory>
#include <string>

#include "platform/Types.h"
#include "reportengine/TableLocation.h"

class CReportData;
class CReportEngine;
class CReportTemplate;

class CReportJob {
public:
    // The platform's use-default value for a window's width and height.
    static constexpr int kUseDefault = static_cast<int>(0x80000000u);
    // Sort codes: descending or ascending order of the sort field.
    static constexpr WORD kSortDescending = 0;
    static constexpr WORD kSortAscending = 1;
    // The error text of a call that ran out of memory.
    static constexpr const char* kOutOfMemoryText =
        "There is not enough memory to make the report.";

    virtual ~CReportJob();
    CReportJob(const CReportJob&) = delete;
    CReportJob& operator=(const CReportJob&) = delete;

    WORD GetNumber() const { return m_number; }

    // Table index 0 is the data table.
    virtual BOOL GetTableLocation(int table, CTableLocation& location);
    virtual BOOL SetTableLocation(int table, const CTableLocation& location);
    virtual BOOL SetSortField(int index, const char* field, WORD code);
    virtual int GetFormulaCount();
    virtual BOOL GetFormula(int index, std::string& name, std::string& text);
    virtual BOOL SetFormula(const char* name, const char* text);
    virtual BOOL CheckFormula(const char* name);
    // parent is the window the preview belongs to; null for none.
    virtual BOOL OutputToWindow(const char* title, int left, int top, int width, int height,
                                DWORD style, void* parent);
    virtual BOOL OutputToPrinter(WORD copies);
    virtual BOOL Start(int flag);
    virtual std::string GetErrorText();

protected:
    // A job of engine with a template; reportTemplate null for jobs that make no report (the
    // recording jobs of tests).
    CReportJob(CReportEngine& engine, WORD number, const CReportTemplate* reportTemplate);
    BOOL Fail(const std::string& error);
    BOOL Succeed();

private:
    friend class CReportEngine;
    enum class Output { None, Window, Printer };

    CReportEngine& m_engine;
    WORD m_number;
    std::unique_ptr<CReportData> m_data;
    CTableLocation m_location;
    Output m_output = Output::None;
    std::string m_windowTitle;
    int m_windowLeft = 0;
    int m_windowTop = 0;
    int m_windowWidth = kUseDefault;
    int m_windowHeight = kUseDefault;
    WORD m_copies = 1;
    std::string m_error;
};
