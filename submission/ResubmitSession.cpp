#include "submission/ResubmitSession.h"

#include "platform/LastError.h"
#include "storage/DbfTable.h"
#include "storage/ErrorText.h"
#include "storage/MessageEscape.h"
#include "storage/TextList.h"
#include "storage/UserPrompt.h"
#include "storage/Utf8Text.h"

namespace {

constexpr DWORD kStringSource = 0x10000;
// The number sits in the low bits below the flag: 0x10000 | 118 gives 0x10076, and the next gives
// 0x10077.
constexpr DWORD kUnableToSend = kStringSource | 118;
constexpr DWORD kUnableToResubmit = kStringSource | 119;

// The Priority box's text for a PRIORITY code.
const char* PriorityTextOf(const std::string& code)
{
    if (code == "U")
        return "Urgent";
    if (code == "I")
        return "Immediate";
    // Reverses GetPriorityCode. An empty or unknown code also ends here, so it goes out again as
    // "R".
    return "Routine";
}

int TextFieldWidth(const CDbfTable& table, const char* name)
{
    const DbfFieldInfo* field = table.GetFieldInfo(table.FindField(name));
    return field && field->type == 'C' ? field->length : 0;
}

}  // namespace

void CResubmitSession::AddOutgoing(std::unique_ptr<CSendRecord> record)
{
    m_outgoing.push_back({std::move(record), FALSE});
}

void CResubmitSession::AddIncoming(std::unique_ptr<CReceiveRecord> record)
{
    m_incoming.push_back(std::move(record));
}

void CResubmitSession::SetResubmitMode(BOOL resubmit)
{
    m_form.resubmitMode = resubmit;
}

int CResubmitSession::GetCount() const
{
    // The condition groups as (more than one outgoing, or no incoming). Three outgoing and none
    // incoming give 3; none outgoing and four incoming give 4.
    return static_cast<int>(m_outgoing.size() > 1 || m_incoming.empty() ? m_outgoing.size()
                                                                        : m_incoming.size());
}

std::string CResubmitSession::GetCaption() const
{
    // Tests the flag fixed by Open, not the current count, so the numbered caption stays while
    // handled faxes leave the session.
    if (!m_several)
        return m_form.resubmitMode ? "Resubmit" : "Send";
    // The longer text needs at most 31 bytes: 20 fixed characters, ten digits and the terminator.
    char caption[64];
    snprintf(caption, sizeof caption,
             m_form.resubmitMode ? "Resubmitting %d faxes." : "Send %d faxes.", GetCount());
    return caption;
}

BOOL CResubmitSession::CanSend() const
{
    return m_several || m_form.CanSubmit();
}

int CResubmitSession::GetFieldWidth(const char* field) const
{
    const auto width = m_fieldWidths.find(field);
    return width == m_fieldWidths.end() ? 0 : width->second;
}

