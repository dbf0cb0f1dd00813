// The main window: menu bar (menu 128), toolbar 128, status bar with five panes, and the
// splitter of the query tree and the record list. It routes every command to the active view,
// then to itself, then to the application, and updates the enabling of its commands whenever
// the event loop is about to wait, before a menu shows and again before a command runs.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "platform/Types.h"
#include "storage/SettingsFile.h"
#include "windows/frame/CommandTarget.h"
#include "windows/frame/WindowPrompt.h"

class CKeyLockPanes;
class CListPane;
class CLoadProgressBar;
class CContactBook;
class CLiveRefresh;
class CReceivedFaxWatch;
class CStuckRequestNotifier;
class CPxQueueDoc;
class CQueryColumn;
class CQueryResult;
class CPxQueueListView;
class CPxQueueTreeView;
class CReportEngine;
class QAction;
class QLabel;
class QSplitter;
class QToolBar;

class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT

public:
    // application: the last target of the routing (may be null). queriesDirectory: the tree's
    // directory of query files.
    CMainFrame(CPxQueueDoc& document, const CSettingsFile& settings, const char* queriesDirectory,
               CCommandTarget* application);
    // Stores the placement; the views then store their own settings as they go.
    ~CMainFrame() override;

    // The bars, the client area and the splash. FALSE when a part cannot be made.
    BOOL Create();
    // Applies the stored placement, or shows the window at the platform's default place.
    void ShowWithPlacement();
    // Keeps the window's placement and the tree's width in the settings file (as closing does).
    void StoreLayout();

    void SetStatusText(const QString& text);
    // Idle-time update of every command's enabling, the caption and the record count.
    void UpdateCommands();
    // Routes id to the active view, the frame and the application; FALSE when none handles it.
    BOOL RouteCommand(UINT id);
    // The state the routing reports for id (disabled when nobody handles it).
    BOOL IsCommandEnabled(UINT id);
    BOOL UpdateCommand(UINT id, CCommandState& state);
    // Checks the enabling once more and carries the command out when it is enabled.
    void RunCommand(UINT id);

    QAction* FindAction(UINT id) const;
    CPxQueueDoc& GetDocument() { return m_document; }
    CPxQueueTreeView* GetTreeView() const { return m_tree; }
    CPxQueueListView* GetListView() const { return m_list; }
    CLiveRefresh* GetLiveRefresh() const { return m_liveRefresh; }
    CReceivedFaxWatch* GetReceivedFaxWatch() const { return m_receivedFaxes; }
    CStuckRequestNotifier* GetStuckNotifier() const { return m_stuckNotifier; }
    // The status bar's progress of long loads, which holds off the user's input while one runs.
    CLoadProgressBar* GetLoadProgress() const { return m_loadProgress; }
    // The application's report engine, for Reports, Print, Print Preview and Print Properties
    // (not owned; null: they stay disabled). Call after Create.
    void SetReportEngine(CReportEngine* engine);
    // The CAP, NUM and SCRL panes of the status bar. Call after Create.
    CKeyLockPanes* GetKeyLockPanes() const { return m_lockPanes; }
    // The view that receives commands first: the last of tree and list to have the focus.
    CCommandTarget* GetActiveView() const;
    void SetActiveView(QWidget* view);

    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, CCommandState& state) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The address book of the settings file, read at the start; a book that cannot be read is
    // said in the status bar.
    void LoadAddressBook();
    // The document's address book becomes book (null: none), shown by the list at once.
    void SetAddressBook(std::shared_ptr<const CContactBook> book);
    BOOL CreateMenus();
    // Export List in the File menu, Find in the Edit menu.
    void AddDesktopCommands();
    BOOL CreateToolbar();
    BOOL CreateStatusBar();
    BOOL CreateClientArea();
    QAction* AddCommandAction(UINT id, const QString& text);
    void BindAccelerators();
    void SetPrompts(QAction& action);
    QString GetCaption() const;
    void FocusChanged(QWidget* now);
    void SwitchPane();
    // An accelerator of a disabled command: the key is eaten so that it stays inert.
    BOOL IsDisabledAccelerator(const QKeyEvent& key) const;

    void OnRefresh();
    void OnQuery();
    // The Columns editor for the current query's file, then the query again with its columns.
    void OnColumns();
    // Print and Print Preview: the list becomes the active view and makes the report.
    void OnPrint(UINT id);
    void OnReports();
    // View, Statistics: the charts of the shown rows.
    void OnStatistics();
    // Whether result has a column of each name.
    static BOOL HoldsColumns(const CQueryResult& result, const std::vector<CQueryColumn>& columns);
    BOOL HasCurrentQuery() const;
    BOOL HasPromptedCriterion() const;

    CPxQueueDoc& m_document;
    // Tells what the document and the views' commands return, and asks what they ask.
    CWindowPrompt m_prompt;
    CSettingsFile m_settings;
    QString m_queriesDirectory;
    CCommandTarget* m_application;
    std::map<UINT, QAction*> m_actions;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_recordPane = nullptr;
    QSplitter* m_splitter = nullptr;
    CPxQueueTreeView* m_tree = nullptr;
    CPxQueueListView* m_list = nullptr;
    QWidget* m_listPane = nullptr;  // the list as a widget
    CListPane* m_pane = nullptr;    // the list with its find bar
    CLiveRefresh* m_liveRefresh = nullptr;
    CReceivedFaxWatch* m_receivedFaxes = nullptr;
    CStuckRequestNotifier* m_stuckNotifier = nullptr;
    CLoadProgressBar* m_loadProgress = nullptr;
    QWidget* m_activeView = nullptr;
    CReportEngine* m_reportEngine = nullptr;
    CKeyLockPanes* m_lockPanes = nullptr;
};
