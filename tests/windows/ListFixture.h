// A record list on the offscreen platform over real queue tables: a send log or receive log
// written in code, a query over it, the document that runs it, a recording user interface, the
// desktop's programs as stubs on PATH.
#pragma once

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>

#include <memory>
#include <string>
#include <vector>

#include "browser/PxQueueDoc.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"
#include "query/QueryDefinition.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "tests/QtTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/browser/RecordTestTables.h"
#include "tests/windows/ListReads.h"
#ifndef _WIN32
#include "tests/platform/ShellStubs.h"
#endif
#include "tools/QueryFileWriter.h"
#include "windows/frame/WindowPrompt.h"
#include "windows/list/PxQueueListView.h"

class CListTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        RecordOwnModule(&GetOrvaneModule());
        Platform::CLocale locale;
        locale.shortDatePattern = "M/d/yyyy";
        locale.timePattern = "HH:mm:ss";
        Platform::CLocale::SetCurrent(locale);
        Platform::SetUserInterface(&ui);
        Platform::SetShellWaits(5000, 5000);
        view = std::make_unique<CPxQueueListView>(document, prompt, nullptr);
        view->resize(800, 400);
    }
    void TearDown() override
    {
        view.reset();
        Platform::SetShellWaits(1500, 5000);
        Platform::SetUserInterface(nullptr);
    }

    // The send log's fields with VIEWED, which the viewed mark of an outgoing fax sets, and
    // TX_LINE, which the shipped print template shows.
    static std::vector<CTestField> SendFields()
    {
        std::vector<CTestField> fields = SendTableFields();
        fields.push_back({"VIEWED", 'L', 1});
        fields.push_back({"TX_LINE", 'N', 2});
        return fields;
    }

    // An outgoing query over sendlog.dbf showing Subject, Fax Number, Submission Date/Time,
    // Pages and (unless left out) Status, with the hidden columns the icons read.
    std::string WriteSendQuery(const std::vector<CTestRecord>& records, bool withStatus = true)
    {
        sendLog = dir.File("sendlog.dbf");
        EXPECT_TRUE(WriteTestTable(sendLog, SendFields(), records));
        CQueryFileWriter writer(0);
        writer.AddTable(sendLog.c_str());
        writer.AddColumn(0, 1, 150, 30, "SUBJECT", "Subject");
        writer.AddColumn(0, 1, 0, 30, "PRI_DEST", "Fax Number");
        writer.AddColumn(3, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
        writer.AddColumn(1, 1, 60, 20, "N_PAGES", "Pages");
        if (withStatus)
            writer.AddColumn(0, 1, 120, 40, "STATUS", "Status");
        writer.AddColumn(2, 0, 0, 2, "VIEWED", "Viewed");
        writer.AddColumn(0, 0, 0, 2, "PRIORITY", "Priority");
        writer.AddColumn(2, 0, 0, 2, "DEFERRED", "Deferred");
        writer.AddColumn(3, 0, 0, 40, "COMP_DATE/TIME", "Completed Date/Time");
        return WriteQueryFile(writer);
    }

    // An incoming query over recvlog.dbf showing Receive File, CSID and Date/Time.
    std::string WriteReceiveQuery(const std::vector<CTestRecord>& records)
    {
        recvLog = dir.File("recvlog.dbf");
        EXPECT_TRUE(WriteTestTable(recvLog, ReceiveTableFields(), records));
        CQueryFileWriter writer(1);
        writer.AddTable(recvLog.c_str());
        writer.AddColumn(0, 1, 150, 40, "RECV_FILE", "Receive File");
        writer.AddColumn(0, 1, 100, 30, "RECV_CSID", "CSID");
        writer.AddColumn(3, 1, 140, 40, "RECV_DATE/TIME", "Date/Time");
        writer.AddColumn(2, 0, 0, 2, "VIEWED", "Viewed");
        return WriteQueryFile(writer);
    }

    std::string WriteQueryFile(const CQueryFileWriter& writer)
    {
        const std::string path = dir.File("query" + std::to_string(++queries) + ".pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        return path;
    }

    // Runs the query file as the tree does when it is selected.
    void Run(const std::string& path)
    {
        auto file = std::make_unique<Platform::CFileHandle>();
        ASSERT_TRUE(file->Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE,
                               Platform::SHARE_READ | Platform::SHARE_WRITE | Platform::SHARE_DELETE,
                               Platform::Disposition::OpenExisting));
        files.push_back(std::move(file));
        ASSERT_TRUE(document.RunQuery(new CQueryDefinition(files.back().get()), TRUE, TRUE, TRUE, TRUE));
        ASSERT_TRUE(AwaitListReads(*view));
    }

    CQueueListModel& Model() { return view->GetModel(); }

    // The displayed text of list row, column.
    std::string Text(int row, int column)
    {
        return Model().data(Model().index(row, column)).toString().toStdString();
    }
    // The texts of one column, top to bottom.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < Model().rowCount(); ++row)
            texts.push_back(Text(row, column));
        return texts;
    }
    int Icon(int row) { return Model().data(Model().index(row, 0), CQueueListModel::IconIndexRole).toInt(); }

    // Selects the list rows (and nothing else).
    void Select(const std::vector<int>& rows)
    {
        view->selectionModel()->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(Model().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The list row whose column shows text, or -1.
    int RowOf(int column, const std::string& text)
    {
        for (int row = 0; row < Model().rowCount(); ++row) {
            if (Text(row, column) == text)
                return row;
        }
        return -1;
    }

    CTempDirectory dir;
    Platform::CRecordingUserInterface ui;
    // The window's prompt, which shows through ui.
    CWindowPrompt prompt;
    // The query files outlive the document, whose definitions point at them.
    std::vector<std::unique_ptr<Platform::CFileHandle>> files;
    CPxQueueDoc document;
    std::unique_ptr<CPxQueueListView> view;
#ifndef _WIN32
    CShellStubs stubs;
#endif
    std::string sendLog, recvLog;
    int queries = 0;
};
