/*
 * Shows the rows of the document's current query result as a sortable multi-selection list and
 * carries out the fax commands given on them. Results arrive through Populate and leave through
 * ReleaseResult; the model holds them, while the view keeps only row pointers, which must be
 * dropped before their result goes. Changes of selection, rows, query or report engine lead to
 * UpdateContextActions, whose enabling governs the menu and the Delete key alike. The commands
 * turn rows into short-lived record objects. Display, Delete and Cancel go through the faxes in
 * list order and share a set of failed tables, so that one unreadable table gives one message.
 */
#include "windows/list/PxQueueListView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "browser/ListedFax.h"
#include "browser/PxQueueDoc.h"
#include "browser/ReceiveRecord.h"
#include "browser/SendRecord.h"
#include "browser/SendSelectionState.h"
#include "platform/DocumentFile.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "query/LoadText.h"
#include "query/ResultRow.h"
#include "reports/ReportCommand.h"
#include "properties/ReceiveProperties.h"
#include "properties/SendProperties.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"
#include "storage/Utf8Text.h"
#include "submission/ResubmitDialog.h"
#include "windows/frame/KeyboardMenu.h"
#include "windows/frame/MenuBuilder.h"
#include "windows/frame/ResourceImages.h"
#include "windows/frame/WindowPrompt.h"
#include "windows/list/ContextMenu.h"
#include "windows/list/StuckRequests.h"

namespace {

constexpr int kIconWidth = 16;
// GetFileType's value for received faxes; the code here treats any other value as outgoing faxes.
constexpr int kIncoming = 1;

// A table text (cp1252) as the user interface service takes its texts.
std::string AnsiText(const std::string& text)
{
    // AppendAnsi adds to what the string already holds, so it has to start empty.
    std::string utf8;
    CUtf8Text::AppendAnsi(utf8, text.c_str());
    return utf8;
}

}  // namespace

// The order matters: the model is set before the selection model is used, the actions exist before
// FindAction looks for them, and the document learns of the view last, when it is ready to be
// called.
CPxQueueListView::CPxQueueListView(CPxQueueDoc& document, CWindowPrompt& prompt, QWidget* parent)
    : QTreeView(parent), m_document(document), m_prompt(prompt), m_model(this)
{
    setObjectName(QString::number(IDW_PANE_LIST));
    setAccessibleName(QStringLiteral("Records"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Qt then measures one row and uses its height for all of them, which keeps long lists quick;
    // it holds only while no row needs more height than another.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(kIconWidth, kIconWidth));
    // A stretched last column would change the width that is stored for it.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_model.SetIcons(CResourceImages::LoadImageList(IDB_ROW_ICONS, kIconWidth));
    // A view has no selection model until it has a model, so the selectionChanged connection
    // further down depends on this call.
    setModel(&m_model);
    // The view's own sorting stays off; a header click reaches the model only through
    // OnColumnClick.
    connect(header(), &QHeaderView::sectionClicked, this, &CPxQueueListView::OnColumnClick);
    // The indicator follows every change of order: a click, a new result (which drops the
    // click sort), a refresh that takes the sort back.
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, &CPxQueueListView::UpdateSortIndicator);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CPxQueueListView::UpdateSortIndicator);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &CPxQueueListView::UpdateSortIndicator);
    connect(this, &QAbstractItemView::doubleClicked, this, &CPxQueueListView::OnDoubleClick);

    QAction* print = CMenuBuilder::MakeCommandAction(ID_FILE_PRINT, this);
    connect(print, &QAction::triggered, this, &CPxQueueListView::OnPrint);
    QAction* preview = CMenuBuilder::MakeCommandAction(ID_FILE_PRINT_PREVIEW, this);
    connect(preview, &QAction::triggered, this, &CPxQueueListView::OnPrintPreview);
    m_commandActions = {print, preview};
    m_contextActions = CMenuBuilder::MakeMenuActions(IDR_FAX_CONTEXT, this);
    const std::pair<UINT, void (CPxQueueListView::*)()> handlers[] = {
        {ID_FAX_DISPLAY, &CPxQueueListView::OnDisplay},
        {ID_FAX_PRINT, &CPxQueueListView::OnPrintFaxes},
        {ID_FAX_DELETE, &CPxQueueListView::Delete},
        {ID_FAX_CANCEL, &CPxQueueListView::Cancel},
        {ID_FAX_PRINT_PROPERTIES, &CPxQueueListView::PrintProperties},
        {ID_FAX_COPY_SEND, &CPxQueueListView::OnCopySend},
        {ID_FAX_RESUBMIT, &CPxQueueListView::OnResubmit},
        {ID_FAX_PROPERTIES, &CPxQueueListView::Properties},
    };
    // An id without an action in either list is skipped, so an entry can be missing from the menu
    // resource without harm here.
    for (const auto& [id, slot] : handlers) {
        if (QAction* action = FindAction(id))
            connect(action, &QAction::triggered, this, slot);
    }
    // The entries' enabling follows the selection and the rows' states.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CPxQueueListView::UpdateContextActions);
    // A selected fax can change its state, or leave the list, while the user selects nothing new;
    // selectionChanged alone would miss the change of state.
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &CPxQueueListView::UpdateContextActions);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &CPxQueueListView::UpdateContextActions);
    UpdateContextActions();
    UpdateReportActions();
    m_document.SetListView(this);
    m_document.AddObserver(this);
}

