#include "windows/frame/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <cstring>
#include <utility>

#include "browser/AddressBookFile.h"
#include "browser/JournalRecorder.h"
#include "browser/PxQueueDoc.h"
#include "browser/QueryStatistics.h"
#include "browser/RequestJournal.h"
#include "editor/QueryEditorSheet.h"
#include "platform/Module.h"
#include "platform/UserInterface.h"
#include "query/CriteriaGroup.h"
#include "query/Criterion.h"
#include "query/QueryDefinition.h"
#include "query/QueryResult.h"
#include "resources/AcceleratorTable.h"
#include "resources/MenuResource.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"
#include "reports/ReportsDialog.h"
#include "resources/ToolbarResource.h"
#include "windows/frame/ApplicationCommands.h"
#include "windows/frame/CommandRouter.h"
#include "windows/frame/DesktopIds.h"
#include "windows/desktop/KeyLockPanes.h"
#include "windows/list/ListPane.h"
#include "windows/list/ListViewState.h"
#include "windows/frame/LoadProgressBar.h"
#include "windows/frame/WindowLoads.h"
#include "windows/desktop/LiveRefresh.h"
#include "windows/desktop/ReceivedFaxWatch.h"
#include "windows/desktop/StuckRequestNotifier.h"
#include "windows/dialogs/OptionsDialog.h"
#include "windows/dialogs/RequestsDialog.h"
#ifdef ORVANE_HAVE_CHARTS
#include "windows/dialogs/StatisticsDialog.h"
#endif
#include "windows/list/StuckRequests.h"
#include "windows/frame/MenuBuilder.h"
#include "windows/list/PxQueueListView.h"
#include "windows/tree/PxQueueTreeView.h"
#include "windows/frame/ResourceImages.h"
#include "windows/frame/SplashWnd.h"
#include "windows/frame/WindowPlacement.h"

namespace {

constexpr char kSplitterWidthKey[] = "MainWindow\0SplitterWidth";
constexpr int kDefaultSplitterWidth = 200;
constexpr int kRecordPaneWidth = 100;

// Commands that only have keys (no menu entry or toolbar button).
struct CKeyCommand {
    UINT id;
    const char* text;
};
constexpr CKeyCommand kKeyCommands[] = {
    {ID_HELP, "Help"},
    {ID_CONTEXT_HELP, "Help"},
    {ID_NEXT_PANE, "Next Pane"},
    {ID_PREV_PANE, "Previous Pane"},
};

QString ModuleString(UINT id)
{
    const char* text = Platform::LoadModuleString(GetOrvaneModule(), id);
    return QString::fromUtf8(text ? text : "");
}

}  // namespace

CMainFrame::CMainFrame(CPxQueueDoc& document, const CSettingsFile& settings,
                       const char* queriesDirectory, CApplicationCommands* application)
    : m_document(document),
      m_settings(settings),
      m_queriesDirectory(QString::fromUtf8(queriesDirectory)),
      m_application(application),
      m_router(new CCommandRouter(this))
{
    setObjectName(QString::number(IDR_MAINFRAME));
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    setAccessibleName(QString::fromUtf8(kProgramTitle));
    setWindowIcon(CResourceImages::LoadIcon());
    m_document.SetPrompt(&m_prompt);
}

CMainFrame::~CMainFrame()
{
    // A load that runs ends first, its end handled while the views are still there.
    delete m_loads;
    m_loads = nullptr;
    m_document.SetPrompt(nullptr);
    CWindowPlacement::Read(*this).Store(m_settings);
    if (m_document.GetRecordSet().GetProgress() == m_loadProgress)
        m_document.GetRecordSet().SetProgress(nullptr);
    // The views go after this destructor, moving the focus and letting the loop wait: nothing
    // may reach the frame's own members from then on.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    m_document.RemoveObserver(this);
    if (m_list) {
        disconnect(&m_list->GetModel(), nullptr, this, nullptr);
        disconnect(m_list, nullptr, this, nullptr);
        if (const CStuckRequests* stuck = m_list->GetStuckRequests())
            disconnect(stuck, nullptr, this, nullptr);
    }
    if (m_pane)
        disconnect(m_pane, nullptr, this, nullptr);
    m_activeView = nullptr;
}

