// Queue tables for the record object and submission tests: a send table (send log or pending
// queue) and a receive log with the fields those tests use, written by CDbfWriter.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/DbfWriter.h"

struct CTestField {
    const char* name;
    char type;
    int length;
};

// Values are given by descriptor name (SUB_DATE and SUB_TIME are two descriptors).
using CTestRecord = std::map<std::string, std::string>;

inline const std::vector<CTestField>& SendTableFields()
{
    static const std::vector<CTestField> fields = {
        {"IDENT", 'C', 20},      {"PRI_DEST", 'C', 40},   {"COVER_FILE", 'C', 40},
        {"USER_ID", 'C', 20},    {"ACCOUNT", 'C', 20},    {"SEND_FILE", 'C', 200},
        {"SENDER_1", 'C', 40},   {"SENDER_2", 'C', 40},   {"SEND_TO_1", 'C', 40},
        {"SEND_TO_2", 'C', 40},  {"SUBJECT", 'C', 60},    {"KEY_FILE", 'C', 200},
        {"SUB_DATE", 'D', 8},    {"SUB_TIME", 'C', 6},    {"PRIORITY", 'C', 1},
        {"SEND_TYPE", 'C', 10},  {"STATUS", 'C', 6},      {"COMP_DATE", 'D', 8},
        {"COMP_TIME", 'C', 6},   {"DEFERRED", 'L', 1},    {"CIU_FILE", 'C', 200},
        {"ARCH_FILE", 'C', 200}, {"N_PAGES", 'N', 4},    {"DEF_DATE", 'D', 8},
    };
    return fields;
}

inline const std::vector<CTestField>& ReceiveTableFields()
{
    static const std::vector<CTestField> fields = {
        {"RECV_FILE", 'C', 200}, {"RECV_CSID", 'C', 30}, {"STATUS", 'C', 6},
        {"RECV_DATE", 'D', 8},   {"RECV_TIME", 'C', 6},  {"VIEWED", 'L', 1},
        {"PAGES", 'N', 4},       {"USER_ID", 'C', 20},   {"PRIORITY", 'C', 1},
    };
    return fields;
}

// Writes the table with the given fields (less those in omit) and records.
inline bool WriteTestTable(const std::string& path, const std::vector<CTestField>& fields,
                           const std::vector<CTestRecord>& records,
                           const std::set<std::string>& omit = {})
{
    CDbfWriter writer;
    std::vector<std::string> names;
    for (const CTestField& field : fields) {
        if (omit.count(field.name))
            continue;
        writer.AddField(field.name, field.type, field.length);
        names.push_back(field.name);
    }
    std::vector<std::vector<std::string>> rows;
    for (const CTestRecord& record : records) {
        std::vector<std::string> row;
        for (const std::string& name : names) {
            auto value = record.find(name);
            row.push_back(value == record.end() ? "" : value->second);
        }
        rows.push_back(row);
    }
    return writer.Write(path.c_str(), rows) != 0;
}

inline bool WriteSendTable(const std::string& path, const std::vector<CTestRecord>& records,
                           const std::set<std::string>& omit = {})
{
    return WriteTestTable(path, SendTableFields(), records, omit);
}

inline bool WriteReceiveTable(const std::string& path, const std::vector<CTestRecord>& records)
{
    return WriteTestTable(path, ReceiveTableFields(), records);
}
