// A modal property sheet: tabbed pages over OK and Cancel (no Apply). The fax sheets write
// nothing, so both buttons just close it.
#pragma once

#include <QDialog>

class QTabWidget;

class CPropertySheet : public QDialog {
public:
    CPropertySheet(const QString& caption, QWidget* parent);

    void AddPage(QWidget* page, const QString& tab);
    QTabWidget* GetTabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
};
