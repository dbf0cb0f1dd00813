/*
 * Turns one static table of query descriptions into query files and guards the directory they go
 * to. The file names, the folder names, the ownership check and the writing read that same table,
 * so an entry added there is at once written and also recognised as the demo's own. BuildQuery
 * feeds a query's tables, columns and criteria to a CQueryFileWriter and returns the bytes, while
 * Write makes the folders first and then stores one image per entry. Write does not call
 * IsOwnDirectory, so a caller that must keep foreign files has to ask that first.
 */
#include "tools/DemoQueries.h"

#include <algorithm>
#include <cstring>

#include "platform/DirectorySearch.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "query/RecordSet.h"
#include "storage/ErrorText.h"
#include "storage/StringBuffer.h"
#include "tools/QueryFileWriter.h"
#include "tools/QueueLayout.h"

namespace {

// The file type goes to the CQueryFileWriter as it is, and it also decides between the Send and
// Receive layout and between the two lists of required columns.
constexpr DWORD kOutgoing = 0;
constexpr DWORD kIncoming = 1;
constexpr DWORD kHiddenWidth = 120;  // what the Columns page gives a descriptor it makes
// Lower bound for a column's text length: a logical column asks for 6 and gets 30, a date column
// asks for 40 and keeps it.
constexpr DWORD kMinTextLength = 30;
// A date and time column holds "12/28/2026 10:58:58 PM" whole in the desktops' usual fonts;
// the first column also holds the row's icon.
constexpr DWORD kDateWidth = 180;
constexpr DWORD kFirstDateWidth = 200;

// A name with "/TIME" in it stands for a date field and its time field together; the query stores
// the name whole, and DescribeColumn looks up the date half.
struct CDemoColumn {
    const char* name;
    DWORD width;
};

struct CDemoCriterion {
    const char* name;
    const char* operatorText;  // "" for a criterion without operator (a date that is empty)
    const char* value;
};

// Keep file to one folder level at most: GetFolderNames takes the part before the last slash, so
// for "A/B/C" it would yield "A/B" and the folder "A" would not be made first.
struct CDemoQuery {
    const char* file;
    DWORD fileType;
    std::vector<const char*> tables;
    std::vector<CDemoColumn> shown;
    std::vector<CDemoCriterion> criteria;  // in stored order
};

// This list and the ones below are copied into the query table on the first call of DemoQueries,
// so they must be constructed by then: do not call it from another file's static initialisation.
const std::vector<CDemoColumn> kOutgoingColumns = {
    {"STATUS", 150},   {"SUBJECT", 220},    {"SEND_TO_1", 150},
    {"SEND_TO_2", 150}, {"PRI_DEST", 130},  {"N_PAGES", 50},
    {"SUB_DATE/TIME", kDateWidth},          {"COMP_DATE/TIME", kDateWidth},
    {"USER_ID", 90},
};
const std::vector<CDemoColumn> kPendingColumns = {
    {"STATUS", 90},    {"PRIORITY", 60},    {"SUBJECT", 220},
    {"SEND_TO_1", 150}, {"PRI_DEST", 130},
    {"SUB_DATE/TIME", kDateWidth},          {"DEF_DATE/TIME", kDateWidth},
    {"N_TRIES", 50},   {"USER_ID", 90},
};
const std::vector<CDemoColumn> kSentColumns = {
    {"STATUS", 70},    {"SUBJECT", 220},    {"SEND_TO_2", 150},
    {"ACT_DEST", 130}, {"PAGES_SENT", 70},  {"COMP_DATE/TIME", kDateWidth},
    {"DURATION", 60},  {"SPEED", 60},       {"CALL_COST", 60},
    {"ACCOUNT", 90},
};
const std::vector<CDemoColumn> kFailedColumns = {
    {"STATUS", 200},   {"SUBJECT", 220},    {"SEND_TO_2", 150},
    {"PRI_DEST", 130}, {"N_TRIES", 50},     {"PAGES_SENT", 70},
    {"COMP_DATE/TIME", kDateWidth},         {"USER_ID", 90},
};
// The date leads here and so takes the wider first-column width. Being shown, RECV_DATE/TIME is
// not added again as a hidden column, which leaves VIEWED as the one that is.
const std::vector<CDemoColumn> kIncomingColumns = {
    {"RECV_DATE/TIME", kFirstDateWidth},    {"STATUS", 150},
    {"RECV_CSID", 140}, {"PAGES", 50},      {"R_DIGITS", 90},
    {"USER_ID", 90},   {"RX_LINE", 60},     {"DURATION", 60},
};

// Criteria as the Filter pages store them: the groups in reverse order of making, prompted ones
// moved to the end in prompting order. The Filter page has no choice for deferred requests: the
// Deferred query is the Pending one with a DEFERRED criterion added in front.
const std::vector<CDemoQuery>& DemoQueries()
{
    using Tables = std::vector<const char*>;
    const Tables outgoing = {CDemoQueries::kPendingTable, CDemoQueries::kSendLog};
    const Tables pending = {CDemoQueries::kPendingTable};
    const Tables sendLog = {CDemoQueries::kSendLog};
    const Tables receiveLog = {CDemoQueries::kReceiveLog};
    // Built once, on the first call, and handed out by reference. The position in this list is the
    // index that BuildQuery takes, and GetFileNames returns the names in the same order.
    static const std::vector<CDemoQuery> queries = {
        {"All Outgoing", kOutgoing, outgoing, kOutgoingColumns, {{"STATUS", ">=", "0"}}},
        {"All Incoming", kIncoming, receiveLog, kIncomingColumns, {{"STATUS", ">=", "0"}}},
        {"Outgoing/Pending", kOutgoing, pending, kPendingColumns,
         {{"COMP_DATE", "", ""}, {"STATUS", ">=", "0"}}},
        {"Outgoing/Deferred", kOutgoing, pending, kPendingColumns,
         {{"DEFERRED", "=", "TRUE"}, {"COMP_DATE", "", ""}, {"STATUS", ">=", "0"}}},
        {"Outgoing/Sent", kOutgoing, sendLog, kSentColumns, {{"STATUS", "=", "0"}}},
        {"Outgoing/Failed", kOutgoing, sendLog, kFailedColumns, {{"STATUS", ">", "0"}}},
        {"Incoming/Unread", kIncoming, receiveLog, kIncomingColumns,
         {{"VIEWED", "=", "FALSE"}, {"STATUS", ">=", "0"}}},
        {"Search/Outgoing by Date", kOutgoing, outgoing, kOutgoingColumns,
         {{"STATUS", ">=", "0"}, {"SUB_DATE", ">=", "%Date:%"}, {"SUB_DATE", "<=", "%%"}}},
        {"Search/Outgoing by Status", kOutgoing, outgoing, kOutgoingColumns,
         {{"STATUS", ">=", "%Status:%"}}},
        {"Search/Outgoing by Fax Number", kOutgoing, outgoing, kOutgoingColumns,
         {{"STATUS", ">=", "0"}, {"PRI_DEST", "?", "%Fax Number:%"}}},
        {"Search/Incoming by Date", kIncoming, receiveLog, kIncomingColumns,
         {{"STATUS", ">=", "0"}, {"RECV_DATE", ">=", "%Date:%"}, {"RECV_DATE", "<=", "%%"}}},
    };
    return queries;
}

// The names are compared as whole strings with the shown columns, so a date column must be spelled
// with its "/TIME" here too, or it would be stored twice. A type other than incoming gets the
// outgoing list.
const std::vector<const char*>& RequiredColumns(DWORD fileType)
{
    static const std::vector<const char*> incoming = {"VIEWED", "RECV_DATE/TIME"};
    static const std::vector<const char*> outgoing = {"PRIORITY", "DEFERRED", "COMP_DATE/TIME",
                                                      "SUB_DATE/TIME"};
    return fileType == kIncoming ? incoming : outgoing;
}

// The column's type code and text length as the Columns page takes them from the table.
void DescribeColumn(const CQueueLayout& layout, const char* name, BYTE& typeCode,
                    DWORD& textLength)
{
    // The layout holds a date/time pair as two fields, so "SUB_DATE/TIME" is cut to "SUB_DATE"
    // before the lookup.
    std::string field(name);
    const size_t merged = field.find("/TIME");
    if (merged != std::string::npos)
        field.erase(merged);
    const CQueueField* descriptor = layout.FindField(field.c_str());
    // A name the layout does not know is described as text of length 0, which the lower bound at
    // the end raises to 30.
    const char type = descriptor ? descriptor->type : 'C';
    switch (type) {
    case 'N':
        typeCode = 1;
        textLength = 20;
        break;
    case 'L':
        typeCode = 2;
        textLength = 6;
        break;
    case 'D':
        typeCode = 3;
        textLength = 40;
        break;
    default:
        typeCode = 0;
        textLength = descriptor ? DWORD(descriptor->length) : 0;
        break;
    }
    textLength = std::max(textLength, kMinTextLength);
}

// The comparison is exact, case included: a file called "all outgoing" does not match "All
// Outgoing" and counts as foreign.
BOOL IsListed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Call this directly after the operation that failed, before another platform call can replace the
// last error.
std::string DescribeLastError()
{
    CErrorText text(Platform::GetLastError());
    return text.GetText();
}

}  // namespace

