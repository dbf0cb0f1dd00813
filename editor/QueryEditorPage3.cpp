#include "editor/QueryEditorPage3.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "resources/OrvaneModule.h"

namespace {

QString ModuleText(UINT id)
{
    const char* text = LoadModuleString(GetOrvaneModule(), id);
    return QString::fromUtf8(text ? text : "");
}

}  // namespace

CQueryEditorPage3::CQueryEditorPage3(Platform::CFileHandle& file, const CFilterLayout& layout)
    : CQueryEditorPage(layout.dialogId, "Filter"), m_form(file, layout),
      m_from(new QLineEdit(this)), m_to(new QLineEdit(this)),
      m_datePrompt(new QCheckBox("Prompt", this)), m_statusPrompt(new QCheckBox("Prompt", this))
{
    // Each row's label names its first input; a Prompt box is read as its text and described
    // by the row it belongs to.
    Identify(m_from, CFilterLayout::ID_FROM_DATE, "Date:");
    Identify(m_to, CFilterLayout::ID_TO_DATE, "Date: to");
    Identify(m_datePrompt, layout.datePromptId, m_datePrompt->text());
    Identify(m_statusPrompt, layout.statusPromptId, m_statusPrompt->text());
    m_datePrompt->setAccessibleDescription("Prompt for the date");
    m_statusPrompt->setAccessibleDescription("Prompt for the status");

    auto* grid = new QGridLayout(this);
    int row = 0;
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel("-", this));
    dates->addWidget(m_to);
    auto* dateLabel = new QLabel("Date:", this);
    dateLabel->setBuddy(m_from);
    grid->addWidget(dateLabel, row, 0);
    grid->addLayout(dates, row, 1);
    grid->addWidget(m_datePrompt, row++, 2);

    auto* statuses = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (const CFilterStatusChoice& choice : layout.statusChoices) {
        auto* radio = new QRadioButton(ModuleText(choice.stringId), this);
        Identify(radio, choice.radioId, radio->text());
        group->addButton(radio);
        statuses->addWidget(radio);
        m_statuses.push_back(radio);
    }
    statuses->addStretch();
    auto* statusLabel = new QLabel("Status:", this);
    statusLabel->setBuddy(m_statuses.front());
    grid->addWidget(statusLabel, row, 0);
    grid->addLayout(statuses, row, 1);
    grid->addWidget(m_statusPrompt, row++, 2);
    // The radios were made after the row's Prompt box: the box follows them, as it reads.
    setTabOrder(m_statuses.back(), m_statusPrompt);

    for (const CFilterTextRow& text : layout.textRows) {
        auto* edit = new QLineEdit(this);
        auto* prompt = new QCheckBox("Prompt", this);
        Identify(edit, text.editId, text.label);
        Identify(prompt, text.promptId, prompt->text());
        prompt->setAccessibleDescription(QString("Prompt for ") + text.label);
        auto* label = new QLabel(text.label, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(prompt, row++, 2);
        m_texts.push_back(edit);
        m_textPrompts.push_back(prompt);
        connect(prompt, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    }
    grid->setRowStretch(row, 1);
    connect(m_datePrompt, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(m_statusPrompt, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
}

void CQueryEditorPage3::Initialise()
{
    m_loaded = m_form.Load();
    m_from->setText(ToQt(m_form.fromDate));
    m_to->setText(ToQt(m_form.toDate));
    m_datePrompt->setChecked(m_form.datePrompt);
    // The status is used as an index without a range check, so the form must hold one between 0
    // and the number of choices less one, even after a failed load.
    m_statuses[size_t(m_form.status)]->setChecked(true);
    m_statusPrompt->setChecked(m_form.statusPrompt);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        m_texts[i]->setText(ToQt(m_form.texts[i]));
        m_textPrompts[i]->setChecked(m_form.textPrompts[i]);
    }
    // toggled fires only when a box changes, so the enabled state is set once here for all rows.
    UpdateEnabling();
}

// A prompted value is asked for at run time, so its input is disabled here. The text stays in the
// control and is usable again once the box is cleared.
void CQueryEditorPage3::UpdateEnabling()
{
    m_from->setEnabled(!m_datePrompt->isChecked());
    m_to->setEnabled(!m_datePrompt->isChecked());
    for (QRadioButton* radio : m_statuses)
        radio->setEnabled(!m_statusPrompt->isChecked());
    for (size_t i = 0; i < m_texts.size(); ++i)
        m_texts[i]->setEnabled(!m_textPrompts[i]->isChecked());
}

void CQueryEditorPage3::TakeFields()
{
    m_form.fromDate = FromQt(m_from->text());
    m_form.toDate = FromQt(m_to->text());
    m_form.datePrompt = m_datePrompt->isChecked();
    // If no radio is checked, the form keeps the status it had.
    for (size_t i = 0; i < m_statuses.size(); ++i) {
        if (m_statuses[i]->isChecked())
            m_form.status = int(i);
    }
    m_form.statusPrompt = m_statusPrompt->isChecked();
    for (size_t i = 0; i < m_texts.size(); ++i) {
        // Text is taken from disabled inputs as well, so the form receives it together with the
        // prompt flag.
        m_form.texts[i] = FromQt(m_texts[i]->text());
        m_form.textPrompts[i] = m_textPrompts[i]->isChecked();
    }
}

BOOL CQueryEditorPage3::Check()
{
    if (!m_loaded)
        return FALSE;
    TakeFields();
    int focus = 0;
    const BOOL passed = m_form.Check(focus);
    SetFailedControl(focus);
    return passed;
}

BOOL CQueryEditorPage3::Apply()
{
    if (!m_loaded)
        return FALSE;
    TakeFields();
    int focus = 0;
    const BOOL applied = m_form.Apply(focus);
    SetFailedControl(focus);
    return applied;
}
