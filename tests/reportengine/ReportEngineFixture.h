// A small data table in the layout of a send log, templates written into a temporary
// directory, and a renderer that keeps the pages it is given as text lines, for the tests of
// the report engine without Qt.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportJob.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportRenderer.h"
#include "tests/TestSupport.h"
#include "tools/DbfWriter.h"

// Keeps every page as lines of text; the footer follows the body after a "--" line.
class CCollectingRenderer : public CReportRenderer {
public:
    BOOL Preview(const std::string& title, int, int, int, int, std::shared_ptr<CReportLayout> layout,
                 std::string&) override
    {
        previewTitle = title;
        preview = std::move(layout);
        return TRUE;
    }

    BOOL Print(WORD copies, const std::string& documentName, CReportLayout& layout, std::string&) override
    {
        printedName = documentName;
        for (WORD copy = 0; copy < copies; ++copy)
            Collect(layout);
        return TRUE;
    }

    void Collect(CReportLayout& layout)
    {
        layout.Restart();
        CReportPage page;
        while (layout.NextPage(page)) {
            std::vector<std::string> lines;
            for (const CReportLine& line : page.body)
                lines.push_back(line.style == CReportLine::Style::Rule ? "----" : line.text);
            lines.push_back("--");
            for (const CReportLine& line : page.footer)
                lines.push_back(line.text);
            pages.push_back(lines);
        }
    }

    // Every body line of every page, rules and footers left out.
    std::vector<std::string> BodyLines() const
    {
        std::vector<std::string> lines;
        for (const auto& page : pages) {
            for (const std::string& line : page) {
                if (line == "--")
                    break;
                if (line != "----")
                    lines.push_back(line);
            }
        }
        return lines;
    }

    std::vector<std::vector<std::string>> pages;
    std::string printedName;
    std::string previewTitle;
    std::shared_ptr<CReportLayout> preview;
};

class ReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::CLocale locale;  // the US defaults: M/d/yyyy, h:mm:ss tt, $1,234.50
        Platform::CLocale::SetCurrent(locale);
        engine.Open();
        engine.SetRenderer(&renderer);
    }

    // A table of USER_ID, PRI_DEST, STATUS, SUB_DATE/TIME, N_PAGES, CALL_COST, SPEED, SIG_QUAL,
    // SIG_STRGTH, SIG_NOISE, DEFERRED, SUBJECT: one vector of values per record, in that order
    // (the date as yyyymmdd and the time as hhmmss).
    std::string WriteTable(const std::vector<std::vector<std::string>>& records,
                           const char* name = "data.dbf") const
    {
        CDbfWriter writer;
        writer.AddField("USER_ID", 'C', 10);
        writer.AddField("PRI_DEST", 'C', 20);
        writer.AddField("STATUS", 'C', 6);
        writer.AddField("SUB_DATE", 'D', 8);
        writer.AddField("SUB_TIME", 'C', 6);
        writer.AddField("N_PAGES", 'N', 4);
        writer.AddField("CALL_COST", 'N', 8);
        writer.AddField("SPEED", 'N', 6);
        writer.AddField("SIG_QUAL", 'N', 6);
        writer.AddField("SIG_STRGTH", 'N', 6);
        writer.AddField("SIG_NOISE", 'N', 6);
        writer.AddField("DEFERRED", 'L', 1);
        writer.AddField("SUBJECT", 'C', 30);
        const std::string path = directory.File(name);
        EXPECT_TRUE(writer.Write(path.c_str(), records));
        return path;
    }

    std::string WriteTemplate(const std::string& text, const char* name = "test.rpt") const
    {
        const std::string path = directory.File(name);
        WriteWholeFile(path, text);
        return path;
    }

    // Opens the template as a job (owned by the test) on the table.
    std::unique_ptr<CReportJob> OpenJob(const std::string& templateText, const std::string& table)
    {
        std::unique_ptr<CReportJob> job(engine.OpenJob(WriteTemplate(templateText).c_str()));
        EXPECT_TRUE(job) << engine.GetErrorText();
        if (job) {
            CTableLocation location;
            EXPECT_TRUE(job->GetTableLocation(0, location));
            snprintf(location.location, sizeof location.location, "%s", table.c_str());
            EXPECT_TRUE(job->SetTableLocation(0, location)) << job->GetErrorText();
        }
        return job;
    }

    // Prints one copy of the template on the table; the body lines, or a failure.
    std::vector<std::string> Print(const std::string& templateText, const std::string& table)
    {
        std::unique_ptr<CReportJob> job = OpenJob(templateText, table);
        if (!job)
            return {"(no job)"};
        EXPECT_TRUE(job->OutputToPrinter(1));
        if (!job->Start(1))
            return {"(failed) " + job->GetErrorText()};
        return renderer.BodyLines();
    }

    CTempDirectory directory;
    CReportEngine engine;
    CCollectingRenderer renderer;
};
