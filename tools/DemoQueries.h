// The query files of the demo share, laid out as the query editor writes them: the table list,
// the shown columns captioned by the field dictionary followed by the hidden columns that the
// record list needs, and the criteria as the Filter pages store them (the status choice, the
// date range, text rows, prompt markers last in prompting order).
//
// Every file the demo writes is listed here, so a query directory counts as the demo's when it
// holds nothing else: then the files may be written over; anything foreign keeps it untouched.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

class CRecordSetDocument;

class CDemoQueries {
public:
    // Table files of the demo share, as the queries name them.
    static constexpr const char* kPendingTable = "pending.dbf";
    static constexpr const char* kSendLog = "sendlog.dbf";
    static constexpr const char* kReceiveLog = "recvlog.dbf";

    // dictionary gives the column captions (the document's field dictionary).
    explicit CDemoQueries(const CRecordSetDocument& dictionary) : m_dictionary(dictionary) {}

    // The query files' paths below the query directory ("Outgoing/Pending", ...), folders
    // before their files.
    static std::vector<std::string> GetFileNames();
    static std::vector<std::string> GetFolderNames();

    // TRUE when the directory is missing, or holds only the demo's folders and query files;
    // otherwise foreign names the first other entry found.
    static BOOL IsOwnDirectory(const std::string& directory, std::string& foreign);

    // Writes every query file into directory (made when missing) for the share's tables, whose
    // directory share is a native absolute path. FALSE with error naming what failed.
    BOOL Write(const std::string& directory, const std::string& share, std::string& error) const;

    // One query file's bytes.
    std::string BuildQuery(size_t index, const std::string& share) const;

private:
    const CRecordSetDocument& m_dictionary;
};
