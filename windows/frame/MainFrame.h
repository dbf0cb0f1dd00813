// The main window: menu bar (menu 128), toolbar 128, status bar with five panes, and the
// splitter of the query tree and the record list. Its menus, toolbar and keys show the command
// router's proxies, which stand for the actions of the active view, then of the frame, then of
// the application. The frame's own actions, its caption and its record count follow the
// document and the record list as they change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "platform/Types.h"
#include "browser/QueueDocObserver.h"
#include "storage/SettingsFile.h"
#include "windows/frame/WindowPrompt.h"

class CApplicationCommands;
class CCommandRouter;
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
class CWindowLoads;
class QAction;
class QLabel;
class QSplitter;
class QToolBar;

class CMainFrame : public QMainWindow, public CQueueDocObserver {
    Q_OBJECT

public:
    // application: the last in the routing (may be null). queriesDirectory: the tree's
    // directory of query files.
    CMainFrame(CPxQueueDoc& document, const CSettingsFile& settings, const char* queriesDirectory,
               CApplicationCommands* application);
    // Stores the placement; the views then store their own settings as they go.
    ~CMainFrame() override;

    // The bars, the client area and the splash. FALSE when a part cannot be made.
    BOOL Create();
    // Applies the stored placement, or shows the window at the platform's default place.
    void ShowWithPlacement();
    // Keeps the window's placement and the tree's width in the settings file (as closing does).
    void StoreLayout();

    void SetStatusText(const QString& text);

    // The action that the menus, the toolbar and the keys show for a command (its proxy), or
    // null; it is enabled as the action in charge of the command is, and triggers it.
    QAction* FindAction(UINT id) const;
    CCommandRouter& GetRouter() const { return *m_router; }
    CPxQueueDoc& GetDocument() { return m_document; }
    CPxQueueTreeView* GetTreeView() const { return m_tree; }
    CPxQueueListView* GetListView() const { return m_list; }
    CLiveRefresh* GetLiveRefresh() const { return m_liveRefresh; }
    CReceivedFaxWatch* GetReceivedFaxWatch() const { return m_receivedFaxes; }
    CStuckRequestNotifier* GetStuckNotifier() const { return m_stuckNotifier; }
    // The status bar's progress of long loads.
    CLoadProgressBar* GetLoadProgress() const { return m_loadProgress; }
    // The document's loads as the window hears of them (their start and end as signals).
    CWindowLoads* GetLoads() const { return m_loads; }
    // The application's report engine, for Reports, Print, Print Preview and Print Properties
    // (not owned; null: they stay disabled). Call after Create.
    void SetReportEngine(CReportEngine* engine);
    // The CAP, NUM and SCRL panes of the status bar. Call after Create.
    CKeyLockPanes* GetKeyLockPanes() const { return m_lockPanes; }
    // The view that receives commands first: the last of tree and list to have the focus.
    QWidget* GetActiveView() const { return m_activeView; }
    void SetActiveView(QWidget* view);

    // CQueueDocObserver
    void OnQueryChanged() override;

protected:
    bool event(QEvent* event) override;
    // Escape during a load stops it.
    void keyPressEvent(QKeyEvent* event) override;
    // A close during a load stops the load, and the window closes once it has ended.
    void closeEvent(QCloseEvent* event) override;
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
    QAction* AddProxy(UINT id, const QString& text);
    // The frame's own actions, and those of the views, the list pane and the application, into
    // the routing.
    void AddHandlers();
    template <typename Slot>
    QAction* AddFrameAction(UINT id, Slot slot, const char* text = nullptr);
    void BindAccelerators();
    void SetPrompts(QAction& action);
    QString GetCaption() const;
    // The enabling of the frame's commands that hang on the current query and its result.
    void UpdateCommandStates();
    // The caption and the record count.
    void UpdatePanes();
    void FocusChanged(QWidget* now);
    void SwitchPane();
    // An accelerator of a disabled command: the key is eaten so that it stays inert.
    BOOL IsDisabledAccelerator(const QKeyEvent& key) const;

    // While a load runs the views and every command that would change the document are
    // disabled; at its end they come back, the focus where it was.
    void OnLoadStarted();
    void OnLoadEnded();

    // The refresh keeping the list's selection; then runs once it has ended with a result.
    void OnRefresh(std::function<void()> then = {});
    void OnQuery();
    // The Columns editor for the current query's file, then the query again with its columns.
    void OnColumns();
    // Print and Print Preview: the list becomes the active view and makes the report.
    void OnPrint(UINT id);
    void OnReports();
    void OnNewQuery();
    void OnOptions();
    void OnRequests();
    void OnToolbar(bool shown);
    void OnStatusBar(bool shown);
    // View, Statistics: the charts of the shown rows.
    void OnStatistics();
    void ShowStatistics();
    // Whether result has a column of each name.
    static BOOL HoldsColumns(const CQueryResult& result, const std::vector<CQueryColumn>& columns);
    BOOL HasCurrentQuery() const;
    BOOL HasPromptedCriterion() const;

    CPxQueueDoc& m_document;
    // Tells what the document and the views' commands return, and asks what they ask.
    CWindowPrompt m_prompt;
    CSettingsFile m_settings;
    QString m_queriesDirectory;
    CApplicationCommands* m_application;
    CCommandRouter* m_router;
    // The frame's own actions, by command id.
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
    CWindowLoads* m_loads = nullptr;
    QPointer<QWidget> m_focusBeforeLoad;
    BOOL m_closeAfterLoad = FALSE;
    QWidget* m_activeView = nullptr;
    CReportEngine* m_reportEngine = nullptr;
    CKeyLockPanes* m_lockPanes = nullptr;
};
