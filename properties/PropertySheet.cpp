#include "properties/PropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

}  // namespace

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(caption);
    setModal(true);
    // Every tab in sight: the sheet is as wide as its tabs, never scrolling them.
    m_tabs->setUsesScrollButtons(false);
    // A tab stop, so that the tab order can move the box with its buttons (its focus goes on to
    // the first of them).
    m_buttons->setFocusPolicy(Qt::TabFocus);
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QString::number(kIdOk));
    ok->setAccessibleName(tr("OK"));
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QString::number(kIdCancel));
    cancel->setAccessibleName(tr("Cancel"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
}

void CPropertySheet::AddPage(QWidget* page, const QString& tab)
{
    page->setAccessibleName(tab);
    m_tabs->addTab(page, tab);
    KeepButtonsLast();
}

void CPropertySheet::KeepButtonsLast()
{
    QWidget* last = previousInFocusChain();
    while (last != this && last->focusPolicy() == Qt::NoFocus)
        last = last->previousInFocusChain();
    if (last != this && last != m_buttons && !m_buttons->isAncestorOf(last))
        setTabOrder(last, m_buttons);
}