// Runs while the model and the other members still exist: the observer goes first, then the link
// to the stuck requests, whose signal would otherwise reach the model, and last the document's
// pointer to this list.
CPxQueueListView::~CPxQueueListView()
{
    m_document.RemoveObserver(this);
    SetStuckRequests(nullptr);
    m_document.SetListView(nullptr);
}

QAction* CPxQueueListView::FindAction(UINT id) const
{
    // Searches the main window's commands first, then the menu's; the first action with the id
    // wins.
    for (const QList<QAction*>* actions : {&m_commandActions, &m_contextActions}) {
        for (QAction* action : *actions) {
            if (CMenuBuilder::GetCommandId(action) == id)
                return action;
        }
    }
    return nullptr;
}

void CPxQueueListView::OnQueryChanged()
{
    UpdateReportActions();
    UpdateContextActions();
}

void CPxQueueListView::SetReportEngine(CReportEngine* engine)
{
    m_reportEngine = engine;
    UpdateReportActions();
    // Print Properties is a context menu entry but needs the engine too, so both sets of actions
    // are brought up to date.
    UpdateContextActions();
}

void CPxQueueListView::UpdateReportActions()
{
    for (QAction* action : m_commandActions)
        action->setEnabled(CanReport());
}

void CPxQueueListView::MarkNotCurrent()
{
    // Signals only the change from current to not current, so repeated failed refreshes do not
    // notify the panes again. Populate clears the flag.
    if (m_notCurrent)
        return;
    m_notCurrent = true;
    emit NotCurrentChanged();
}

void CPxQueueListView::SetContextRow(const CResultRow* row)
{
    if (m_contextRow == row)
        return;
    m_contextRow = row;
    // Properties is enabled by the context row and not by the selection, so a new context row
    // needs this even when the selection stays the same.
    UpdateContextActions();
}

void CPxQueueListView::SetStuckRequests(CStuckRequests* stuck)
{
    // The former object is cut off before it is replaced, or its changed signal would go on
    // updating the model. The new one is not started here; that happens in the next Populate that
    // has a result and a definition.
    if (m_stuck)
        m_stuck->disconnect(this);
    m_stuck = stuck;
    m_model.SetStuckRequests(stuck);
    if (stuck)
        connect(stuck, &CStuckRequests::changed, this, [this] { m_model.StuckChanged(); });
}

void CPxQueueListView::ContactsChanged()
{
    m_model.ContactsChanged(m_document.GetContactBook());
}

