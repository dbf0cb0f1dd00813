/*
 * Fills a page once, on first show or earlier request, and finds controls by the ids stored as
 * object names.
 */
#include "editor/QueryEditorPage.h"

CQueryEditorPage::CQueryEditorPage(int dialogId, const QString& title) : m_title(title)
{
    setObjectName(QString::number(dialogId));
    setAccessibleName(title);
}

void CQueryEditorPage::EnsureInitialised()
{
    if (m_initialised)
        return;
    // Set before Initialise, so a nested call returns at once.
    m_initialised = TRUE;
    Initialise();
}

void CQueryEditorPage::Reload()
{
    m_initialised = FALSE;
    EnsureInitialised();
}

void CQueryEditorPage::showEvent(QShowEvent* event)
{
    EnsureInitialised();
    QWidget::showEvent(event);
}

void CQueryEditorPage::Identify(QWidget* control, int id, const QString& accessibleName)
{
    control->setObjectName(QString::number(id));
    // The '&' only marks a keyboard shortcut and should not be read out.
    control->setAccessibleName(QString(accessibleName).remove('&'));
}

void CQueryEditorPage::FocusFailedControl()
{
    if (QWidget* control = findChild<QWidget*>(QString::number(m_failedControl)))
        control->setFocus();
}
