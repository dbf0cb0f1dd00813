// What the resubmit and copy-and-send dialog does, without its widgets: it owns the faxes the
// user selected (their record objects, each holding its table open), fills the form from a
// single fax, names the dialog by mode and count, and sends: one fax through the form's
// SubmitFromForm, several one by one through their own Submit.
//
// A fax that has been handled leaves the session, so that a Send Now tried again after a
// failure sends only what is left; a fax whose request was written but which could not be
// deleted afterwards is tried again only for the deletion.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "platform/Types.h"
#include "storage/KeyFileText.h"
#include "storage/Outcome.h"
#include "submission/ResubmitForm.h"

class CUserPrompt;

class CResubmitSession {
public:
    CResubmitSession() = default;
    CResubmitSession(const CResubmitSession&) = delete;
    CResubmitSession& operator=(const CResubmitSession&) = delete;

    // The session owns the record objects from then on.
    void AddOutgoing(std::unique_ptr<CSendRecord> record);
    void AddIncoming(std::unique_ptr<CReceiveRecord> record);
    void SetResubmitMode(BOOL resubmit);
    BOOL GetResubmitMode() const { return m_form.resubmitMode; }

    // When the dialog opens: fixes whether it is a several-fax dialog and, for one fax, fills
    // the form from it. Fails with what could not be filled in (a key file that is refused, a
    // received fax's file that is not offered), for the dialog to pass on: the form is filled
    // all the same.
    COutcome Open();
    // Several faxes were given at Open; stays so until the dialog closes.
    BOOL IsSeveral() const { return m_several; }
    // The faxes still in the session.
    int GetCount() const;
    // "Resubmitting %d faxes." / "Send %d faxes." for several, "Resubmit" / "Send" for one.
    std::string GetCaption() const;
    // Send Now is usable: always for several faxes, for one when the form can be submitted (a
    // number that is not blank, and a document or a cover page).
    BOOL CanSend() const;
    // The width of a form text's field (CResubmitForm::GetFieldTexts) in the pending queue the
    // request will be written to, read from its field descriptors at Open; where that table
    // cannot be read then, the width of the field in the fax's own table; 0 when neither has
    // it as a text field (no width known).
    int GetFieldWidth(const char* field) const;

    // The form of the one fax; its texts are table texts (cp1252).
    CResubmitForm& GetForm() { return m_form; }
    // The message as edit text (UTF-8, LF line ends); SetMessageText puts the edited text back
    // into the form as key file bytes of the same code page. FALSE when the code page cannot
    // hold a character of it; the form keeps its message then.
    const std::string& GetMessageText() const { return m_message.GetEditText(); }
    BOOL SetMessageText(const std::string& text);
    int GetMessageCodePage() const { return m_codec.GetCodePage(); }

    // Send Now: done when everything was sent and the dialog may close. What went wrong is
    // returned; what cannot wait (the question whether to go on after a fax that failed, the
    // journal's notice) goes through prompt. A submission the user ends by answering No fails
    // with ERROR_CANCELLED and no text.
    COutcome SendNow(CUserPrompt& prompt);
    // The several-faxes submission; handled faxes leave the session.
    COutcome SubmitEach(CUserPrompt& prompt);

    // Deletes every record object (closing its table, releasing its locks); the dialog calls it
    // when it closes, before its caller refreshes the folder.
    void Release();

private:
    struct COutgoing {
        std::unique_ptr<CSendRecord> record;
        BOOL requestWritten = FALSE;  // only the source's deletion is left
    };

    void ReadFieldWidths(CQueueRecord& source);
    COutcome FillFromOutgoing(CSendRecord& record);
    COutcome FillFromIncoming(CReceiveRecord& record);
    void AddSendFileAttachments(const std::string& sendFile);
    // What became of one fax of several: handled (it leaves the session), skipped after a
    // failure the user chose to pass over, or the end of the submission (stop then holds the
    // outcome it ends with).
    enum class CStep { Handled, Skipped, Stop };
    CStep SubmitOutgoing(COutgoing& fax, const char* priority, CUserPrompt& prompt, COutcome& stop);
    CStep ReportIncoming(CReceiveRecord& record, CUserPrompt& prompt);
    // The question after a failed outgoing fax, named by its subject: No stops (cancelled).
    CStep AskToContinue(CUserPrompt& prompt, CSendRecord& record, COutcome& stop) const;
    // The question after a failed fax, naming it by what and its text: TRUE to go on.
    BOOL Ask(CUserPrompt& prompt, const char* what, const std::string& text) const;

    std::vector<COutgoing> m_outgoing;
    std::vector<std::unique_ptr<CReceiveRecord>> m_incoming;
    BOOL m_several = FALSE;
    std::map<std::string, int> m_fieldWidths;
    CResubmitForm m_form;
    COemText m_codec;
    CKeyFileText m_message{m_codec};
};
