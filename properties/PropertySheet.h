// A modal property sheet: tabbed pages over OK and Cancel (no Apply). The fax sheets write
// nothing, so both buttons just close it.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;

class CPropertySheet : public QDialog {
public:
    CPropertySheet(const QString& caption, QWidget* parent);

    void AddPage(QWidget* page, const QString& tab);
    QTabWidget* GetTabs() const { return m_tabs; }

private:
    // A page's controls join the tab order after OK and Cancel, which were made before them:
    // the buttons go back to its end.
    void KeepButtonsLast();

    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
};
