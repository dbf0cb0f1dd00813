// Queue tables, query files and fakes for the record set, document and sort tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Locale.h"
#include "platform/UserInterface.h"
#include "query/Criterion.h"
#include "query/QueryDefinition.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "query/RecordSet.h"
#include "storage/DbfTable.h"
#include "storage/StringBuffer.h"
#include "tests/TestSupport.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

// Rows name only the fields they fill (designated initializers); the rest stay blank.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// One record of a send table; empty members are blank fields.
struct CSendRow {
    std::string status;
    std::string subDate;   // YYYYMMDD
    std::string subTime;   // HHMMSS
    std::string compDate;
    std::string compTime;
    std::string priDest;
    std::string subject;
    std::string deferred;
    std::string priority;
    std::string viewed;
    std::string pages;
    std::string updated;
    std::string plainDate;  // a date field without a time partner
    bool deleted = false;
};

// STATUS N, SUB_DATE/TIME, COMP_DATE/TIME, PRI_DEST, SUBJECT, DEFERRED L, PRIORITY, VIEWED L,
// N_PAGES N, UPDATED C (a text field whose name holds DATE), PLAIN_DATE D.
inline void WriteSendTable(const std::string& path, const std::vector<CSendRow>& rows)
{
    CDbfWriter writer;
    writer.AddField("STATUS", 'N', 5);
    writer.AddField("SUB_DATE", 'D', 8);
    writer.AddField("SUB_TIME", 'C', 6);
    writer.AddField("COMP_DATE", 'D', 8);
    writer.AddField("COMP_TIME", 'C', 6);
    writer.AddField("PRI_DEST", 'C', 20);
    writer.AddField("SUBJECT", 'C', 30);
    writer.AddField("DEFERRED", 'L', 1);
    writer.AddField("PRIORITY", 'C', 1);
    writer.AddField("VIEWED", 'L', 1);
    writer.AddField("N_PAGES", 'N', 4);
    writer.AddField("UPDATED", 'C', 8);
    writer.AddField("PLAIN_DATE", 'D', 8);
    ASSERT_TRUE(writer.Create(path.c_str()));
    for (const CSendRow& row : rows) {
        ASSERT_TRUE(writer.AddRecord({row.status, row.subDate, row.subTime, row.compDate,
                                      row.compTime, row.priDest, row.subject, row.deferred,
                                      row.priority, row.viewed, row.pages, row.updated,
                                      row.plainDate},
                                     row.deleted));
    }
    ASSERT_TRUE(writer.Close());
}

// A query file object opened as the tree opens one: reading and writing, all sharing.
inline std::unique_ptr<Platform::CFileHandle> OpenQueryFile(const std::string& path)
{
    auto file = std::make_unique<Platform::CFileHandle>();
    const DWORD share = Platform::SHARE_READ | Platform::SHARE_WRITE | Platform::SHARE_DELETE;
    EXPECT_TRUE(file->Open(path.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, share,
                           Platform::Disposition::OpenExisting));
    return file;
}

// A prompter that records what it was handed and answers from a script.
class CFakePrompter : public CQueryPrompter {
public:
    BOOL Prompt(CRecordSet&, int fileType, const std::vector<CCriterion*>& prompted) override
    {
        ++calls;
        lastFileType = fileType;
        names.clear();
        for (CCriterion* criterion : prompted) {
            names.push_back(criterion->GetName());
            if (answers.count(criterion->GetName()))
                criterion->SetAnswer(answers[criterion->GetName()].c_str());
        }
        return answerOk;
    }

    int calls = 0;
    int lastFileType = -1;
    std::vector<std::string> names;
    std::map<std::string, std::string> answers;
    BOOL answerOk = TRUE;
};

// A document whose status text is "S" and the code, and whose captions are the names.
class CFakeDocument : public CRecordSetDocument {
public:
    void GetStatusText(CQueueTable&, char* buffer, int size, DWORD code) override
    {
        snprintf(buffer, size, "S%u", code);
    }
    void GetFieldCaption(const char* name, CStringBuffer& caption) const override
    {
        caption.Assign(name);
    }
};

