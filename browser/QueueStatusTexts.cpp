#include "browser/QueueStatusTexts.h"

#include <algorithm>
#include <cstring>

#include "browser/PxQueueDoc.h"
#include "query/RecordSet.h"
#include "statustext/Pyrite.h"
#include "storage/DbfTable.h"

CQueueStatusTexts::CQueueStatusTexts(int fileType, const CQueueTable& table)
    : m_fileType(fileType),
      m_completed(table.FindField("COMP_DATE/TIME")),
      m_deferred(table.FindField("DEFERRED")),
      m_priority(table.FindField("PRIORITY"))
{
}

void CQueueStatusTexts::GetText(const CQueueTable& table, char* buffer, int size, DWORD code)
{
    if (!buffer || size <= 0)
        return;
    SYSTEMTIME completed;
    const char* text;
    char work[CRecordSetDocument::STATUS_TEXT_SIZE];
    if (m_fileType == 0 && code == 0 && !table.GetDate(m_completed, completed)) {
        const BOOL deferred = table.GetLogical(m_deferred);
        char priority[21] = "";
        if (!deferred)
            table.GetText(m_priority, priority, 20);
        switch (CPxQueueDoc::GetOpenRequestState(deferred, priority)) {
        case CPxQueueDoc::OpenRequest::Deferred:
            text = "Deferred";
            break;
        case CPxQueueDoc::OpenRequest::Cancelled:
            text = "Cancelled";
            break;
        default:
            text = "Pending";
            break;
        }
    } else if (code != 0) {
        // The library leaves buffers below its minimum size untouched, so it writes into a work
        // area that is then cut to the caller's size.
        text = GetCodeText(code, work, sizeof work);
    } else {
        text = m_fileType == 1 ? "Received" : "Sent";
    }
    const size_t length = std::min(strlen(text), static_cast<size_t>(size - 1));
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

const char* CQueueStatusTexts::GetCodeText(DWORD code, char* work, int size)
{
    // Made at the first code met: a text asked for once needs none.
    if (m_codeTexts.empty())
        m_codeTexts.resize(CODE_SLOTS);
    CCodeText& slot = m_codeTexts[code % CODE_SLOTS];
    if (slot.text.empty() || slot.code != code) {
        const char* text = statusShortString(code, work, size);
        // An empty text is not kept: it would read as a free slot.
        if (!*text)
            return text;
        slot.code = code;
        slot.text = text;
    }
    return slot.text.c_str();
}
