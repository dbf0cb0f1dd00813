// The record list: the right pane of the main window, a report-style list of the records the
// current query found, one column per shown column. It draws from the query result through
// CQueueListModel (no texts copied), sorts on a header click with the shared sort, gives each
// row its fax icon, and carries out the fax commands of its context menu (menu 130) on the
// selected faxes through record objects: Display and Print through the desktop, Delete, Cancel;
// Copy & Send and Resubmit open the resubmit dialog, Properties the fax's property sheet, Print
// Properties prints them; Print and Print Preview make the folder reports.
#pragma once

#include <QTreeView>

#include <set>
#include <string>
#include <vector>

#include "browser/QueueListSink.h"
#include "platform/Shell.h"
#include "reports/TemporaryFiles.h"
#include "browser/QueueDocObserver.h"
#include "windows/list/QueueListModel.h"

class CPxQueueDoc;
class CWindowPrompt;
class CQueueRecord;
class CReportEngine;
class CResultRow;
class QAction;
class CStuckRequests;

class CPxQueueListView : public QTreeView, public CQueueListSink, public CQueueDocObserver {
    Q_OBJECT

public:
    // Registers with the document; the destructor unregisters and deletes the temporary files.
    // prompt (not owned) tells the outcomes of the list's commands and is handed to the dialogs
    // they open.
    CPxQueueListView(CPxQueueDoc& document, CWindowPrompt& prompt, QWidget* parent);
    ~CPxQueueListView() override;

    // CQueueListSink
    void Populate(const CQueryResult* result, BOOL keepColumns) override;
    void ReleaseResult() override;
    int GetItemCount() const override;
    BOOL GetColumnWidth(int index, int& width) const override;
    BOOL GetColumnHeaderText(int index, char* buffer, size_t size) const override;

    // CQueueDocObserver: the enabling of the commands follows the current query.
    void OnQueryChanged() override;

    // The main window's commands the list takes, in the routing as the active view: Print and
    // Print Preview, enabled while a query is current and the report engine is there.
    const QList<QAction*>& GetCommandActions() const { return m_commandActions; }
    // The actions of the context menu (menu 130's commands), enabled for the selected rows.
    const QList<QAction*>& GetContextActions() const { return m_contextActions; }
    // The list's action of a command or a context menu entry, or null.
    QAction* FindAction(UINT id) const;
    // A query is current and the report engine is there.
    BOOL CanReport() const;

    // A result is shown (Refresh's enabling).
    bool HasResult() const { return m_model.GetResult() != nullptr; }
    // The rows shown are older than the tables, which could not be read again just now (live
    // refresh); the next Populate makes them current.
    void MarkNotCurrent();
    bool IsNotCurrent() const { return m_notCurrent; }
    // The line the empty list shows in its place when the query's tables could not be read
    // ("" otherwise).
    QString GetPlaceholderText() const;
    // The report templates' name of the column last sorted by a click ("" after Populate).
    const std::string& GetSortName() const { return m_model.GetSortName(); }
    // Files the report code hands over; deleted when the list goes.
    void AddTemporaryFile(const std::string& path) { m_temporaryFiles.Add(path); }

    // The document's address book changed: the contact columns show its names.
    void ContactsChanged();
    // Judges which rows are stuck requests after every Populate (not owned; null: none).
    void SetStuckRequests(CStuckRequests* stuck);
    CStuckRequests* GetStuckRequests() const { return m_stuck; }

    // The application's report engine (not owned; null: no reports).
    void SetReportEngine(CReportEngine* engine);
    // A folder report of the current query on templateName from the Reports directory: on the
    // printer with copies, or in a preview window; sorted and grouped by the last column click.
    // What went wrong is shown; TRUE when the report was made, or, when its extract runs on the
    // document's worker, has started (its outcome is shown at its end).
    BOOL RunReport(BOOL toPrinter, WORD copies, const char* templateName);
    CQueueListModel& GetModel() { return m_model; }
    const CQueueListModel& GetModel() const { return m_model; }
    // The row last right-clicked or double-clicked (Properties acts on it); null after a
    // Populate or when that row was deleted.
    const CResultRow* GetContextRow() const { return m_contextRow; }

public slots:
    // The context menu's commands on the selected faxes, which its actions trigger while the
    // menu offers them: Display and Print through the desktop, Delete and Cancel (each after
    // its checks), Print Properties, Copy & Send and Resubmit through the resubmit dialog, and
    // the property sheet of the context row's fax.
    void OnDisplay();
    void OnPrintFaxes();
    void Delete();
    void Cancel();
    void PrintProperties();
    void OnCopySend();
    void OnResubmit();
    void Properties();

signals:
    // The list shows another result, or none.
    void ResultChanged();
    // The rows became current again, or were marked as not current.
    void NotCurrentChanged();

protected:
    // A right click opens the menu of the row under the mouse; Shift+F10 and the Menu key that
    // of the current row. Delete deletes the selected faxes as the menu's Delete does (with its
    // question, and only where the menu would offer it); Enter displays the current fax.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The list, and in an empty list's place the line that says why its query shows nothing.
    void paintEvent(QPaintEvent* event) override;
    // A list populated while it was disabled (during the load) takes the focus once enabled.
    void changeEvent(QEvent* event) override;

private:
    // Print and Print Preview of the folder.
    void OnPrint();
    void OnPrintPreview();
    // The enabling of the context menu's entries for the selected rows and the context row.
    void UpdateContextActions();
    void UpdateReportActions();
    void SetContextRow(const CResultRow* row);
    void ShowContextMenu(const QModelIndex& index, const QPoint& globalPosition);
    void ShowKeyboardMenu();
    void DisplayCurrent();
    void OnColumnClick(int column);
    // The header's sort indicator on the column of the last click sort, in its order; none
    // without one.
    void UpdateSortIndicator();
    void OnDoubleClick(const QModelIndex& index);

    // Display or Print of the faxes at the list rows, in order.
    void Display(Platform::ShellVerb verb, const std::vector<int>& rows);
    BOOL DisplayOne(int row, Platform::ShellVerb verb, std::set<DWORD>& failedTables);
    // What Cancel says of the selected faxes that the fax server has taken meanwhile.
    static std::string NoLongerPendingText(int taken, int selected);
    // "the queue table PATH cannot be changed: REASON", for a command that failed on a table.
    static std::string TableNotChangedText(const CQueueRecord& record, DWORD error);
    // Resubmit (TRUE) or Copy & Send (FALSE) of the selected faxes through the resubmit dialog.
    void Resubmit(BOOL resubmit);

    // The selected list rows in list order.
    std::vector<int> GetSelectedRows() const;
    std::vector<const CResultRow*> GetSelectedResultRows() const;
    CQueueRecord* MakeRecord(const CResultRow& row) const;
    void ShowMessage(const std::string& text) const;

    CPxQueueDoc& m_document;
    CWindowPrompt& m_prompt;
    bool m_focusWhenEnabled = false;
    CQueueListModel m_model;
    const CResultRow* m_contextRow = nullptr;
    CReportEngine* m_reportEngine = nullptr;
    CStuckRequests* m_stuck = nullptr;
    CTemporaryFiles m_temporaryFiles;
    bool m_notCurrent = false;
    QList<QAction*> m_commandActions;
    QList<QAction*> m_contextActions;
    // Set while Delete or Cancel change rows one by one: the enabling follows once, at the end.
    bool m_holdingUpdates = false;
    class CHeldUpdates;
};
