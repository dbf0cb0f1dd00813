// Makes a demo fax-server share that looks like a real server's: the pending queue pending.dbf,
// the send log sendlog.dbf and the receive log recvlog.dbf in the server's layout, a few hundred
// records spread over the months before the demo's clock, the documents, send lists and key
// files of the requests in Attach, the fax images of sent faxes in Images and the received
// faxes in Received (real TIFF pages with readable text), the program's report templates in
// Reports, and the query files of the demo.
//
// The share is made from a seed alone: the same seed gives the same bytes (the tables' update
// dates are the demo clock's date). A share directory is marked with a marker file and may be
// made again only when it carries it (or is empty); a query directory only when it holds
// nothing but the demo's query files. Everything else is refused and left untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "tools/DemoRandom.h"
#include "tools/QueueLayout.h"

class CRecordSetDocument;
struct CDemoContact;
struct CDemoUser;
class CTiffPage;

class CDemoShare {
public:
    static constexpr const char* kMarkerName = ".orvane-demo";
    enum : int { MADE = 0, REFUSED = 2, FAILED = 3 };

    // dictionary gives the captions of the query columns.
    CDemoShare(const CRecordSetDocument& dictionary, uint64_t seed);

    // Makes the share in share and the query files in queries (both made when missing).
    // MADE; REFUSED when a directory is not the demo's or the share's path is too long for the
    // file name fields; FAILED when something could not be written. GetMessage says why.
    int Make(const std::string& share, const std::string& queries);
    const std::string& GetMessage() const { return m_message; }

    // After MADE: the share's absolute path and what was made.
    const std::string& GetSharePath() const { return m_share; }
    int GetPendingCount() const { return m_pendingCount; }
    int GetSendLogCount() const { return m_sendLogCount; }
    int GetReceiveCount() const { return m_receiveCount; }
    int GetFileCount() const { return m_fileCount; }

    // The demo's clock: the share looks as it would at this local time.
    static SYSTEMTIME GetBaseTime();

private:
    struct CRequest;

    int Refuse(const std::string& message);
    int Fail(const std::string& message);
    BOOL CheckShare(const std::string& share, BOOL& exists);
    BOOL ClearShare();
    BOOL WriteMarker();
    BOOL MakeFolders();

    BOOL WritePendingQueue();
    BOOL WriteSendLog();
    BOOL WriteReceiveLog();
    BOOL WriteTable(const char* name, const CQueueLayout& layout,
                    const std::vector<CQueueValues>& records, const std::vector<bool>& deleted);

    // A new request: its fields, documents, send list and key file.
    BOOL MakeRequest(const SYSTEMTIME& submitted, CRequest& request, CQueueValues& values);
    // The server's result of a request: times, status, tries, measurements and fax image.
    BOOL AddResult(const CRequest& request, CQueueValues& values);
    BOOL WriteDocument(const CRequest& request, int pages, std::string& path);
    BOOL WriteImage(const CRequest& request, int status, const SYSTEMTIME& sent, std::string& path);
    BOOL WriteKeyFile(const CRequest& request, std::string& path);
    BOOL WriteReceivedFax(const SYSTEMTIME& received, const CDemoContact& sender,
                          const CDemoUser& user, int pages, std::string& relative);
    BOOL WriteTiff(const std::string& path, const std::vector<CTiffPage>& pages);
    BOOL WriteTextFile(const std::string& path, const std::string& text);
    // The program's report templates, in the share's Reports folder.
    BOOL WriteReportTemplates();
    BOOL WriteAddressBooks();

    std::string NextFileName(const char* folder, const char* prefix, const char* extension);
    SYSTEMTIME WorkingTimeBefore(long days);

    const CRecordSetDocument& m_dictionary;
    uint64_t m_seed;
    CDemoRandom m_random;
    std::string m_share;
    std::string m_message;
    int m_fileSerial = 0;
    int m_requestSerial = 0;
    int m_pendingCount = 0;
    int m_sendLogCount = 0;
    int m_receiveCount = 0;
    int m_fileCount = 0;
};
