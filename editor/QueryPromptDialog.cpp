/*
 * Shows the fields of a prompt form as Qt controls and carries the answers back into it. The
 * constructor hands the form its text measures, then builds one label and one edit or set of
 * radios per field from the rectangles the form gives. On OK, accept copies the controls into the
 * fields and lets the form store them; the dialog closes only if that succeeds. Cancel goes
 * straight to reject, so the fields are not touched. The dialog keeps only a reference to the
 * form, which must outlive it.
 */
#include "editor/QueryPromptDialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "editor/EditorDate.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"

namespace {

// Passes a size because QRect's constructor takes width and height, not the right and bottom
// edges.
QRect ToQt(const CPromptRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

CQueryPromptDialog::CQueryPromptDialog(CPromptForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setObjectName("137");
    setWindowTitle("Query");
    setModal(true);
    // Labels, status words and dates whole in this window's font. An edit shows its text inside
    // its frame and a margin of 2 on each side, with room for the cursor.
    const QFontMetrics metrics(font());
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QString widestDate = QString::fromStdString(CEditorDate::FormatDigits("20261228"));
    // Must run before any rectangle is read below, as the form gets its text measures here. The
    // radio is a child of the dialog so that it is measured in the dialog's font, and it is gone
    // when the lambda returns. For a date 70 wide and a frame of 2, the edit width is 70 + 4 + 4 +
    // 2 = 80.
    m_form.FitTexts(
        [&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)) + 1; },
        [this](const std::string& word) {
            QRadioButton probe(QString::fromStdString(word), this);
            return probe.sizeHint().width();
        },
        metrics.horizontalAdvance(widestDate) + 2 * frame + 2 * 2 + 2);
    const std::vector<CPromptField>& fields = m_form.GetFields();
    // Both vectors run parallel to the form's fields: a status row keeps a null edit, and the
    // other rows keep an empty list of radios. TakeFields and accept rely on this.
    m_edits.resize(fields.size(), nullptr);
    m_radios.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const CPromptField& field = fields[i];
        const QString label = QString::fromStdString(field.label);
        auto* text = new QLabel(label, this);
        text->setObjectName(QString::number(CPromptForm::ID_LABEL));
        text->setGeometry(ToQt(field.labelRect));
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setWordWrap(false);
        // The label's rectangle reaches under the input; the input is drawn over it.
        text->lower();
        // A label names its row's first input; a radio is read as its word, described by the
        // row, and the end of a date range, beside its "-", as the range's end.
        if (field.kind == CPromptField::Kind::Status) {
            // Each status row needs a group of its own: ungrouped radios under one parent exclude
            // each other, so two such rows would share a single choice.
            auto* group = new QButtonGroup(this);
            for (size_t k = 0; k < field.choiceWords.size(); ++k) {
                auto* radio = new QRadioButton(QString::fromStdString(field.choiceWords[k]), this);
                radio->setObjectName(QString("field%1-%2").arg(i).arg(k));
                radio->setAccessibleName(radio->text());
                radio->setAccessibleDescription(label);
                radio->setGeometry(ToQt(field.controls[k]));
                // A choice that matches no index, such as -1, leaves the whole row unchecked.
                radio->setChecked(int(k) == field.choice);
                group->addButton(radio);
                m_radios[i].push_back(radio);
            }
            // Needs at least one choice word in a status field; front has no meaning on an empty
            // list.
            text->setBuddy(m_radios[i].front());
            if (!m_firstInput)
                m_firstInput = m_radios[i].front();
        } else {
            auto* edit = new QLineEdit(QString::fromStdString(field.text), this);
            edit->setObjectName(QString("field%1").arg(i));
            // The end of a range takes its name from the field before it, so it can never be the
            // first field. A start labelled "Date" gives "Date to".
            if (field.rangeEnd) {
                edit->setAccessibleName(QString::fromStdString(fields[i - 1].label) + " to");
            } else {
                edit->setAccessibleName(label);
                text->setBuddy(edit);
            }
            edit->setGeometry(ToQt(field.controls[0]));
            m_edits[i] = edit;
            if (!m_firstInput)
                m_firstInput = edit;
        }
    }
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setObjectName(QString::number(CPromptForm::ID_OK));
    cancel->setObjectName(QString::number(CPromptForm::ID_CANCEL));
    ok->setAccessibleName("OK");
    cancel->setAccessibleName("Cancel");
    ok->setDefault(true);
    ok->setGeometry(ToQt(m_form.GetOkRect()));
    cancel->setGeometry(ToQt(m_form.GetCancelRect()));
    connect(ok, &QPushButton::clicked, this, &CQueryPromptDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CQueryPromptDialog::reject);
    // The client area is the form's; the frame and caption are the window system's.
    setFixedSize(m_form.GetClientWidth(), m_form.GetClientHeight());
}

void CQueryPromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_firstInput)
        m_firstInput->setFocus();
}

void CQueryPromptDialog::TakeFields()
{
    std::vector<CPromptField>& fields = m_form.GetFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (m_edits[i])
            fields[i].text = m_edits[i]->text().toStdString();
        // With no radio checked the field keeps the choice it had.
        for (size_t k = 0; k < m_radios[i].size(); ++k) {
            if (m_radios[i][k]->isChecked())
                fields[i].choice = int(k);
        }
    }
}

void CQueryPromptDialog::accept()
{
    TakeFields();
    int failed = -1;
    std::string message;
    if (!m_form.Store(failed, message)) {
        Platform::GetUserInterface().MessageBox(message.c_str(), kProgramTitle, Platform::MB_OK);
        // failed stays -1 when the form names no field, and a status row has no edit to focus.
        // Returning without the base accept keeps the dialog open with what was typed.
        if (failed >= 0 && m_edits[size_t(failed)])
            m_edits[size_t(failed)]->setFocus();
        return;
    }
    QDialog::accept();
}

BOOL CPromptDialogPrompter::Prompt(CRecordSet& recordSet, int fileType,
                                   const std::vector<CCriterion*>& prompted)
{
    // Declared before the dialog so that it is destroyed after it. exec blocks until the dialog
    // closes, by which time an accepted run has already been stored through the form.
    CPromptForm form(recordSet, fileType, prompted, CPromptForm::Defaults::kLastAnswers);
    CQueryPromptDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}