BOOL CMainFrame::Create()
{
    if (!CreateMenus() || !CreateToolbar() || !CreateStatusBar() || !CreateClientArea())
        return FALSE;
    BindAccelerators();
    m_liveRefresh = new CLiveRefresh(*this, m_settings);
    m_receivedFaxes = new CReceivedFaxWatch(*this, m_settings);
    m_stuckNotifier = new CStuckRequestNotifier(*this);
    connect(m_list->GetStuckRequests(), &CStuckRequests::requestsStuck, m_stuckNotifier,
            &CStuckRequestNotifier::Announce);
    LoadAddressBook();
    AddHandlers();
    CSplashWnd::EnableSplash(TRUE);
    CSplashWnd::ShowSplash(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
    m_document.AddObserver(this);
    // The record count and the commands that need a result follow the rows the list shows.
    const CQueueListModel* model = &m_list->GetModel();
    connect(model, &QAbstractItemModel::modelReset, this, &CMainFrame::OnQueryChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CMainFrame::OnQueryChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CMainFrame::OnQueryChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CMainFrame::OnQueryChanged);
    connect(m_list, &CPxQueueListView::ResultChanged, this, &CMainFrame::OnQueryChanged);
    connect(m_list, &CPxQueueListView::NotCurrentChanged, this, &CMainFrame::UpdatePanes);
    connect(m_pane, &CListPane::FilterChanged, this, &CMainFrame::UpdatePanes);
    // The stuck requests are judged on a thread of their own: the count follows their answer.
    if (const CStuckRequests* stuck = m_list->GetStuckRequests())
        connect(stuck, &CStuckRequests::changed, this, &CMainFrame::UpdatePanes);
    OnQueryChanged();
    return TRUE;
}

void CMainFrame::LoadAddressBook()
{
    const std::string path = CAddressBookFile::ReadSetting(m_settings);
    if (path.empty())
        return;
    std::string message;
    SetAddressBook(CAddressBookFile::Load(path, message));
    // Said in the status bar, not in a box in front of the starting window; Options says more.
    if (!message.empty())
        SetStatusText(QString::fromStdString(message).section(QLatin1Char('\n'), 0, 0));
}

void CMainFrame::SetAddressBook(std::shared_ptr<const CContactBook> book)
{
    m_document.SetContactBook(std::move(book));
    if (m_list)
        m_list->ContactsChanged();
}

void CMainFrame::StoreLayout()
{
    CWindowPlacement::Read(*this).Store(m_settings);
    if (m_tree)
        m_tree->StoreWidth();
}

void CMainFrame::ShowWithPlacement()
{
    CWindowPlacement placement;
    if (placement.Load(m_settings)) {
        placement.Apply(*this);
        return;
    }
    // The platform places a new window; its size is three quarters of the screen, as a new
    // window of the platform's default size would be, not the bare size of its parts.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
    show();
}

QAction* CMainFrame::AddProxy(UINT id, const QString& text)
{
    QAction* action = m_router->AddProxy(id, text);
    SetPrompts(*action);
    return action;
}

template <typename Slot>
QAction* CMainFrame::AddFrameAction(UINT id, Slot slot, const char* text)
{
    QAction* action = CMenuBuilder::MakeCommandAction(id, this, text);
    connect(action, &QAction::triggered, this, slot);
    m_actions[id] = action;
    return action;
}

void CMainFrame::AddHandlers()
{
    AddFrameAction(ID_VIEW_REFRESH, [this] { OnRefresh(); });
    AddFrameAction(ID_VIEW_QUERY, &CMainFrame::OnQuery);
    AddFrameAction(ID_FILE_REPORTS, &CMainFrame::OnReports);
    AddFrameAction(ID_FILE_PRINT, [this] { OnPrint(ID_FILE_PRINT); });
    AddFrameAction(ID_FILE_PRINT_PREVIEW, [this] { OnPrint(ID_FILE_PRINT_PREVIEW); });
    AddFrameAction(ID_VIEW_COLUMNS, &CMainFrame::OnColumns);
    // A new query in the tree's selected folder, whichever view is active.
    AddFrameAction(ID_FILE_NEW, &CMainFrame::OnNewQuery);
    QAction* toolbar = AddFrameAction(ID_VIEW_TOOLBAR, &CMainFrame::OnToolbar);
    toolbar->setCheckable(true);
    toolbar->setChecked(!m_toolbar->isHidden());
    connect(m_toolbar, &QToolBar::visibilityChanged, toolbar, &QAction::setChecked);
    QAction* status = AddFrameAction(ID_VIEW_STATUS_BAR, &CMainFrame::OnStatusBar);
    status->setCheckable(true);
    status->setChecked(!statusBar()->isHidden());
    AddFrameAction(ID_NEXT_PANE, &CMainFrame::SwitchPane, "Next Pane");
    AddFrameAction(ID_PREV_PANE, &CMainFrame::SwitchPane, "Previous Pane");
    AddFrameAction(ID_VIEW_OPTIONS, &CMainFrame::OnOptions, "&Options...");
    AddFrameAction(ID_VIEW_REQUESTS, &CMainFrame::OnRequests, "Re&quests...");
    AddFrameAction(ID_VIEW_STATISTICS, &CMainFrame::OnStatistics, "S&tatistics...");
    QList<QAction*> frameActions;
    for (const auto& [id, action] : m_actions)
        frameActions.append(action);
    m_router->AddHandlers(frameActions, CCommandRouter::Level::Frame);
    // Find and Export List act on the list's rows from wherever the focus is.
    m_router->AddHandlers(m_pane->GetActions(), CCommandRouter::Level::Frame);
    m_router->AddHandlers(m_list->GetCommandActions(), CCommandRouter::Level::View, m_list);
    m_router->AddHandlers(m_tree->GetCommandActions(), CCommandRouter::Level::View, m_tree);
    if (m_application)
        m_router->AddHandlers(m_application->GetActions(), CCommandRouter::Level::Application);
    m_router->SetActiveView(m_activeView);
}

void CMainFrame::SetPrompts(QAction& action)
{
    // The string of a command is its prompt, then "\n" and the tooltip where there is one.
    const QString prompt = ModuleString(CMenuBuilder::GetCommandId(&action));
    const QString tip = prompt.section(QLatin1Char('\n'), 1);
    action.setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
    // Context help (Shift+F1, then a click on a button or menu entry) tells the same.
    action.setWhatsThis(action.statusTip());
    action.setToolTip(tip.isEmpty() ? CMenuBuilder::GetPlainText(action.text().toUtf8()) : tip);
}

BOOL CMainFrame::CreateMenus()
{
    const CMenuResource* resource = FindMenuResource(IDR_MAINFRAME);
    if (!resource)
        return FALSE;
    for (size_t index = 0; index < resource->count;) {
        auto* menu = new QMenu(menuBar());
        index = CMenuBuilder::FillPopup(*menu, *resource, index, [this](const CMenuEntry& entry) {
            return AddProxy(entry.id, QString::fromUtf8(entry.text));
        });
        menu->setObjectName(CMenuBuilder::GetPlainText(menu->title().toUtf8()));
        menuBar()->addMenu(menu);
    }
    for (const CKeyCommand& command : kKeyCommands)
        addAction(AddProxy(command.id, QString::fromUtf8(command.text)));
    AddDesktopCommands();
    return TRUE;
}

void CMainFrame::AddDesktopCommands()
{
    const auto insertBefore = [this](UINT beforeId, QAction* action) {
        QAction* before = FindAction(beforeId);
        for (QObject* object : before ? before->associatedObjects() : QObjectList()) {
            if (auto* menu = qobject_cast<QMenu*>(object))
                menu->insertAction(before, action);
        }
    };
    insertBefore(ID_FILE_PRINT_SETUP, AddProxy(ID_FILE_EXPORT_LIST, QStringLiteral("&Export List...")));
    QAction* find = AddProxy(ID_EDIT_FIND, QStringLiteral("&Find..."));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    if (QAction* columns = FindAction(ID_VIEW_COLUMNS)) {
        QAction* options = AddProxy(ID_VIEW_OPTIONS, QStringLiteral("&Options..."));
        QAction* requests = AddProxy(ID_VIEW_REQUESTS, QStringLiteral("Re&quests..."));
#ifdef ORVANE_HAVE_CHARTS
        QAction* statistics = AddProxy(ID_VIEW_STATISTICS, QStringLiteral("S&tatistics..."));
#endif
        for (QObject* object : columns->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                menu->addSeparator();
                menu->addAction(requests);
#ifdef ORVANE_HAVE_CHARTS
                menu->addAction(statistics);
#endif
                menu->addSeparator();
                menu->addAction(options);
            }
        }
    }
    if (QAction* paste = FindAction(ID_EDIT_PASTE)) {
        for (QObject* object : paste->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                menu->addSeparator();
                menu->addAction(find);
            }
        }
    }
}