// Swaps the rows shown. Whatever refers to the old rows, the stuck request judging and the context
// row, is stopped or cleared before the model takes the new result. A null result empties the list
// and leaves focus and column widths alone.
void CPxQueueListView::Populate(const CQueryResult* result, BOOL keepColumns)
{
    // The rows judged so far go with their result.
    if (m_stuck)
        m_stuck->Stop();
    m_contextRow = nullptr;
    // Read before the flag is cleared, so that NotCurrentChanged is emitted only if the list
    // really was marked.
    const bool wasNotCurrent = m_notCurrent;
    m_notCurrent = false;
    // Whichever way the rows come, the commands and panes hear of them.
    struct CResultNotice {
        // The destructor does the notifying, so it happens on the early return for a null result
        // as well as at the end, and in both cases after the model has its new rows.
        CPxQueueListView& view;
        bool notCurrentChanged;
        ~CResultNotice()
        {
            view.UpdateContextActions();
            emit view.ResultChanged();
            if (notCurrentChanged)
                emit view.NotCurrentChanged();
        }
    } notice{*this, wasNotCurrent};
    // The line in the list's place comes and goes with the result.
    viewport()->update();
    // A list left without columns by a run that gave nothing makes them again, with their widths.
    const bool columnsMade = !keepColumns || m_model.columnCount() == 0;
    m_model.SetContactBook(m_document.GetContactBook());
    if (!m_model.SetResult(result, keepColumns))
        ShowMessage("Not enough memory to list the records.");
    // Read out with the list, since the line is painted, not a control.
    setAccessibleDescription(GetPlaceholderText());
    if (!result)
        return;
    // Judging needs the query's definition as well as its rows, and the rows are those the model
    // has just taken over.
    if (m_stuck && m_document.GetDefinition())
        m_stuck->Start(*m_document.GetDefinition(), m_model.GetResultList().GetAllRows());
    // Only newly made columns get their initial widths; kept columns stay as wide as the user
    // dragged them. The test was made before SetResult, since that call can change the column
    // count it looks at.
    if (columnsMade) {
        for (int column = 0; column < m_model.columnCount(); ++column)
            header()->resizeSection(column, m_model.GetInitialWidth(column));
    }
    // setFocus does not give a disabled widget the focus, so the wish is noted for changeEvent.
    // Setting the flag on each result also clears a wish left over from an earlier one.
    m_focusWhenEnabled = !isEnabled();
    setFocus();
}

void CPxQueueListView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled() && m_focusWhenEnabled) {
        // Cleared before the focus is taken, so that enabling the list again later does not pull
        // the focus away from another pane.
        m_focusWhenEnabled = false;
        setFocus();
    }
}

// Builds the line from the document's failure text: "table is locked" becomes "Table is locked."
// followed by the hint on Refresh. The result is empty when there was no failure or when rows are
// shown; the test for an empty text also makes the access to the first character valid.
QString CPxQueueListView::GetPlaceholderText() const
{
    const std::string& failure = m_document.GetLoadFailureText();
    if (failure.empty() || m_model.rowCount() > 0)
        return QString();
    QString text = QString::fromStdString(failure);
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\nView, Refresh (F5) tries again.");
}

void CPxQueueListView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    const QString text = GetPlaceholderText();
    if (text.isEmpty())
        return;
    // The rows are drawn on the viewport, not on the widget itself, so the line must be painted
    // there, after the base class has drawn the empty list.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    // One text line's height on each side, so the margin grows with the font.
    const int margin = fontMetrics().height();
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

// Lets go of the rows in the same order as Populate: first what points to them, then the model's
// hold on them, and only then are the listeners told.
void CPxQueueListView::ReleaseResult()
{
    if (m_stuck)
        m_stuck->Stop();
    m_contextRow = nullptr;
    m_model.ReleaseResult();
    UpdateContextActions();
    emit ResultChanged();
}

int CPxQueueListView::GetItemCount() const
{
    return m_model.rowCount();
}

BOOL CPxQueueListView::GetColumnWidth(int index, int& width) const
{
    // On FALSE the caller's width is left as it was.
    if (index < 0 || index >= m_model.columnCount())
        return FALSE;
    width = header()->sectionSize(index);
    return TRUE;
}