// Two results hold the same columns and rows, cell for cell, values and texts.
inline void ExpectSameResults(const CQueryResult& expected, const CQueryResult& actual)
{
    ASSERT_EQ(actual.GetColumnCount(), expected.GetColumnCount());
    for (int c = 0; c < expected.GetColumnCount(); ++c) {
        const CResultColumn& a = *actual.GetColumn(c);
        const CResultColumn& e = *expected.GetColumn(c);
        EXPECT_EQ(a.GetTypeCode(), e.GetTypeCode()) << c;
        EXPECT_EQ(a.GetTextLength(), e.GetTextLength()) << c;
        EXPECT_EQ(a.GetKeptLength(), e.GetKeptLength()) << c;
        EXPECT_STREQ(a.GetName(), e.GetName()) << c;
    }
    ASSERT_EQ(actual.GetRowCount(), expected.GetRowCount());
    for (int r = 0; r < expected.GetRowCount(); ++r) {
        const CResultRow& a = *actual.GetRow(r);
        const CResultRow& e = *expected.GetRow(r);
        ASSERT_EQ(a.GetRecordNumber(), e.GetRecordNumber()) << r;
        ASSERT_EQ(a.GetTableIndex(), e.GetTableIndex()) << r;
        for (int c = 0; c < expected.GetColumnCount(); ++c) {
            ASSERT_EQ(a.GetCell(c).GetValue(), e.GetCell(c).GetValue()) << r << " " << c;
            ASSERT_STREQ(a.GetCell(c).GetText(), e.GetCell(c).GetText()) << r << " " << c;
        }
    }
    EXPECT_EQ(actual.GetBytes(), expected.GetBytes());
}

// Dates as month/day/year and times with 24 hours; a recording user interface.
class CRecordSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::CLocale locale;
        locale.shortDatePattern = "M/d/yyyy";
        locale.timePattern = "HH:mm:ss";
        Platform::CLocale::SetCurrent(locale);
        Platform::SetUserInterface(&ui);
    }
    void TearDown() override { Platform::SetUserInterface(nullptr); }

    std::string Table(const char* name, const std::vector<CSendRow>& rows)
    {
        const std::string path = directory.File(name);
        WriteSendTable(path, rows);
        return path;
    }

    // A query of table with the criteria ({name, operator, value} each) showing SUBJECT; the
    // query file stays open until the next one.
    std::unique_ptr<CQueryDefinition> CriteriaQuery(const std::string& table,
                                                    const std::vector<std::vector<const char*>>& criteria,
                                                    DWORD subjectLength)
    {
        CQueryFileWriter writer(0);
        writer.AddTable(table.c_str());
        writer.AddColumn(0, 1, 100, subjectLength, "SUBJECT", "Subject");
        for (const auto& criterion : criteria)
            writer.AddCriterion(criterion[0], criterion[1], criterion[2]);
        const std::string path = directory.File("criteria" + std::to_string(++criteriaQueries) + ".pxq");
        EXPECT_TRUE(writer.Write(path.c_str()));
        criteriaFile = OpenQueryFile(path);
        return std::make_unique<CQueryDefinition>(criteriaFile.get());
    }

    // The record numbers a scan of definition keeps, in record order, and those its criteria
    // accept when the live records of table are read one by one; records: the table's count.
    void KeptAndAccepted(const std::string& table, CQueryDefinition& definition, std::vector<DWORD>& kept,
                         std::vector<DWORD>& accepted, DWORD& records)
    {
        CRecordSet recordSet(nullptr);
        const CQueryResult* result = recordSet.Run(&definition, TRUE, TRUE, TRUE);
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(recordSet.GetLoadCut().cut);
        kept.clear();
        for (int i = 0; i < result->GetRowCount(); ++i)
            kept.push_back(result->GetRow(i)->GetRecordNumber());
        std::sort(kept.begin(), kept.end());
        accepted.clear();
        CQueueTable reader(table.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
        ASSERT_TRUE(reader.Open());
        records = reader.GetRecordCount();
        for (DWORD record = 0; record < records; ++record) {
            ASSERT_TRUE(reader.GoTo(static_cast<long>(record)));
            if (reader.GetRecordBuffer()[0] == ' ' && recordSet.Accept(reader))
                accepted.push_back(record);
        }
    }

    CTempDirectory directory;
    Platform::CRecordingUserInterface ui;
    std::unique_ptr<Platform::CFileHandle> criteriaFile;
    int criteriaQueries = 0;
};
