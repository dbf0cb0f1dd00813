/*
 * Builds the page in two steps. The constructor gives the base class a callback that fetches the
 * file texts from the record, then puts a caption and a read-only edit into the base's grid.
 * OnFilled later reads the key file's message into that edit, or shows why it could not. Both
 * steps use the caller's record by reference, so it must outlive the page.
 */
#include "properties/SendPropertiesPage3.h"

#include <QGridLayout>
#include <QLabel>

#include "platform/UserInterface.h"
#include "properties/FaxPropertyTexts.h"
#include "resources/OrvaneModule.h"
#include "storage/KeyFileText.h"

CSendPropertiesPage3::CSendPropertiesPage3(CQueueRecord& record, QWidget* parent)
    : CPropertyPage(
          kDialogId, [&record] { return CFaxPropertyTexts::GetSendFiles(record); }, parent),
      m_record(record), m_message(new QPlainTextEdit(this))
{
    auto* caption = new QLabel(tr("Cover Page Msg :"), this);
    m_message->setObjectName(QString::number(kMessageId));
    m_message->setAccessibleName(caption->text());
    m_message->setReadOnly(true);
    caption->setBuddy(m_message);
    const int row = GetNextRow();
    GetGrid()->addWidget(caption, row, 0, 1, 2);
    GetGrid()->addWidget(m_message, row + 1, 0, 1, 2);
    GetGrid()->setRowStretch(row, 0);
    // The edit's row takes the spare height; the caption's row takes none.
    GetGrid()->setRowStretch(row + 1, 1);
}

// The key file is read once, at the first show: a refusal is told once, not at every visit.
void CSendPropertiesPage3::OnFilled()
{
    if (m_messageRead)
        return;
    // Set before the read, so that a failed read also counts as the one attempt.
    m_messageRead = true;
    CKeyFileText message;
    std::string path;
    const CKeyFileText::Result result = CFaxPropertyTexts::ReadMessage(m_record, message, path);
    if (result == CKeyFileText::Result::Read) {
        m_message->setPlainText(QString::fromUtf8(message.GetEditText().data(),
                                                  static_cast<int>(message.GetEditText().size())));
        return;
    }
    // An empty refusal leaves the edit blank without a message box.
    const std::string refusal = message.GetRefusal(result, path.c_str());
    if (!refusal.empty())
        Platform::GetUserInterface().MessageBox(refusal.c_str(), kProgramTitle,
                                                Platform::MB_OK | Platform::MB_ICONEXCLAMATION);
}