// Copies the caption as cp1252 and always ends it with a null. A caption too long for the buffer
// is cut: with size 8, "Recipient" arrives as "Recipie". FALSE leaves the buffer untouched.
BOOL CPxQueueListView::GetColumnHeaderText(int index, char* buffer, size_t size) const
{
    if (index < 0 || index >= m_model.columnCount() || !buffer || size == 0)
        return FALSE;
    // Captions are compared with the query file's, which are cp1252.
    std::string caption;
    if (!CUtf8Text::ToAnsi(m_model.GetCaption(index).toStdString().c_str(), caption))
        return FALSE;
    snprintf(buffer, size, "%s", caption.c_str());
    return TRUE;
}

void CPxQueueListView::OnPrint()
{
    if (!CanReport())
        return;
    // Print asks for the copies first; cancelled, it prints nothing.
    const int copies = Platform::GetUserInterface().AskPrintCopies();
    if (copies <= 0)
        return;
    CReportCommand command(m_document, *m_reportEngine, m_temporaryFiles);
    command.Print(copies, GetSortName().c_str(), [this](const COutcome& made) { m_prompt.Show(made); });
}

void CPxQueueListView::OnPrintPreview()
{
    if (!CanReport())
        return;
    CReportCommand command(m_document, *m_reportEngine, m_temporaryFiles);
    command.PrintPreview(GetSortName().c_str(), [this](const COutcome& made) { m_prompt.Show(made); });
}

// Guards every use of the engine pointer in this class, so a report command has to ask it before
// it dereferences m_reportEngine.
BOOL CPxQueueListView::CanReport() const
{
    return m_reportEngine && m_document.GetDefinition();
}

BOOL CPxQueueListView::RunReport(BOOL toPrinter, WORD copies, const char* templateName)
{
    if (!CanReport())
        return FALSE;
    CReportCommand command(m_document, *m_reportEngine, m_temporaryFiles);
    // Unknown (-1) until the report's end, which may come after this has returned.
    auto made = std::make_shared<int>(-1);
    command.RunReport(toPrinter, copies, templateName, GetSortName().c_str(), [this, made](const COutcome& outcome) {
        *made = outcome.Succeeded() ? 1 : 0;
        m_prompt.Show(outcome);
    });
    // The value has three states. A report that failed before RunReport returned has set 0 and
    // gives FALSE; 1 gives TRUE; and -1, a report still running, also gives TRUE. The shared
    // pointer keeps the value alive for an outcome that comes after this function has ended.
    return *made != 0;
}

void CPxQueueListView::PrintProperties()
{
    const std::vector<const CResultRow*> selection = GetSelectedResultRows();
    if (!CanReport() || selection.empty())
        return;
    const int copies = Platform::GetUserInterface().AskPrintCopies();
    if (copies <= 0)
        return;
    CReportCommand command(m_document, *m_reportEngine, m_temporaryFiles);
    // Declared outside the block so that the outcome outlives the wait cursor, which ends before
    // the prompt is shown.
    COutcome printed;
    {
        Platform::CWaitCursor wait;
        printed = command.PrintProperties(selection, copies);
    }
    m_prompt.Show(printed);
}

void CPxQueueListView::OnColumnClick(int column)
{
    m_model.ClickColumn(column);
    UpdateSortIndicator();
    // The rows moved under the view: it shows the current row where it went, else the top.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    else
        scrollToTop();
}

void CPxQueueListView::UpdateSortIndicator()
{
    // A negative column means that no click sort is in force, and the indicator is then hidden.
    const int column = m_model.GetSortColumn();
    header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header()->setSortIndicator(column, m_model.GetSortOrder());
}

// The double-clicked row becomes the context row, but OnDisplay opens the whole selection, which
// after a plain double click is that one row.
void CPxQueueListView::OnDoubleClick(const QModelIndex& index)
{
    const CResultRow* row = m_model.GetRow(index.row());
    if (!row)
        return;
    SetContextRow(row);
    OnDisplay();
}

void CPxQueueListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for by the keyboard belongs to the current row, wherever the mouse happens to
    // be.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ShowKeyboardMenu();
        return;
    }
    // indexAt expects viewport coordinates, hence the mapping from the global position.
    ShowContextMenu(indexAt(viewport()->mapFromGlobal(event->globalPos())), event->globalPos());
}

void CPxQueueListView::ShowKeyboardMenu()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        ShowContextMenu(current, CKeyboardMenu::GetPosition(*this, current));
}

void CPxQueueListView::ShowContextMenu(const QModelIndex& index, const QPoint& globalPosition)
{
    const CResultRow* row = m_model.GetRow(index.row());
    if (!index.isValid() || !row)
        return;
    // Set before the menu is shown, so that Properties is already enabled for this row when it
    // opens. A click beside the rows has returned above and opens nothing.
    SetContextRow(row);
    CContextMenu menu(IDR_FAX_CONTEXT, m_contextActions, this);
    menu.Track(globalPosition);
}

void CPxQueueListView::keyPressEvent(QKeyEvent* event)
{
    // The number pad's Enter and Del carry the keypad modifier; without this mask they would not
    // count as plain keys. Shift or Ctrl with these keys still goes to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (CKeyboardMenu::IsMenuKey(*event)) {
        ShowKeyboardMenu();
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        // The menu's command with its question, where the menu would offer it.
        if (FindAction(ID_FAX_DELETE)->isEnabled())
            Delete();
        else
            Platform::GetUserInterface().Beep();
        return;
    }
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        DisplayCurrent();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Opens the current row alone, even when more rows are selected, unlike OnDisplay.
void CPxQueueListView::DisplayCurrent()
{
    const CResultRow* row = m_model.GetRow(currentIndex().row());
    if (!row)
        return;
    // It becomes the context row, as a double-clicked row does.
    SetContextRow(row);
    Display(Platform::ShellVerb::Open, {currentIndex().row()});
}

// Suspends UpdateContextActions for a scope and runs it once at the end, on every way out. The
// flag is a plain bool and does not count, so two of these must not be nested: the inner one would
// end the hold early. A copy would do the same, hence the deleted copy operations.
class CPxQueueListView::CHeldUpdates {
public:
    explicit CHeldUpdates(CPxQueueListView& view) : m_view(view) { m_view.m_holdingUpdates = true; }
    ~CHeldUpdates()
    {
        m_view.m_holdingUpdates = false;
        m_view.UpdateContextActions();
    }
    CHeldUpdates(const CHeldUpdates&) = delete;
    CHeldUpdates& operator=(const CHeldUpdates&) = delete;

private:
    CPxQueueListView& m_view;
};

// Works out the enabling afresh from the selection, the context row and the file type. For
// outgoing faxes, one pending and one completed fax selected together turn both Delete and Cancel
// off but leave Copy & Send on.
void CPxQueueListView::UpdateContextActions()
{
    if (m_holdingUpdates)
        return;
    const std::vector<const CResultRow*> selected = GetSelectedResultRows();
    const BOOL any = !selected.empty();
    const auto enable = [this](UINT id, bool enabled) {
        if (QAction* action = FindAction(id))
            action->setEnabled(enabled);
    };
    enable(ID_FAX_DISPLAY, any);
    enable(ID_FAX_PRINT, any);
    enable(ID_FAX_PRINT_PROPERTIES, any && CanReport());
    enable(ID_FAX_PROPERTIES, m_contextRow != nullptr);
    if (m_document.GetFileType() == kIncoming) {
        // A received fax can be copied only singly, while outgoing faxes may be copied several at
        // a time.
        enable(ID_FAX_COPY_SEND, selected.size() == 1);
        enable(ID_FAX_RESUBMIT, false);
        enable(ID_FAX_DELETE, any);
        enable(ID_FAX_CANCEL, false);
        return;
    }
    // Delete and Cancel act on every selected fax, so one pending fax keeps Delete off (the
    // server may be sending it) and one completed fax keeps Cancel off.
    const CSendSelectionState state(m_document, selected);
    enable(ID_FAX_DELETE, any && !state.HasPending());
    enable(ID_FAX_CANCEL, any && !state.HasCompleted());
    enable(ID_FAX_COPY_SEND, any);
    enable(ID_FAX_RESUBMIT, state.AllFailed());
}

