// The right pane of the main window: the record list with the find bar under it. The pane owns
// the actions of Find and Export List, which act on the rows the list shows.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "platform/Types.h"

class CFindBar;
class CPxQueueDoc;
class CPxQueueListView;

class QAction;

class CListPane : public QWidget {
    Q_OBJECT

public:
    // Takes the list as its child.
    CListPane(CPxQueueDoc& document, CPxQueueListView& list, QWidget* parent);

    CPxQueueListView& GetList() const { return m_list; }
    CFindBar& GetFindBar() const { return *m_findBar; }

    // Find (always enabled) and Export List (enabled while the list shows a result).
    const QList<QAction*>& GetActions() const { return m_actions; }

    // "n of m Records" while the find bar filters; "" otherwise.
    QString GetFilteredCountText() const;
    // Writes the shown rows to path in the format its suffix names; a message box tells of a
    // failure. FALSE when it failed.
    BOOL ExportTo(const QString& path);

signals:
    // The find bar began or stopped filtering, or its text changed: the count of shown rows may
    // read differently.
    void FilterChanged();

protected:
    // Escape in the list while the find bar filters closes the bar, as it does in the bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFind();
    void OnExport();

    CPxQueueDoc& m_document;
    CPxQueueListView& m_list;
    CFindBar* m_findBar;
    QAction* m_exportAction;
    QList<QAction*> m_actions;
};