void CMainFrame::BindAccelerators()
{
    const CAcceleratorTable& table = GetMainAccelerators();
    std::map<UINT, QList<QKeySequence>> keys;
    for (size_t i = 0; i < table.count; ++i)
        keys[table.entries[i].id].append(
            QKeySequence(QString::fromLatin1(table.entries[i].key), QKeySequence::PortableText));
    for (const auto& [id, sequences] : keys) {
        if (QAction* action = FindAction(id)) {
            action->setShortcuts(sequences);
            // The keys act wherever the focus is in the main window, menus included.
            action->setShortcutContext(Qt::WindowShortcut);
            if (!actions().contains(action))
                addAction(action);
        }
    }
}

BOOL CMainFrame::CreateToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QString::number(IDW_TOOLBAR));
    m_toolbar->setAccessibleName(QStringLiteral("Toolbar"));
    m_toolbar->setWindowTitle(QStringLiteral("Toolbar"));
    m_toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolbar->setMovable(true);
    const CToolbarResource& resource = GetMainToolbar();
    m_toolbar->setIconSize(QSize(resource.buttonWidth, resource.buttonHeight));
    const QList<QPixmap> images = CResourceImages::LoadToolbarImages();
    int image = 0;
    for (size_t i = 0; i < resource.count; ++i) {
        const UINT id = resource.buttons[i];
        if (id == ID_SEPARATOR) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = FindAction(id);
        if (!action)
            return FALSE;
        if (image < images.size())
            action->setIcon(QIcon(images[image]));
        action->setIconVisibleInMenu(false);
        ++image;
        m_toolbar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    return TRUE;
}