void CPxQueueListView::OnDisplay()
{
    Display(Platform::ShellVerb::Open, GetSelectedRows());
}

void CPxQueueListView::OnPrintFaxes()
{
    Display(Platform::ShellVerb::Print, GetSelectedRows());
}

void CPxQueueListView::OnCopySend()
{
    Resubmit(FALSE);
}

void CPxQueueListView::OnResubmit()
{
    Resubmit(TRUE);
}

std::vector<int> CPxQueueListView::GetSelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise the selected rows in list order. Display's sequence and above all
    // Delete's counting of removed rows rely on ascending numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The pointers belong to the model's current result and must not be used after a Populate, a
// ReleaseResult or the removal of their row.
std::vector<const CResultRow*> CPxQueueListView::GetSelectedResultRows() const
{
    std::vector<const CResultRow*> rows;
    for (int row : GetSelectedRows()) {
        if (const CResultRow* shown = m_model.GetRow(row))
            rows.push_back(shown);
    }
    return rows;
}

// The caller owns the new record. For any type but incoming it is a CSendRecord, and the static
// casts in DisplayOne and Delete rest on that.
CQueueRecord* CPxQueueListView::MakeRecord(const CResultRow& row) const
{
    if (m_document.GetFileType() == kIncoming)
        return new CReceiveRecord(&m_document, row);
    return new CSendRecord(&m_document, row);
}

void CPxQueueListView::ShowMessage(const std::string& text) const
{
    Platform::GetUserInterface().MessageBox(text.c_str(), kProgramTitle, Platform::MB_OK);
}

void CPxQueueListView::Display(Platform::ShellVerb verb, const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    Platform::CWaitCursor wait;
    const CHeldUpdates held(*this);
    const CQueryResult* shown = m_model.GetResult();
    // Shared by all rows of this one command and then forgotten, so the next command tries the
    // tables again.
    std::set<DWORD> failedTables;
    for (int row : rows) {
        // The message boxes are modal, so nothing runs a query meanwhile; should the result go
        // all the same, the remaining rows went with it.
        if (m_model.GetResult() != shown)
            break;
        DisplayOne(row, verb, failedTables);
    }
}

// Opens or prints one fax and then marks it as viewed. It returns FALSE after telling the user
// why, or silently when the fax's table is already in failedTables, to which it adds a table that
// cannot be opened.
BOOL CPxQueueListView::DisplayOne(int listRow, Platform::ShellVerb verb, std::set<DWORD>& failedTables)
{
    const CResultRow* row = m_model.GetRow(listRow);
    // A table that cannot be read now fails all its faxes alike: it was said once.
    if (failedTables.count(row->GetTableIndex()))
        return FALSE;
    std::unique_ptr<CQueueRecord> record(MakeRecord(*row));
    // A record that cannot be read names no file: why is said, not "No file to display.".
    if (!record->GetTable()) {
        const char* table = record->GetTablePath().GetText();
        const DWORD error = record->GetTableError();
        std::string text = "The fax cannot be ";
        text += verb == Platform::ShellVerb::Print ? "printed: " : "displayed: ";
        // A missing record says nothing about the other faxes in its table, so the table is not
        // added to the failed ones in this case.
        if (CListedFax::IsGone(error)) {
            text += "it is no longer in the queue table " + CLoadText::ShownPath(table) + ".";
        } else {
            failedTables.insert(row->GetTableIndex());
            text += CLoadText::TableNotOpened(table, error);
        }
        ShowMessage(text);
        return FALSE;
    }
    std::string path;
    // Two answers come back: TRUE with an empty path means that the fax has no file, while FALSE
    // means that the path is not accepted, though it is still named in the message.
    const BOOL allowed = record->GetDisplayFile(path);
    if (allowed && path.empty()) {
        ShowMessage("No file to display.");
        return FALSE;
    }
    if (!allowed || !Platform::CheckDocumentFile(path.c_str())) {
        ShowMessage("Unable to locate - " + AnsiText(path));
        return FALSE;
    }
    const int result = Platform::ShellExecuteDocument(verb, path.c_str());
    // The shell's convention: values above 32 mean success, those up to 32 are error codes, such
    // as 2 for a file not found.
    if (result <= 32) {
        ShowMessage(Platform::GetShellErrorText(result));
        return FALSE;
    }
    // Reached only once the shell has accepted the document, for printing as well as for opening.
    // A received fax's row is marked as read only if the field was written, so the list does not
    // run ahead of the table.
    if (m_document.GetFileType() == kIncoming) {
        if (record->SetFieldText("VIEWED", "T"))
            m_model.MarkRead(listRow);
    } else {
        static_cast<CSendRecord*>(record.get())->SetFieldText("VIEWED", "T", TRUE);
    }
    return TRUE;
}