std::vector<std::string> CDemoQueries::GetFileNames()
{
    std::vector<std::string> names;
    for (const CDemoQuery& query : DemoQueries())
        names.push_back(query.file);
    return names;
}

// The folders come in the order of their first appearance and without duplicates: Outgoing,
// Incoming, Search.
std::vector<std::string> CDemoQueries::GetFolderNames()
{
    std::vector<std::string> folders;
    for (const CDemoQuery& query : DemoQueries()) {
        const std::string file(query.file);
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos && !IsListed(folders, file.substr(0, slash)))
            folders.push_back(file.substr(0, slash));
    }
    return folders;
}

// Walks the tree with a stack of relative paths instead of recursion. A search that finds no entry
// adds nothing to judge, so a missing or empty directory ends in TRUE with foreign left as it was.
BOOL CDemoQueries::IsOwnDirectory(const std::string& directory, std::string& foreign)
{
    const std::vector<std::string> files = GetFileNames();
    const std::vector<std::string> folders = GetFolderNames();
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        const std::string path = relative.empty() ? directory : directory + "/" + relative;
        Platform::CDirectorySearch search;
        Platform::CFindData entry;
        for (BOOL found = search.FindFirst((path + "/*.*").c_str(), entry); found;
             found = search.FindNext(entry)) {
            if (entry.name == "." || entry.name == "..")
                continue;
            // Entries are judged by their path below the directory, joined with "/" as in the
            // query table: "Pending" inside "Outgoing" is known as "Outgoing/Pending", but a
            // "Pending" at the top is foreign.
            const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
            const std::string full = directory + "/" + name;
            // A link could lead a write out of the directory: never the demo's.
            const BOOL isLink = Platform::IsSymbolicLink(full.c_str());
            const BOOL isFolder = (entry.attributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
            // Only a real folder with a known name is entered. A link of either kind, an unknown
            // folder, a folder bearing a query file's name and an unknown file end the walk at
            // once.
            if (!isLink && isFolder && IsListed(folders, name)) {
                pending.push_back(name);
            } else if (isLink || isFolder || !IsListed(files, name)) {
                foreign = full;
                return FALSE;
            }
        }
    }
    return TRUE;
}