BOOL CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(IDW_STATUS_BAR));
    bar->setAccessibleName(QStringLiteral("Status Bar"));
    // The panes have no fixed accessible names: a label is read as the text it shows now, and
    // assistive technology is told each time that changes. Their descriptions say what they are.
    m_messagePane = new QLabel(ModuleString(IDS_IDLE_MESSAGE), bar);
    m_messagePane->setObjectName(QString::number(ID_SEPARATOR));
    m_messagePane->setAccessibleDescription(QStringLiteral("Message"));
    bar->addWidget(m_messagePane, 1);
    // Shown by the record set's loads that take long, left of the indicators.
    m_loadProgress = new CLoadProgressBar(bar);
    bar->addPermanentWidget(m_loadProgress);
    m_loadProgress->hide();
    m_document.GetRecordSet().SetProgress(m_loadProgress);
    connect(m_loadProgress, &CLoadProgressBar::CancelRequested, this, [this] { m_document.CancelLoad(); });
    // The document's loads run on its worker from now on; the window follows their start and end.
    m_loads = new CWindowLoads(m_document, this);
    connect(m_loads, &CWindowLoads::LoadStarted, this, &CMainFrame::OnLoadStarted);
    connect(m_loads, &CWindowLoads::LoadEnded, this, &CMainFrame::OnLoadEnded);

    // Each indicator is sized by its string; the record count's "0 of 0" only at creation.
    std::map<UINT, QLabel*> locks;
    const std::pair<UINT, const char*> panes[] = {
        {ID_INDICATOR_RECORDS, "Record count"},
        {ID_INDICATOR_CAPS, "Caps Lock"},
        {ID_INDICATOR_SCRL, "Scroll Lock"},
        {ID_INDICATOR_NUM, "Num Lock"},
    };
    for (const auto& [id, description] : panes) {
        auto* pane = new QLabel(ModuleString(id), bar);
        pane->setObjectName(QString::number(id));
        pane->setAccessibleDescription(QString::fromLatin1(description));
        pane->setFrameShape(QFrame::StyledPanel);
        pane->setMinimumWidth(pane->sizeHint().width());
        bar->addPermanentWidget(pane);
        if (id == ID_INDICATOR_RECORDS)
            m_recordPane = pane;
        else
            locks[id] = pane;
    }
    m_lockPanes = new CKeyLockPanes(CKeyboardLocks::ForPlatform(), locks[ID_INDICATOR_CAPS],
                                    locks[ID_INDICATOR_NUM], locks[ID_INDICATOR_SCRL], this);
    return TRUE;
}

