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
    // Writes the page's section of the query file; FALSE keeps the sheet open on this page,
    // with the focus on the control that needs a change.
    virtual BOOL Apply() = 0;

    static QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }
    static std::string FromQt(const QString& text) { return text.toStdString(); }

protected:
    virtual void Initialise() = 0;
    void showEvent(QShowEvent* event) override;
    // Names a control by its id and gives it an accessible name.
    static void Identify(QWidget* control, int id, const QString& accessibleName);
    void FocusControl(int id);

private:
    QString m_title;
    BOOL m_initialised = FALSE;
};