// The send log beside the pending queue is the same fax server's table, so its widths are the
// best guess while the pending queue cannot be read (another program holding it, say).
void CResubmitSession::ReadFieldWidths(CQueueRecord& source)
{
    CPath pendingPath;
    source.GetPendingPath(pendingPath);
    CQueueTable pending(pendingPath.GetText(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE);
    const CQueueTable* table = pending.Open() ? &pending : source.GetTable();
    m_fieldWidths.clear();
    for (const CResubmitForm::CFieldText& text : CResubmitForm::GetFieldTexts())
        m_fieldWidths[text.field] = table ? TextFieldWidth(*table, text.field) : 0;
}

COutcome CResubmitSession::Open()
{
    m_several = m_outgoing.size() > 1 || m_incoming.size() > 1;
    m_form.attachmentsChanged = FALSE;
    m_form.priority = "Routine";
    if (m_several)
        return COutcome();
    if (m_outgoing.size() == 1) {
        ReadFieldWidths(*m_outgoing[0].record);
        return FillFromOutgoing(*m_outgoing[0].record);
    }
    if (m_incoming.size() == 1) {
        ReadFieldWidths(*m_incoming[0]);
        return FillFromIncoming(*m_incoming[0]);
    }
    return COutcome();
}

COutcome CResubmitSession::FillFromOutgoing(CSendRecord& record)
{
    m_form.outgoing = &record;
    for (const CResubmitForm::CFieldText& text : CResubmitForm::GetFieldTexts())
        record.GetFieldText(text.field, m_form.*text.text, TRUE);
    record.GetFieldText("SEND_TYPE", m_form.sendType, TRUE);
    record.GetFieldText("SEND_FILE", m_form.sourceFile, TRUE);

    // The whole message, not the first 999 characters: the request gets it back unchanged.
    std::string keyFile;
    record.GetFieldText("KEY_FILE", keyFile, TRUE);
    COutcome filled;
    if (!keyFile.empty()) {
        const CKeyFileText::Result result = m_message.Read(keyFile.c_str());
        if (result == CKeyFileText::Result::Read)
            m_form.message = m_message.GetBytes();
        else if (std::string refusal = m_message.GetRefusal(result, keyFile.c_str()); !refusal.empty())
            filled = COutcome::Failed(ERROR_INVALID_DATA, std::move(refusal));
    }

    AddSendFileAttachments(m_form.sourceFile);
    std::string priority;
    if (record.GetFieldText("PRIORITY", priority, TRUE))
        m_form.priority = PriorityTextOf(priority);
    return filled;
}

void CResubmitSession::AddSendFileAttachments(const std::string& sendFile)
{
    if (sendFile.empty())
        return;
    if (!CSendRecord::IsSendList(sendFile.c_str())) {
        m_form.attachments.push_back(sendFile);
        return;
    }
    CTextList documents;
    // An unreadable list adds no attachments, but sourceFile still names it for a resubmit with
    // unchanged attachments.
    if (!documents.LoadTextFile(sendFile.c_str()))
        return;
    for (size_t i = 0; i < documents.GetCount(); ++i)
        m_form.attachments.push_back(documents.GetAt(i));
}

// RECV_FILE is written by every user of the share: a name that leads out of the receive table's
// directory is not offered for sending.
COutcome CResubmitSession::FillFromIncoming(CReceiveRecord& record)
{
    m_form.incoming = &record;
    record.GetFieldText("RECV_FILE", m_form.sourceFile);
    std::string file;
    if (!record.GetDisplayFile(file)) {
        std::string shown;
        CUtf8Text::AppendAnsi(shown, EscapeForMessage(file).c_str());
        return COutcome::Failed(ERROR_ACCESS_DENIED, "Unable to locate - " + shown);
    }
    if (!file.empty())
        m_form.attachments.push_back(file);
    return COutcome();
}

BOOL CResubmitSession::SetMessageText(const std::string& text)
{
    if (!m_message.SetEditText(text))
        return FALSE;
    m_form.message = m_message.GetBytes();
    return TRUE;
}

COutcome CResubmitSession::SendNow(CUserPrompt& prompt)
{
    if (!m_several)
        return m_form.SubmitFromForm(prompt);
    return SubmitEach(prompt);
}

COutcome CResubmitSession::SubmitEach(CUserPrompt& prompt)
{
    const char* priority = m_form.GetPriorityCode();
    for (size_t i = 0; i < m_outgoing.size();) {
        COutcome stop;
        switch (SubmitOutgoing(m_outgoing[i], priority, prompt, stop)) {
        case CStep::Handled:
            m_outgoing.erase(m_outgoing.begin() + static_cast<long>(i));
            break;
        case CStep::Skipped:
            ++i;
            break;
        case CStep::Stop:
            return stop;
        }
    }
    for (const std::unique_ptr<CReceiveRecord>& record : m_incoming) {
        if (ReportIncoming(*record, prompt) == CStep::Stop)
            return COutcome::Failed(ERROR_CANCELLED);
    }
    return COutcome();
}

// The source is locked around its Submit, unless it lies in the pending queue, which Submit
// locks itself through its own table object. A fax that fails is told, then the user is asked
// whether to go on with the next.
CResubmitSession::CStep CResubmitSession::SubmitOutgoing(COutgoing& fax, const char* priority,
                                                         CUserPrompt& prompt, COutcome& stop)
{
    CSendRecord& record = *fax.record;
    const BOOL lockSource = !record.LiesInPendingQueue();
    if (lockSource && !record.Lock())
        return AskToContinue(prompt, record, stop);
    if (!fax.requestWritten) {
        record.SetFieldText("PRIORITY", priority, FALSE);
        if (const COutcome submitted = record.Submit(prompt); submitted.IsFailed()) {
            if (lockSource)
                record.Unlock();
            prompt.Tell(submitted);
            return AskToContinue(prompt, record, stop);
        }
        fax.requestWritten = TRUE;
    }
    // The request names its own copies of the documents and the key file: the source goes
    // with its image and key file, as a deleted fax does, and its documents stay.
    if (m_form.resubmitMode && !record.DeleteKeepingDocuments()) {
        stop = COutcome::Failed(Platform::GetLastError(), "Unable to delete FAX");
        if (lockSource)
            record.Unlock();
        return CStep::Stop;
    }
    if (lockSource)
        record.Unlock();
    return CStep::Handled;
}

// A received fax has no send request of its own to copy (its Submit writes nothing), so
// several of them are not sent: each is reported, and nothing is changed or deleted.
CResubmitSession::CStep CResubmitSession::ReportIncoming(CReceiveRecord& record, CUserPrompt& prompt)
{
    std::string csid;
    record.GetFieldText("RECV_CSID", csid);
    return Ask(prompt, "receive CSID", csid) ? CStep::Skipped : CStep::Stop;
}

CResubmitSession::CStep CResubmitSession::AskToContinue(CUserPrompt& prompt, CSendRecord& record,
                                                        COutcome& stop) const
{
    std::string subject;
    record.GetFieldText("SUBJECT", subject, TRUE);
    if (Ask(prompt, "subject", subject))
        return CStep::Skipped;
    stop = COutcome::Failed(ERROR_CANCELLED);
    return CStep::Stop;
}

// The prompt takes UTF-8; the fax's text is table text.
BOOL CResubmitSession::Ask(CUserPrompt& prompt, const char* what, const std::string& text) const
{
    std::string shown;
    CUtf8Text::AppendAnsi(shown, EscapeForMessage(text).c_str());
    const CErrorText question(m_form.resubmitMode ? kUnableToResubmit : kUnableToSend, what,
                              shown.c_str());
    return prompt.Ask(question.GetText());
}

void CResubmitSession::Release()
{
    // Cleared before the records they point to are destroyed below.
    m_form.outgoing = nullptr;
    m_form.incoming = nullptr;
    m_outgoing.clear();
    m_incoming.clear();
}
