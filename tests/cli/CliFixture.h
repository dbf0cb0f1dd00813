// A small send log and receive log with their query files, and a runner for orvane-query, for
// the end-to-end tests of the command-line companion.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "tools/DbfWriter.h"
#include "tools/QueryFileWriter.h"

struct CCliRun {
    int status = -1;
    std::string output;
    std::string errors;
};

// Column types of the query files.
constexpr BYTE TEXT = 0;
constexpr BYTE NUMBER = 1;
constexpr BYTE LOGICAL = 2;
constexpr BYTE DATE = 3;

// The first tab-separated field of every line after the header.
inline std::vector<std::string> FirstColumn(const std::string& tsv)
{
    std::vector<std::string> values;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        values.push_back(line.substr(0, line.find('\t')));
    return values;
}

class CliTest : public ::testing::Test {
protected:
    // Runs build/bin/orvane-query (or the program given: a copy) with args in the US locale of
    // C.UTF-8, with the variables of extra ("NAME=value") besides.
    static CCliRun RunQuery(const std::vector<std::string>& args, const std::vector<std::string>& extra = {},
                            const std::string& program = ORVANE_BIN_DIR "/orvane-query")
    {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        CCliRun run;
        run.status = RunProgram(argv, &environment, &run.output, &run.errors);
        return run;
    }

    // A send log: PRIORITY, STATUS (text digits), DEFERRED, SUB_DATE/TIME, COMP_DATE/TIME,
    // SUBJECT, PRI_DEST, N_PAGES; one row of values per record, a leading "*" marks a deleted
    // record.
    std::string WriteSendTable(const char* name, const std::vector<std::vector<std::string>>& records) const
    {
        CDbfWriter writer;
        writer.AddField("PRIORITY", 'C', 1);
        writer.AddField("STATUS", 'C', 5);
        writer.AddField("DEFERRED", 'L', 1);
        writer.AddField("SUB_DATE", 'D', 8);
        writer.AddField("SUB_TIME", 'C', 6);
        writer.AddField("COMP_DATE", 'D', 8);
        writer.AddField("COMP_TIME", 'C', 6);
        writer.AddField("SUBJECT", 'C', 30);
        writer.AddField("PRI_DEST", 'C', 20);
        writer.AddField("N_PAGES", 'N', 4);
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(writer.Create(path.c_str()));
        for (std::vector<std::string> record : records) {
            const bool deleted = record[0] == "*";
            if (deleted)
                record.erase(record.begin());
            EXPECT_TRUE(writer.AddRecord(record, deleted));
        }
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // Records 0-5 (2 deleted): pending, sent, -, deferred, cancelled (blank STATUS), failed with
    // code 3200. Subjects hold cp1252 bytes (e acute, euro sign), a tab, a comma and quotes.
    std::string WriteSendLog() const
    {
        return WriteSendTable("sendlog.dbf", {
            {"U", "0", "F", "19980213", "093000", "", "", "Invoice 12", "+44 20 7946 0001", "3"},
            {"R", "0", "F", "19980212", "080000", "19980212", "081500", "weekly report", "555-0100", "12"},
            {"*", "R", "0", "F", "19980215", "100000", "", "", "gone", "555-0199", "1"},
            {"R", "0", "T", "19980214", "120000", "", "", "Price list", "555-0101", "1"},
            {"0", "", "F", "19980211", "170000", "", "", "Tab\there", "555-0102", "3"},
            {"R", "3200", "F", "19980213", "150000", "19980213", "150500", "Caf\xE9 \x80, \"quoted\"", "555-0103", ""},
        });
    }

    // A receive log: STATUS, VIEWED, RECV_DATE/TIME, RECV_CSID, PAGES, RECV_FILE.
    std::string WriteReceiveLog() const
    {
        CDbfWriter writer;
        writer.AddField("STATUS", 'C', 5);
        writer.AddField("VIEWED", 'L', 1);
        writer.AddField("RECV_DATE", 'D', 8);
        writer.AddField("RECV_TIME", 'C', 6);
        writer.AddField("RECV_CSID", 'C', 20);
        writer.AddField("PAGES", 'N', 3);
        writer.AddField("RECV_FILE", 'C', 12);
        const std::string path = m_dir.File("recvlog.dbf");
        EXPECT_TRUE(writer.Create(path.c_str()));
        EXPECT_TRUE(writer.AddRecord({"0", "F", "19980301", "101500", "+1 555 0199", "2", "F0001.TIF"}));
        EXPECT_TRUE(writer.AddRecord({"1015", "T", "19980302", "000000", "SENDER CO", "10", "F0002.TIF"}));
        EXPECT_TRUE(writer.AddRecord({"", "T", "19980228", "235959", "", "", "F0003.TIF"}));
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // The columns of an outgoing query as the Columns page stores them: the shown ones, then
    // the hidden required ones.
    static void AddSendColumns(CQueryFileWriter& query)
    {
        query.AddColumn(TEXT, 1, 150, 30, "SUBJECT", "Subject");
        query.AddColumn(TEXT, 1, 0, 30, "STATUS", "Status");
        query.AddColumn(TEXT, 1, 120, 30, "PRI_DEST", "Fax Number");
        query.AddColumn(NUMBER, 1, 60, 30, "N_PAGES", "Pages");
        query.AddColumn(DATE, 1, 140, 40, "SUB_DATE/TIME", "Submission Date/Time");
        query.AddColumn(TEXT, 0, 120, 30, "PRIORITY", "Priority");
        query.AddColumn(LOGICAL, 0, 120, 30, "DEFERRED", "Deferred");
        query.AddColumn(DATE, 0, 120, 40, "COMP_DATE/TIME", "Completed Date/Time");
    }

    std::string WriteSendQuery(const std::vector<std::string>& tables,
                               const std::vector<std::vector<std::string>>& criteria = {},
                               const char* name = "send.qry") const
    {
        CQueryFileWriter query(0);
        for (const std::string& table : tables)
            query.AddTable(table.c_str());
        AddSendColumns(query);
        for (const std::vector<std::string>& criterion : criteria)
            query.AddCriterion(criterion[0].c_str(), criterion[1].c_str(), criterion[2].c_str());
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(query.Write(path.c_str()));
        return path;
    }

    std::string WriteReceiveQuery(const std::string& table) const
    {
        CQueryFileWriter query(1);
        query.AddTable(table.c_str());
        query.AddColumn(DATE, 1, 140, 40, "RECV_DATE/TIME", "Date/Time");
        query.AddColumn(TEXT, 1, 120, 30, "RECV_CSID", "CSID");
        query.AddColumn(TEXT, 1, 100, 30, "STATUS", "Status");
        query.AddColumn(NUMBER, 1, 60, 30, "PAGES", "Pages");
        query.AddColumn(LOGICAL, 0, 120, 30, "VIEWED", "Viewed");
        const std::string path = m_dir.File("recv.qry");
        EXPECT_TRUE(query.Write(path.c_str()));
        return path;
    }

    CTempDirectory m_dir;
};
