// The resubmit and copy-and-send dialog (template 135): a thin view over CResubmitSession. For
// one fax a form that starts with the fax's values; for several only the priority. Send Now
// writes the requests; the dialog closes with Accepted when everything was sent, and the caller
// then refreshes the folder; otherwise it stays open for another try. The record objects go with
// the dialog when it closes. What goes wrong, and the questions on the way, go to the prompt
// that its caller hands it: the dialog shows no message itself.
#pragma once

#include <QDialog>
#include <memory>

#include "submission/ResubmitSession.h"

class CUserPrompt;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CResubmitDialog : public QDialog {
public:
    static constexpr int kDialogId = 135;
    // Control ids of template 135.
    enum : int {
        ID_CANCEL = 2,
        ID_NUMBER = 1000,
        ID_ATTACHMENTS = 1001,
        ID_ADD = 1002,
        ID_FROM_1 = 1003,
        ID_FROM_2 = 1004,
        ID_TO_1 = 1005,
        ID_TO_2 = 1006,
        ID_SUBJECT = 1007,
        ID_MESSAGE = 1008,
        ID_COVER = 1009,
        ID_SEND_NOW = 1011,
        ID_PRIORITY = 1012,
        ID_REMOVE = 1013,
        ID_VIEW = 1014,
        ID_FAX = 1016,
        ID_BINARY = 1017,
    };

    // prompt: not owned; it outlives the dialog.
    explicit CResubmitDialog(CUserPrompt& prompt, QWidget* parent = nullptr);

    // The dialog owns the record objects from then on.
    void AddOutgoing(std::unique_ptr<CSendRecord> record);
    void AddIncoming(std::unique_ptr<CReceiveRecord> record);
    // Resubmit (TRUE) deletes each source once its request is written; Copy & Send keeps it.
    void SetResubmitMode(BOOL resubmit);

protected:
    // The dialog is filled from its faxes when it is first shown.
    void showEvent(QShowEvent* event) override;
    // Releases the faxes (their tables and locks) before the caller goes on.
    void done(int result) override;

private:
    void Initialise();
    void ShowForm();
    void EnableSeveralFaxControls();
    void UpdateSendNow();
    void UpdateCaption();
    void ShowAttachments();
    // The edit of a form text, by the name of its field (CResubmitForm::GetFieldTexts).
    QLineEdit* EditOf(const char* field) const;
    void OnAdd();
    void OnRemove();
    void OnView();
    void OnSendNow();
    // The controls' texts into the form; FALSE (told through the prompt) for a text the queue
    // table's character set cannot hold.
    BOOL ReadControls();
    // Tells the prompt of a failure of the dialog's own.
    void Tell(DWORD error, const std::string& text) const;

    CUserPrompt& m_prompt;
    CResubmitSession m_session;
    bool m_initialised = false;

    QLineEdit* m_number;
    QComboBox* m_priority;
    QListWidget* m_attachments;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_view;
    QLineEdit* m_cover;
    QLineEdit* m_from1;
    QLineEdit* m_from2;
    QLineEdit* m_to1;
    QLineEdit* m_to2;
    QLineEdit* m_subject;
    QPlainTextEdit* m_message;
    QRadioButton* m_fax;
    QRadioButton* m_binary;
    QPushButton* m_sendNow;
    QPushButton* m_cancel;
};
