// orvane-report: makes a folder report of a saved query as a PDF file, headless, through the
// document, extract, report engine and report commands of the window: for scheduled reports.
//
//   orvane-report [--answer FIELD=VALUE]... [--sort FIELD] [--copies N] [--progress]
//                 --pdf OUT QUERYFILE TEMPLATE
//
// The query runs as a selection in the query tree runs it, prompted criteria answered from the
// command line; --sort gives the sort fields and group of a click on that column's header; the
// report is "printed" with N copies into OUT. --progress tells how far the load has come on
// standard error.
#pragma once

#include "cli/AnswerPrompter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CQtReportRenderer;

class CReportCommandLine {
public:
    enum : int {
        EXIT_DONE = 0,
        EXIT_USAGE = 1,
        EXIT_INVALID_QUERY = 2,
        EXIT_NO_RESULT = 3,
        EXIT_REPORT_FAILED = 4,
    };

    // argv[0] is the program; returns the exit status.
    int Run(int argc, char** argv, CQtReportRenderer& renderer);
    static void PrintUsage(FILE* output);

private:
    int ParseArguments(int argc, char** argv);
    static int UsageError(const std::string& message);
    static std::string GetReportsDirectoryOf(const std::string& templateName);
    int MakeReport(CQtReportRenderer& renderer);

    std::vector<CAnswerPrompter::CAnswer> m_answers;
    std::string m_sortField;
    bool m_sorted = false;
    int m_copies = 1;
    std::string m_pdfPath;
    std::string m_queryPath;
    std::string m_templatePath;
    bool m_helpShown = false;
    bool m_progress = false;
    Platform::CFileHandle m_queryFile;  // outlives the document that refers to it
};