void CPxQueueListView::Delete()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        return;
    char question[96];
    // The text with a count of ten digits stays below 60 characters, well within the buffer.
    snprintf(question, sizeof question, "Are you sure you want to delete %d selected faxes.",
             static_cast<int>(rows.size()));
    if (Platform::GetUserInterface().MessageBox(question, kProgramTitle, Platform::MB_YESNO) !=
        Platform::IDYES)
        return;
    Platform::CWaitCursor wait;
    const CHeldUpdates held(*this);
    const BOOL incoming = m_document.GetFileType() == kIncoming;
    const CQueryResult* shown = m_model.GetResult();
    std::set<DWORD> failedTables;
    // Removing a row moves the ones after it up: every selected row is tried exactly once.
    int removed = 0;
    // The selection is read once more after the question and taken as a fixed list before the
    // loop, because removing rows changes the live selection.
    for (int selected : GetSelectedRows()) {
        if (m_model.GetResult() != shown)
            break;
        // With rows 2, 5 and 6 selected, 2 is deleted at 2, and 5 is then found at 4. If that one
        // fails, removed stays at 1 and 6 is tried at 5.
        const int listRow = selected - removed;
        const CResultRow* row = m_model.GetRow(listRow);
        // A table that cannot be read or locked now fails all its faxes alike: it was said once.
        if (failedTables.count(row->GetTableIndex()))
            continue;
        std::unique_ptr<CQueueRecord> record(MakeRecord(*row));
        const BOOL deleted = incoming ? record->Delete()
                                      : static_cast<CSendRecord*>(record.get())->DeleteWithFiles(TRUE);
        // Fetched directly after the deletion, before another call can replace the error.
        const DWORD error = Platform::GetLastError();
        if (!deleted) {
            if (CListedFax::IsGone(error)) {
                ShowMessage("Delete fax failed");
            } else {
                failedTables.insert(row->GetTableIndex());
                ShowMessage("Delete fax failed: " + TableNotChangedText(*record, error));
            }
            continue;
        }
        // The record was made from this row, and the context row may point to it; both let go
        // before RemoveListRow takes the row away. The row pointer must not be used after that
        // call.
        record.reset();
        if (m_contextRow == row)
            SetContextRow(nullptr);
        m_model.RemoveListRow(listRow);
        ++removed;
    }
}

