// The Filter page of either folder kind (dialog 139 incoming, 5036 outgoing), built from the
// kind's rows: the date range, the status radios and the text rows, each with a Prompt box
// that disables the row's inputs while it is checked.
#pragma once

#include <vector>

#include "editor/FilterForm.h"
#include "editor/QueryEditorPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CQueryEditorPage3 : public CQueryEditorPage {
public:
    CQueryEditorPage3(Platform::CFileHandle& file, const CFilterLayout& layout);

    BOOL Check() override;
    BOOL Apply() override;

private:
    void Initialise() override;
    void TakeFields();
    void UpdateEnabling();

    CFilterForm m_form;
    BOOL m_loaded = FALSE;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QCheckBox* m_datePrompt;
    std::vector<QRadioButton*> m_statuses;
    QCheckBox* m_statusPrompt;
    std::vector<QLineEdit*> m_texts;
    std::vector<QCheckBox*> m_textPrompts;
};