BOOL CMainFrame::CreateClientArea()
{
    int width = 0;
    if (!m_settings.ReadInt(kSplitterWidthKey, width))
        width = kDefaultSplitterWidth;
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QString::number(IDW_SPLITTER));
    m_splitter->setAccessibleName(QStringLiteral("Splitter"));
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    m_tree = new CPxQueueTreeView(m_document, m_settings, m_queriesDirectory.toUtf8().constData(),
                                  m_splitter);
    m_list = new CPxQueueListView(m_document, m_prompt, m_splitter);
    m_list->SetStuckRequests(new CStuckRequests(m_settings, m_list));
    m_pane = new CListPane(m_document, *m_list, m_splitter);
    m_listPane = m_pane;
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_pane);
    // The list takes what the window gains or loses; the tree keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({width, 0});
    SetActiveView(m_list);
    return TRUE;
}

QAction* CMainFrame::FindAction(UINT id) const
{
    return m_router->FindProxy(id);
}

void CMainFrame::SetStatusText(const QString& text)
{
    m_messagePane->setText(text);
}

QString CMainFrame::GetCaption() const
{
    const QString title = QString::fromUtf8(m_document.GetTitle());
    const QString application = QString::fromUtf8(kProgramTitle);
    return title.isEmpty() ? application : title + QStringLiteral(" - ") + application;
}

void CMainFrame::OnQueryChanged()
{
    UpdateCommandStates();
    UpdatePanes();
}

void CMainFrame::UpdateCommandStates()
{
    const bool query = HasCurrentQuery();
    const auto enable = [this](UINT id, bool enabled) {
        if (QAction* action = m_actions[id])
            action->setEnabled(enabled);
    };
    // A query whose tables could not be read can be tried again.
    enable(ID_VIEW_REFRESH, query && (m_list->HasResult() || !m_document.GetLoadFailureText().empty()));
    // The criteria are the worker's while a load runs; the commands are held then anyway.
    enable(ID_VIEW_QUERY, !query || (!m_document.IsLoading() && HasPromptedCriterion()));
    enable(ID_FILE_REPORTS, query && m_reportEngine);
    // The record list prints its folder; it says whether it can.
    enable(ID_FILE_PRINT, query && m_list->CanReport());
    enable(ID_FILE_PRINT_PREVIEW, query && m_list->CanReport());
    enable(ID_VIEW_COLUMNS, query && m_document.GetDefinition()->GetFile() != nullptr);
    enable(ID_VIEW_STATISTICS, query && m_list->HasResult());
}

void CMainFrame::UpdatePanes()
{
    if (!m_recordPane || !m_list)
        return;
    const QString caption = GetCaption();
    if (windowTitle() != caption)
        setWindowTitle(caption);
    CStringBuffer count;
    m_document.GetRecordCountText(count);
    const QString filtered = m_pane ? m_pane->GetFilteredCountText() : QString();
    // Blank for a query whose tables could not be read: no count is known.
    QString records = !m_document.GetLoadFailureText().empty() ? QString()
                      : filtered.isEmpty()                      ? QString::fromUtf8(count.GetText())
                                                                : filtered;
    const CStuckRequests* stuck = m_list->GetStuckRequests();
    if (!records.isEmpty() && stuck && stuck->GetCount() > 0)
        records += QStringLiteral(", %1 stuck").arg(stuck->GetCount());
    if (!records.isEmpty() && m_list->IsNotCurrent())
        records += QStringLiteral(" (not current)");
    if (m_recordPane->text() != records) {
        m_recordPane->setText(records);
        // "n of m Records" may need more room than the pane's own width.
        const int needed = m_recordPane->fontMetrics().horizontalAdvance(records) + 12;
        if (m_recordPane->width() < needed)
            m_recordPane->setFixedWidth(needed);
    }
}