void CPxQueueListView::Cancel()
{
    if (m_document.GetFileType() == kIncoming)
        return;
    // The pointers stay usable throughout the loop because Cancel takes no row out of the list;
    // the refresh that replaces the rows comes last.
    const std::vector<const CResultRow*> rows = GetSelectedResultRows();
    if (rows.empty())
        return;
    Platform::CWaitCursor wait;
    int cancelled = 0;
    int taken = 0;
    std::set<DWORD> failedTables;
    for (const CResultRow* row : rows) {
        // A table that cannot be read or locked now fails all its faxes alike: it is said once.
        if (failedTables.count(row->GetTableIndex()))
            continue;
        CSendRecord record(&m_document, *row);
        // Only a failure concerns the whole table. A fax already taken by the server is merely
        // counted, and the count is told in one message after the loop.
        switch (record.Cancel()) {
        case CSendRecord::CancelResult::Cancelled:
            ++cancelled;
            break;
        case CSendRecord::CancelResult::NoLongerPending:
            ++taken;
            break;
        case CSendRecord::CancelResult::Failed:
            failedTables.insert(row->GetTableIndex());
            ShowMessage("Cancel fax failed: " + TableNotChangedText(record, Platform::GetLastError()));
            break;
        }
    }
    if (taken > 0)
        ShowMessage(NoLongerPendingText(taken, static_cast<int>(rows.size())));
    // The faxes cancelled read "Cancelled", those taken by the fax server leave the list.
    if (cancelled > 0 || taken > 0)
        m_document.Refresh();
}

// Expects taken to be at least 1. One of one gives the sentence without numbers, 1 of 3 the
// singular form, and 2 of 3 the plural.
std::string CPxQueueListView::NoLongerPendingText(int taken, int selected)
{
    if (selected == 1)
        return "The fax is no longer pending: the fax server has already taken it.";
    if (taken == 1)
        return "1 of the " + std::to_string(selected) +
               " selected faxes is no longer pending: the fax server has already taken it.";
    return std::to_string(taken) + " of the " + std::to_string(selected) +
           " selected faxes are no longer pending: the fax server has already taken them.";
}

// Begins in lower case and has no full stop, since the callers put their own "Delete fax failed: "
// or "Cancel fax failed: " in front.
std::string CPxQueueListView::TableNotChangedText(const CQueueRecord& record, DWORD error)
{
    return "the queue table " + CLoadText::ShownPath(record.GetTablePath().GetText()) + " cannot be changed: " +
           CLoadText::Reason(error);
}

// Resubmit hands over only faxes with a result: a STATUS that reads as 0 stops the command
// before the dialog shows, and the faxes collected so far go with the dialog unshown.
void CPxQueueListView::Resubmit(BOOL resubmit)
{
    const std::vector<const CResultRow*> rows = GetSelectedResultRows();
    if (rows.empty())
        return;
    CResubmitDialog dialog(m_prompt, this);
    for (const CResultRow* row : rows) {
        if (m_document.GetFileType() == kIncoming) {
            // The dialog takes ownership of each record, so the records last as long as the dialog
            // does, on an early return too.
            dialog.AddIncoming(std::make_unique<CReceiveRecord>(&m_document, *row));
            continue;
        }
        auto record = std::make_unique<CSendRecord>(&m_document, *row);
        std::string status;
        record->GetFieldText("STATUS", status, FALSE);
        // A status of "3" passes, whereas "0", an empty text or one without leading digits reads
        // as 0 and stops Resubmit. Copy & Send takes outgoing faxes whatever their status.
        if (resubmit && strtol(status.c_str(), nullptr, 10) == 0) {
            ShowMessage("Not all items selected can be Resubmitted. Please reselect.");
            return;
        }
        dialog.AddOutgoing(std::move(record));
    }
    dialog.SetResubmitMode(resubmit);
    // The dialog has released its faxes when it returns, so the refresh reads unlocked tables.
    if (dialog.exec() == QDialog::Accepted)
        m_document.Refresh();
}

// Acts on the context row, not on the selection, and does nothing without one.
void CPxQueueListView::Properties()
{
    if (!m_contextRow)
        return;
    if (m_document.GetFileType() == kIncoming) {
        // Declared before the sheet that refers to it, so that it is destroyed after the sheet;
        // the outgoing case below keeps the same order.
        CReceiveRecord record(&m_document, *m_contextRow);
        CReceiveProperties sheet(this, record);
        sheet.exec();
        return;
    }
    CSendRecord record(&m_document, *m_contextRow);
    CSendProperties sheet(this, record);
    sheet.exec();
}
