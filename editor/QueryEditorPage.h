// A page of the query editor sheet: a widget over one form, initialised when it is first shown
// and applied by the sheet's OK only when it was. Every control carries its id as its object
// name and an accessible name.
#pragma once

#include <QString>
#include <QWidget>

#include <string>

#include "platform/Types.h"

class QShowEvent;

class CQueryEditorPage : public QWidget {
public:
    CQueryEditorPage(int dialogId, const QString& title);

    const QString& GetTitle() const { return m_title; }
    BOOL IsInitialised() const { return m_initialised; }
    // Fills the controls from the form the first time; later calls do nothing.
    void EnsureInitialised();
    // Fills the controls from the query file again (a new query's draft changed under them).
    void Reload();
    // Checks what the page's apply would refuse, writing nothing, so that the sheet writes no
    // page unless every page passes; FALSE shows why and keeps the sheet open on this page.
    virtual BOOL Check() = 0;
    // Writes the page's section of the query file; FALSE keeps the sheet open on this page.
    virtual BOOL Apply() = 0;
    // Puts the focus on the control that the last failed check or apply named, once the page
    // is shown.
    void FocusFailedControl();
    // The control a failed check or apply names (0: none).
    void SetFailedControl(int id) { m_failedControl = id; }

    static QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }
    static std::string FromQt(const QString& text) { return text.toStdString(); }

protected:
    virtual void Initialise() = 0;
    void showEvent(QShowEvent* event) override;
    // Names a control by its id and gives it an accessible name.
    static void Identify(QWidget* control, int id, const QString& accessibleName);

private:
    QString m_title;
    BOOL m_initialised = FALSE;
    int m_failedControl = 0;
};
