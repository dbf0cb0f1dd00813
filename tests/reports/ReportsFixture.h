// A send log and a receive log with their query files, run through the document as the window
// runs them; the Reports directory of a test; a temporary directory of its own (TMPDIR) so that
// extracts can be counted; a recording user interface (the renderer's status texts) and the
// scripted prompt that shows the commands' outcomes as the window does. For the report
// commands' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "cli/ResultListSink.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/UserInterface.h"
#include "query/QueryDefinition.h"
#include "reports/TemporaryFiles.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "tests/ScriptedPrompt.h"
#include "tests/TestSupport.h"
#include "tools/DbfWriter.h"
#include "tools/QueueLayout.h"
#include "tools/QueryFileWriter.h"

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordOwnModule(&GetOrvaneModule());
        Platform::CLocale::SetCurrent(Platform::CLocale());
        const char* old = getenv(kTempDirectoryVariable);
        m_hadTemp = old != nullptr;
        if (old)
            m_oldTemp = old;
        ASSERT_TRUE(Platform::CreateDirectory(TempDirectory().c_str()));
        ASSERT_TRUE(Platform::CreateDirectory(ReportsDirectory().c_str()));
        SetEnvironmentValue(kTempDirectoryVariable, TempDirectory().c_str());
        Platform::SetUserInterface(&ui);
        document.SetListView(&list);
    }

    void TearDown() override
    {
        Platform::SetUserInterface(nullptr);
        SetEnvironmentValue(kTempDirectoryVariable, m_hadTemp ? m_oldTemp.c_str() : nullptr);
    }

    std::string TempDirectory() const { return directory.File("tmp"); }
    std::string ReportsDirectory() const { return directory.File("Reports"); }
    // A template's path as the report command joins it: with the separator of the directory's
    // form ("\\" for the drive paths of Windows).
    std::string TemplatePath(const char* name) const
    {
#ifdef _WIN32
        return ReportsDirectory() + "\\" + name;
#else
        return ReportsDirectory() + "/" + name;
#endif
    }

    // The files in the test's temporary directory.
    std::vector<std::string> TemporaryFilesLeft() const
    {
        std::vector<std::string> names;
        Platform::CDirectorySearch search;
        Platform::CFindData entry;
        for (BOOL found = search.FindFirst((TempDirectory() + "/*.*").c_str(), entry); found;
             found = search.FindNext(entry)) {
            if (entry.name != "." && entry.name != "..")
                names.push_back(entry.name);
        }
        return names;
    }

    void AddTemplate(const std::string& name, const std::string& text = "table send\nfield \"a\" \"b\"\n")
    {
        WriteWholeFile(ReportsDirectory() + "/" + name, text);
    }

    // A send log in the server's layout; each record gives USER_ID, PRI_DEST, STATUS,
    // SUB_DATE/TIME, COMP_DATE/TIME, SUBJECT, CALL_COST, SPEED, DEFERRED, PRIORITY in that order
    // (dates as yyyymmdd and hhmmss), every other field blank.
    std::string WriteSendLog(const std::vector<std::vector<std::string>>& records) const
    {
        static const char* const kNames[] = {"USER_ID", "PRI_DEST", "STATUS", "SUB_DATE",
                                             "SUB_TIME", "COMP_DATE", "COMP_TIME", "SUBJECT",
                                             "CALL_COST", "SPEED", "DEFERRED", "PRIORITY"};
        const CQueueLayout layout(CQueueLayout::Kind::Send);
        CDbfWriter writer;
        layout.AddFields(writer);
        std::vector<std::vector<std::string>> rows;
        for (const auto& record : records) {
            CQueueValues values;
            for (size_t i = 0; i < record.size() && i < std::size(kNames); ++i)
                values[kNames[i]] = record[i];
            rows.push_back(layout.OrderValues(values));
        }
        const std::string path = directory.File("sendlog.dbf");
        EXPECT_TRUE(writer.Write(path.c_str(), rows));
        return path;
    }

    std::string WriteStandardSendLog() const
    {
        return WriteSendLog({
            {"JSMITH", "555-0100", "0", "19980212", "080000", "19980212", "081500", "Weekly report", "1234", "9600", "F", "R"},
            {"ADA", "555-0103", "3200", "19980213", "150000", "19980213", "150500", "Invoice \"12\"", "1205", "", "F", "U"},
            {"JSMITH", "555-0101", "0", "19980214", "120000", "", "", "Price list", "", "", "T", "R"},
            {"ADA", "555-0100", "3200", "19980211", "170000", "19980211", "171000", "Order", "7", "14400", "F", "R"},
        });
    }

    // An outgoing query on table with its criteria (field, operator, value).
    std::string WriteSendQuery(const std::string& table, const char* name,
                               const std::vector<std::vector<std::string>>& criteria = {}) const
    {
        CQueryFileWriter query(0);
        query.AddTable(table.c_str());
        query.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
        query.AddColumn(0, 1, 100, 30, "STATUS", "Status");
        query.AddColumn(0, 1, 120, 30, "PRI_DEST", "Fax Number");
        query.AddColumn(0, 1, 100, 30, "USER_ID", "User ID");
        query.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
        query.AddColumn(3, 0, 120, 40, "COMP_DATE/TIME", "Completed Date/Time");
        query.AddColumn(2, 0, 120, 30, "DEFERRED", "Deferred");
        query.AddColumn(0, 0, 120, 30, "PRIORITY", "Priority");
        for (const auto& criterion : criteria)
            query.AddCriterion(criterion[0].c_str(), criterion[1].c_str(), criterion[2].c_str());
        const std::string path = directory.File(name);
        EXPECT_TRUE(query.Write(path.c_str()));
        return path;
    }

    // Opens the query file and runs it as a selection in the tree does.
    void RunQuery(const std::string& path)
    {
        queryFile = std::make_unique<Platform::CFileHandle>();
        ASSERT_TRUE(queryFile->Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                                    Platform::SHARE_READ | Platform::SHARE_WRITE,
                                    Platform::Disposition::OpenExisting));
        auto definition = std::make_unique<CQueryDefinition>(queryFile.get());
        ASSERT_TRUE(definition->IsValid());
        document.RunQuery(definition.release(), FALSE, TRUE, TRUE, TRUE);
        ASSERT_TRUE(list.GetList().GetResult());
    }

    CTempDirectory directory;
    Platform::CRecordingUserInterface ui;
    CScriptedPrompt prompt;
    CResultListSink list{CResultList::NO_COLUMN};
    CPxQueueDoc document;
    std::unique_ptr<Platform::CFileHandle> queryFile;
    // Declared after the document: the extracts go before the tables' owner.
    CTemporaryFiles temporaryFiles;

private:
    bool m_hadTemp = false;
    std::string m_oldTemp;
};
