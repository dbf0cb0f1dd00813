// Helpers of the tool tests: running orvane-demo, faxsim and orvane-query, reading a share's
// tables and files, and a TIFF reader that decodes the fax pages the tools write.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "storage/DbfTable.h"
#include "tests/TestSupport.h"

struct CToolRun {
    int status = -1;
    std::string output;
    std::string errors;
};

// Runs build/bin/PROGRAM with args in the C.UTF-8 locale.
inline CToolRun RunTool(const char* program, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {std::string(ORVANE_BIN_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    CToolRun run;
    run.status = RunProgram(argv, &environment, &run.output, &run.errors);
    return run;
}

inline bool PathExists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Every file below directory by its path relative to it, with its bytes.
inline void Snapshot(const std::string& directory, std::map<std::string, std::string>& files,
                     const std::string& relative = "")
{
    const std::string path = relative.empty() ? directory : directory + "/" + relative;
    DIR* listing = opendir(path.c_str());
    if (!listing)
        return;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = relative.empty() ? name : relative + "/" + name;
        struct stat status;
        if (lstat((directory + "/" + child).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            Snapshot(directory, files, child);
        else
            files[child] = ReadWholeFile(directory + "/" + child);
    }
    closedir(listing);
}

// One live record of a table: each field's text by engine name (merged dates as display text),
// and "#" its record number.
using CLiveRecord = std::map<std::string, std::string>;

// The live records of a table; a table that cannot be read to its end fails the test.
inline std::vector<CLiveRecord> ReadLiveRecords(const std::string& path)
{
    std::vector<CLiveRecord> records;
    CQueueTable table(path.c_str(), Platform::ACCESS_READ,
                      Platform::SHARE_READ | Platform::SHARE_WRITE);
    if (!table.Open()) {
        ADD_FAILURE() << path << " cannot be opened: " << Platform::GetLastError();
        return records;
    }
    for (BOOL more = table.First(); more; more = table.Next()) {
        CLiveRecord record;
        for (int i = 0; i < table.GetFieldCount(); ++i) {
            char text[256] = "";
            table.GetText(i, text, 255);
            record[table.GetFieldName(i)] = text;
        }
        record["#"] = std::to_string(table.GetCurrentRecord());
        records.push_back(record);
    }
    if (Platform::GetLastError() != ERROR_NO_MORE_ITEMS)
        ADD_FAILURE() << path << " cannot be read to its end";
    return records;
}

// A decoded TIFF page: its tags and its rows of pixels, eight to a byte, the first in the high
// bit (a set bit is black).
struct CTiffImage {
    std::map<int, unsigned> tags;  // single values; PageNumber holds page * 65536 + count
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
    bool Black(int x, int row) const
    {
        return (uint8_t(rows.at(size_t(row)).at(size_t(x / 8))) >> (7 - x % 8)) & 1;
    }
};

// Reads a little-endian bilevel TIFF with PackBits strips, as the tools write them; every
// offset is checked against the file. FALSE (with a failure added) on anything else.
inline bool ReadTiff(const std::string& bytes, std::vector<CTiffImage>& pages)
{
    auto word = [&](size_t at) -> unsigned {
        return at + 2 <= bytes.size()
                   ? unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8
                   : 0;
    };
    auto dword = [&](size_t at) -> unsigned { return word(at) | word(at + 2) << 16; };
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0) {
        ADD_FAILURE() << "no little-endian TIFF header";
        return false;
    }
    size_t directory = dword(4);
    while (directory != 0) {
        const unsigned entries = word(directory);
        if (directory + 2 + entries * 12 + 4 > bytes.size()) {
            ADD_FAILURE() << "directory beyond the file";
            return false;
        }
        CTiffImage page;
        int previous = -1;
        for (unsigned i = 0; i < entries; ++i) {
            const size_t entry = directory + 2 + i * 12;
            const int tag = int(word(entry));
            const unsigned type = word(entry + 2);
            const unsigned count = dword(entry + 4);
            if (tag <= previous) {
                ADD_FAILURE() << "tags out of order at " << tag;
                return false;
            }
            previous = tag;
            if (type == 3 && count == 2)
                page.tags[tag] = word(entry + 8) << 16 | word(entry + 10);
            else if (type == 3)
                page.tags[tag] = word(entry + 8);
            else if (type == 5)
                page.tags[tag] =
                    dword(dword(entry + 8)) / std::max(1u, dword(dword(entry + 8) + 4));
            else
                page.tags[tag] = dword(entry + 8);
        }
        page.width = int(page.tags[256]);
        page.height = int(page.tags[257]);
        const size_t offset = page.tags[273];
        const size_t length = page.tags[279];
        if (page.tags[259] != 32773 || page.tags[258] != 1 || page.width % 8 != 0 ||
            offset + length > bytes.size()) {
            ADD_FAILURE() << "not a bilevel PackBits page inside the file";
            return false;
        }
        // PackBits, each row packed on its own: no run may cross the end of a row.
        const size_t rowBytes = size_t(page.width) / 8;
        std::string row;
        for (size_t at = offset; at < offset + length;) {
            const int code = int8_t(bytes[at++]);
            if (code >= 0) {
                row += bytes.substr(at, std::min(size_t(code) + 1, offset + length - at));
                at += size_t(code) + 1;
            } else if (code != -128) {
                row.append(size_t(1 - code), at < offset + length ? bytes[at] : '\0');
                ++at;
            }
            if (row.size() > rowBytes) {
                ADD_FAILURE() << "a run crosses the end of a row";
                return false;
            }
            if (row.size() == rowBytes) {
                page.rows.push_back(row);
                row.clear();
            }
        }
        if (int(page.rows.size()) != page.height || !row.empty()) {
            ADD_FAILURE() << "the strip holds " << page.rows.size() << " rows, not " << page.height;
            return false;
        }
        pages.push_back(page);
        directory = dword(directory + 2 + entries * 12);
    }
    return !pages.empty();
}
