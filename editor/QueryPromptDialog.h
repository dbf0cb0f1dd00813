// The run-time prompt dialog (resource 137, caption "Query"): one row of controls per prompted
// criterion, placed by the prompt form's layout, with OK and Cancel in the bottom right corner.
// OK stores the answers through the form, all or nothing; a date that does not parse shows
// "Date is Invalid" and keeps the dialog open on that edit.
#pragma once

#include <QDialog>

#include <vector>

#include "editor/PromptForm.h"
#include "query/QueryPrompter.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QShowEvent;

class CQueryPromptDialog : public QDialog {
public:
    CQueryPromptDialog(CPromptForm& form, QWidget* parent);

    // The controls of field index: its edit (null for the status row) and its radios.
    QLineEdit* GetEdit(size_t index) const { return m_edits[index]; }
    const std::vector<QRadioButton*>& GetRadios(size_t index) const { return m_radios[index]; }
    QWidget* GetFirstInput() const { return m_firstInput; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeFields();

    CPromptForm& m_form;
    std::vector<QLineEdit*> m_edits;
    std::vector<std::vector<QRadioButton*>> m_radios;
    QWidget* m_firstInput = nullptr;
};

// The record set's prompter in the window: shows the dialog over the run's prompted criteria,
// defaulting to their last answers. Cancel stops the run and leaves its criteria as they were.
class CPromptDialogPrompter : public CQueryPrompter {
public:
    explicit CPromptDialogPrompter(QWidget* parent) : m_parent(parent) {}

    BOOL Prompt(CRecordSet& recordSet, int fileType,
                const std::vector<CCriterion*>& prompted) override;

private:
    QWidget* m_parent;
};