void CMainFrame::SetActiveView(QWidget* view)
{
    m_activeView = view;
    m_router->SetActiveView(view);
    if (view && !view->hasFocus())
        view->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::FocusChanged(QWidget* now)
{
    // A view stays active while the focus is in a menu, the toolbar or another window.
    for (QWidget* widget = now; widget; widget = widget->parentWidget()) {
        if (widget == static_cast<QWidget*>(m_tree) || widget == m_listPane) {
            // The list pane's find bar counts as the list.
            m_activeView = widget == m_listPane ? m_list : widget;
            m_router->SetActiveView(m_activeView);
            return;
        }
    }
}

void CMainFrame::OnLoadStarted()
{
    m_focusBeforeLoad = QApplication::focusWidget();
    m_splitter->setEnabled(false);
    // The worker has the record set to itself: only what leaves the document alone is offered.
    m_router->Hold(true, {ID_APP_EXIT, ID_APP_ABOUT, ID_HELP_FINDER, ID_HELP});
}

void CMainFrame::OnLoadEnded()
{
    m_splitter->setEnabled(true);
    // The focus left the disabled views. It goes back, unless the list took it with the rows the
    // load gave or the user went to another window meanwhile.
    const QWidget* now = QApplication::focusWidget();
    if (m_focusBeforeLoad && (!now || (now->window() == this && !m_splitter->isAncestorOf(now))))
        m_focusBeforeLoad->setFocus();
    m_focusBeforeLoad = nullptr;
    m_router->Hold(false, {});
    if (m_closeAfterLoad) {
        m_closeAfterLoad = FALSE;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    // The disabled views pass their keys up to the window.
    if (m_document.IsLoading() && event->key() == Qt::Key_Escape) {
        m_loadProgress->Cancel();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_document.IsLoading()) {
        event->ignore();
        m_closeAfterLoad = TRUE;
        m_loadProgress->Cancel();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_recordPane)
        m_recordPane->setFixedWidth(kRecordPaneWidth);
    return QMainWindow::event(event);
}

BOOL CMainFrame::IsDisabledAccelerator(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    const CAcceleratorTable& table = GetMainAccelerators();
    for (size_t i = 0; i < table.count; ++i) {
        const QKeySequence sequence(QString::fromLatin1(table.entries[i].key),
                                    QKeySequence::PortableText);
        if (sequence != pressed)
            continue;
        const QAction* action = FindAction(table.entries[i].id);
        return action && !action->isEnabled();
    }
    return FALSE;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled command's key would reach the focused view (a list copies its current row on
    // Ctrl+C); it is inert instead. Text editors keep their own editing keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && !qobject_cast<QLineEdit*>(widget) &&
            IsDisabledAccelerator(*static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

BOOL CMainFrame::HasCurrentQuery() const
{
    return m_document.GetDefinition() != nullptr;
}

BOOL CMainFrame::HasPromptedCriterion() const
{
    // Only looks: the prompt step of a run is what fills the answers.
    const CRecordSet& recordSet = m_document.GetRecordSet();
    for (int group = 0; group < recordSet.GetGroupCount(); ++group) {
        const CCriteriaGroup* criteria = recordSet.GetGroup(group);
        for (size_t i = 0; i < criteria->GetCount(); ++i) {
            if (criteria->GetAt(i)->IsPrompted())
                return TRUE;
        }
    }
    return FALSE;
}

void CMainFrame::SwitchPane()
{
    QWidget* tree = static_cast<QWidget*>(m_tree);
    QWidget* list = m_list;
    SetActiveView(m_activeView == tree ? list : tree);
}

void CMainFrame::OnNewQuery()
{
    m_tree->NewQuery(m_tree->GetSelectedDirectory());
}

void CMainFrame::OnOptions()
{
    COptionsDialog options(*m_liveRefresh, *m_receivedFaxes, m_settings, this);
    if (options.exec() == QDialog::Accepted && options.IsAddressBookChanged())
        SetAddressBook(options.GetAddressBook());
}

void CMainFrame::OnRequests()
{
    CRequestsDialog(CJournalRecorder::GetJournalFile(), CRequestJournal::ReadKeepDays(m_settings), this).exec();
}

void CMainFrame::OnToolbar(bool shown)
{
    m_toolbar->setVisible(shown);
}

void CMainFrame::OnStatusBar(bool shown)
{
    statusBar()->setVisible(shown);
}

void CMainFrame::SetReportEngine(CReportEngine* engine)
{
    m_reportEngine = engine;
    if (m_list)
        m_list->SetReportEngine(engine);
    UpdateCommandStates();
}

void CMainFrame::OnReports()
{
    if (!HasCurrentQuery() || !m_reportEngine)
        return;
    CReportsDialog dialog(this);
    dialog.SetFileType(m_document.GetFileType());
    if (dialog.DoModal() == QDialog::Accepted)
        m_list->RunReport(FALSE, 0, dialog.GetReportName().c_str());
}

void CMainFrame::OnStatistics()
{
#ifdef ORVANE_HAVE_CHARTS
    CQueryDefinition* definition = m_document.GetDefinition();
    if (!definition || !m_list->HasResult())
        return;
    // The statistics read columns that the query need not hold: it runs again with them once,
    // and keeps them while it is shown.
    const std::vector<CQueryColumn> needed = CQueryStatistics::GetColumns(definition->GetFileType());
    if (!HoldsColumns(*m_list->GetModel().GetResult(), needed)) {
        definition->AddRunColumns(needed);
        OnRefresh([this, needed] {
            if (m_list->HasResult() && HoldsColumns(*m_list->GetModel().GetResult(), needed))
                ShowStatistics();
        });
        return;
    }
    ShowStatistics();
#endif
}

void CMainFrame::ShowStatistics()
{
#ifdef ORVANE_HAVE_CHARTS
    CQueryDefinition* definition = m_document.GetDefinition();
    if (!definition || !m_list->HasResult())
        return;
    const CResultList& list = m_list->GetModel().GetResultList();
    CQueryStatistics statistics;
    statistics.Count(*list.GetResult(), list.GetRows(), definition->GetFileType());
    CStatisticsDialog(statistics, definition->GetFileType(), this).exec();
#endif
}

BOOL CMainFrame::HoldsColumns(const CQueryResult& result, const std::vector<CQueryColumn>& columns)
{
    for (const CQueryColumn& column : columns) {
        BOOL held = FALSE;
        for (int i = 0; i < result.GetColumnCount() && !held; ++i)
            held = strcmp(result.GetColumn(i)->GetName(), column.GetName()) == 0;
        if (!held)
            return FALSE;
    }
    return TRUE;
}

void CMainFrame::OnRefresh(std::function<void()> then)
{
    const CListViewState view(*m_list);
    m_document.Refresh([this, view, then](BOOL refreshed) {
        if (!refreshed)
            return;
        view.Restore(*m_list, FALSE);
        if (then)
            then();
    });
}

void CMainFrame::OnPrint(UINT id)
{
    // The list becomes the active view and gets the command once this one has returned.
    SetActiveView(m_list);
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (QAction* action = m_list->FindAction(id))
                action->trigger();
        },
        Qt::QueuedConnection);
}

void CMainFrame::OnColumns()
{
    const CQueryDefinition* current = m_document.GetDefinition();
    if (!current || !current->GetFile())
        return;
    Platform::CFileHandle& file = *current->GetFile();
    if (!CQueryEditorSheet::RunColumns(this, file, m_document))
        return;
    m_document.ReloadColumns(file);
}

void CMainFrame::OnQuery()
{
    CQueryDefinition* current = m_document.GetDefinition();
    if (!current)
        return;
    auto* definition = new CQueryDefinition(current->GetFile());
    m_document.RunQuery(definition, FALSE, FALSE, TRUE, TRUE);
}
