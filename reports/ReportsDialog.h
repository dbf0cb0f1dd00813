// The Reports dialog (140): the folder templates of the Reports directory for the folder's file
// type in list 1028, shown by their titles (the file name in the item's tooltip), the first of
// them selected when the dialog opens; OK (1, default, enabled exactly while a template is
// selected; a double click is OK too) and Cancel (2). A thin view over CReportsForm.
#pragma once

#include <QDialog>

#include <string>

#include "reports/ReportsForm.h"

class QListWidget;
class QPushButton;

class CReportsDialog : public QDialog {
public:
    // The list of templates; OK and Cancel are the platform's IDOK and IDCANCEL.
    enum : int { ID_TEMPLATES = 1028 };

    explicit CReportsDialog(QWidget* parent = nullptr);

    void SetFileType(int fileType) { m_form.SetFileType(fileType); }
    // The directory listed when the dialog opens; the program's Reports directory unless set.
    void SetDirectory(const std::string& directory) { m_directory = directory; }
    // Shows the dialog modally: QDialog::Accepted after OK.
    int DoModal() { return exec(); }
    // After OK: the chosen template's file name.
    const std::string& GetReportName() const { return m_form.GetReportName(); }

protected:
    // The list is filled each time the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    void LoadList();
    void SelectionChanged();
    void Accept();

    CReportsForm m_form;
    std::string m_directory;
    QListWidget* m_list;
    QPushButton* m_ok;
};
