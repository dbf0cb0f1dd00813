// A report engine whose jobs record every call as a line of text and answer from a script: the
// template's formulas, and the one call that fails with the job's error text. For the call
// order of the report commands.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reportengine/ReportEngine.h"
#include "reportengine/ReportJob.h"

// The engine holds the script and its jobs only refer to it, so the log can still be read after a
// job is deleted. Nothing resets it between reports: a test that runs several clears the log
// itself.
struct CJobScript {
    // The index of GetFormula is the place in this list: 0 is Title, 5 is StatusFormat. Tests that
    // compare the whole log depend on this order.
    std::vector<std::pair<std::string, std::string>> formulas = {
        {"Title", "\"\""},          {"ReportDate", "\"\""},   {"ReportCriteria", "\"\""},
        {"GroupItem", "{send.USER_ID}"}, {"GroupByName", "\"User\""},
        {"StatusFormat", "StatusText({send.STATUS})"},
    };
    // Compared with the bare name, without the arguments that the log shows.
    std::string failingCall;     // the call name that fails, e.g. "SetSortField"
    std::string rejectedFormula; // CheckFormula fails for it
    std::vector<std::string> log;
    std::string location;        // the last location set
};

class CRecordingJob : public CReportJob {
public:
    CRecordingJob(CReportEngine& engine, WORD number, CJobScript& script)
        : CReportJob(engine, number, nullptr), m_script(script)
    {
    }
    // Logging the deletion lets a test see that the job was freed, and after which call.
    ~CRecordingJob() override { m_script.log.push_back("delete"); }

    BOOL GetTableLocation(int table, CTableLocation& location) override
    {
        Log("GetTableLocation(" + std::to_string(table) + ")");
        location = CTableLocation();
        return Answer("GetTableLocation");
    }
    BOOL SetTableLocation(int table, const CTableLocation& location) override
    {
        // Kept even if the call is scripted to fail, so it shows what was tried.
        m_script.location = location.location;
        Log("SetTableLocation(" + std::to_string(table) + ")");
        return Answer("SetTableLocation");
    }
    BOOL SetSortField(int index, const char* field, WORD code) override
    {
        Log("SetSortField(" + std::to_string(index) + ", " + field + ", " + std::to_string(code) + ")");
        return Answer("SetSortField");
    }
    int GetFormulaCount() override
    {
        Log("GetFormulaCount");
        return static_cast<int>(m_script.formulas.size());
    }
    // The index is not checked and must be below GetFormulaCount. Name and text are filled in even
    // when the call is scripted to fail.
    BOOL GetFormula(int index, std::string& name, std::string& text) override
    {
        Log("GetFormula(" + std::to_string(index) + ")");
        name = m_script.formulas[index].first;
        text = m_script.formulas[index].second;
        return Answer("GetFormula");
    }
    // Only logs: the script's formulas stay as they are, so each job starts from the same
    // template.
    BOOL SetFormula(const char* name, const char* text) override
    {
        Log(std::string("SetFormula(") + name + ", " + text + ")");
        return Answer("SetFormula");
    }
    BOOL CheckFormula(const char* name) override
    {
        Log(std::string("CheckFormula(") + name + ")");
        // A rejected formula fails with a text of its own, whichever call is scripted to fail.
        return m_script.rejectedFormula == name ? Fail("rejected") : Answer("CheckFormula");
    }
    BOOL OutputToWindow(const char* title, int left, int top, int width, int height, DWORD style,
                        void* parent) override
    {
        // The default size is logged as a word and the parent only as present or not, so that
        // expected lines need neither the constant's value nor an address.
        Log(std::string("OutputToWindow(") + title + ", " + std::to_string(left) + ", " +
            std::to_string(top) + ", " + (width == kUseDefault ? "default" : std::to_string(width)) +
            ", " + (height == kUseDefault ? "default" : std::to_string(height)) + ", " +
            std::to_string(style) + (parent ? ", parent)" : ", none)"));
        return Answer("OutputToWindow");
    }
    BOOL OutputToPrinter(WORD copies) override
    {
        Log("OutputToPrinter(" + std::to_string(copies) + ")");
        return Answer("OutputToPrinter");
    }
    BOOL Start(int flag) override
    {
        Log("Start(" + std::to_string(flag) + ")");
        return Answer("Start");
    }

private:
    void Log(const std::string& call) { m_script.log.push_back(call); }
    // Ends nearly every call: the scripted one fails with its name in the job's error text, as in
    // "Start failed", and the others succeed.
    BOOL Answer(const char* call)
    {
        return m_script.failingCall == call ? Fail(std::string(call) + " failed") : Succeed();
    }

    CJobScript& m_script;
};

// The engine is opened on construction, so a test can use it at once.
class CRecordingEngine : public CReportEngine {
public:
    CRecordingEngine() { Open(); }
    CJobScript script;
    bool refuseJobs = false;

protected:
    // The attempt is logged before a refusal, so OpenJob in the log does not prove that a job was
    // made.
    CReportJob* MakeJob(WORD number, const char* path, std::string& error) override
    {
        script.log.push_back(std::string("OpenJob(") + path + ")");
        if (refuseJobs) {
            error = "The engine refuses.";
            return nullptr;
        }
        return new CRecordingJob(*this, number, script);
    }
};
