// The right pane of the main window: the record list with the find bar under it. Commands
// reach the list through the pane; the pane itself carries out Find and Export List, which
// act on the rows the list shows.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/Types.h"
#include "windows/frame/CommandTarget.h"

class CFindBar;
class CPxQueueDoc;
class CPxQueueListView;

class CListPane : public QWidget, public CCommandTarget {
    Q_OBJECT

public:
    // Takes the list as its child.
    CListPane(CPxQueueDoc& document, CPxQueueListView& list, QWidget* parent);

    CPxQueueListView& GetList() const { return m_list; }
    CFindBar& GetFindBar() const { return *m_findBar; }

    // The list's commands, then the pane's own.
    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, CCommandState& state) override;
    // Find and Export List, from wherever the focus is in the window.
    BOOL OnPaneCommand(UINT id);
    BOOL OnUpdatePaneCommand(UINT id, CCommandState& state);

    // "n of m Records" while the find bar filters; "" otherwise.
    QString GetFilteredCountText() const;
    // Writes the shown rows to path in the format its suffix names; a message box tells of a
    // failure. FALSE when it failed.
    BOOL ExportTo(const QString& path);

protected:
    // Escape in the list while the find bar filters closes the bar, as it does in the bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnExport();

    CPxQueueDoc& m_document;
    CPxQueueListView& m_list;
    CFindBar* m_findBar;
};
