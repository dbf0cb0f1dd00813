// The status texts of the record list: "Deferred", "Cancelled" or "Pending" for an outgoing fax
// without a result, "Sent" or "Received" for one whose code is 0, the status library's short
// text for every other code. Made for one table's layout, its fields found once; the library's
// texts are kept per code as they are met, since a large table has few distinct codes. One
// object serves one thread.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"
#include "query/StatusTexts.h"

class CQueueTable;

class CQueueStatusTexts : public CStatusTexts {
public:
    // fileType: 0 outgoing, 1 incoming; table: the layout of the tables asked about.
    CQueueStatusTexts(int fileType, const CQueueTable& table);

    void GetText(const CQueueTable& table, char* buffer, int size, DWORD code) override;

private:
    // The status library's text of code, from what was kept or now.
    const char* GetCodeText(DWORD code, char* work, int size);

    int m_fileType;
    int m_completed;
    int m_deferred;
    int m_priority;
    // Slots by code, CODE_SLOTS of them; an empty text marks a free slot.
    static constexpr size_t CODE_SLOTS = 64;
    struct CCodeText {
        DWORD code = 0;
        std::string text;
    };
    std::vector<CCodeText> m_codeTexts;
};
