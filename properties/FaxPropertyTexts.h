// The texts of the fax property pages, read from one record object: the incoming sheet's
// Overview and Transmission pages, the outgoing sheet's Overview, Transmission, Files and Times
// pages. Each page is a list of labels in page order, texts in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "properties/PropertyItem.h"
#include "platform/Types.h"
#include "storage/KeyFileText.h"

class CQueueRecord;
class CSendRecord;

class CFaxPropertyTexts {
public:
    // Labels that callers look up: the outgoing Overview's subject, the incoming one's date.
    static constexpr UINT ID_SEND_SUBJECT = 1090;
    static constexpr UINT ID_RECEIVED_ON = 1033;

    // Incoming faxes (dialogs 5033, 5034).
    static std::vector<CPropertyItem> GetReceiveOverview(CQueueRecord& record);
    static std::vector<CPropertyItem> GetReceiveTransmission(CQueueRecord& record);
    // Outgoing faxes (dialogs 125, 124, 123, 5032); the record's display texts carry the
    // status text.
    static std::vector<CPropertyItem> GetSendOverview(CQueueRecord& record);
    static std::vector<CPropertyItem> GetSendTransmission(CQueueRecord& record);
    static std::vector<CPropertyItem> GetSendFiles(CQueueRecord& record);
    static std::vector<CPropertyItem> GetSendTimes(CQueueRecord& record);

    // The message of the Files page: the key file that KEY_FILE names, read into message.
    // An empty KEY_FILE reads as Unreadable; path receives the file's name.
    static CKeyFileText::Result ReadMessage(CQueueRecord& record, CKeyFileText& message,
                                            std::string& path);
};
