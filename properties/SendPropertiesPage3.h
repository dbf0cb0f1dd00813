// The Files page (dialog 123) of the outgoing fax property sheet: the fax's files and, in a
// read-only edit, the message text of its key file.
#pragma once

#include <QPlainTextEdit>

#include "browser/QueueRecord.h"
#include "properties/PropertyPage.h"

class CSendPropertiesPage3 : public CPropertyPage {
public:
    static constexpr UINT kDialogId = 123;
    static constexpr UINT kMessageId = 1031;

    CSendPropertiesPage3(CQueueRecord& record, QWidget* parent = nullptr);

protected:
    void OnFilled() override;

private:
    CQueueRecord& m_record;
    QPlainTextEdit* m_message;
    bool m_messageRead = false;
};