// The index is a position in DemoQueries; at() throws std::out_of_range for one beyond the end.
std::string CDemoQueries::BuildQuery(size_t index, const std::string& share) const
{
    const CDemoQuery& query = DemoQueries().at(index);
    const CQueueLayout layout(query.fileType == kIncoming ? CQueueLayout::Kind::Receive
                                                          : CQueueLayout::Kind::Send);
    CQueryFileWriter writer(query.fileType);
    for (const char* table : query.tables)
        writer.AddTable((share + "/" + table).c_str());

    // Names already given to the writer, shown or hidden, so that a required column the user can
    // see is not added a second time.
    std::vector<std::string> stored;
    auto addColumn = [&](const char* name, BYTE shown, DWORD width) {
        BYTE typeCode = 0;
        DWORD textLength = 0;
        DescribeColumn(layout, name, typeCode, textLength);
        CStringBuffer caption;
        m_dictionary.GetFieldCaption(name, caption);
        writer.AddColumn(typeCode, shown, width, textLength, name, caption.GetText());
        stored.push_back(name);
    };
    for (const CDemoColumn& column : query.shown)
        addColumn(column.name, 1, column.width);
    // The Columns page adds the columns the record list needs and the user did not choose.
    for (const char* name : RequiredColumns(query.fileType)) {
        // Outgoing/Sent, for example, shows COMP_DATE/TIME, so it gains PRIORITY, DEFERRED and
        // SUB_DATE/TIME with the shown flag 0.
        if (!IsListed(stored, name))
            addColumn(name, 0, kHiddenWidth);
    }
    for (const CDemoCriterion& criterion : query.criteria)
        writer.AddCriterion(criterion.name, criterion.operatorText, criterion.value);
    return writer.BuildImage();
}

// Stops at the first failure and leaves what was written before it in place; existing query files
// of the same names are replaced.
BOOL CDemoQueries::Write(const std::string& directory, const std::string& share,
                         std::string& error) const
{
    // The empty name stands for the query directory itself, which must come first because the
    // folders are made inside it.
    std::vector<std::string> folders = {""};
    for (const std::string& folder : GetFolderNames())
        folders.push_back(folder);
    for (const std::string& folder : folders) {
        const std::string path = folder.empty() ? directory : directory + "/" + folder;
        // A folder left by an earlier run is fine, so "already exists" is the one error passed
        // over.
        if (!Platform::CreateDirectory(path.c_str()) &&
            Platform::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = "cannot make the query folder " + path + ": " + DescribeLastError();
            return FALSE;
        }
    }
    const std::vector<CDemoQuery>& queries = DemoQueries();
    for (size_t i = 0; i < queries.size(); ++i) {
        const std::string path = directory + "/" + queries[i].file;
        Platform::CFileHandle file;
        const std::string bytes = BuildQuery(i, share);
        DWORD written = 0;
        if (!file.Open(path.c_str(), Platform::ACCESS_WRITE, 0,
                       Platform::Disposition::CreateAlways) ||
            !file.Write(bytes.data(), DWORD(bytes.size()), &written) ||
            written != bytes.size()) {
            error = "cannot write the query file " + path + ": " + DescribeLastError();
            return FALSE;
        }
    }
    return TRUE;
}
