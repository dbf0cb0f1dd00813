// The record list: the right pane of the main window, a report-style list of the records the
// current query found, one column per shown column. It draws from the query result through
// CQueueListModel (no texts copied), sorts on a header click with the shared sort, gives each
// row its fax icon, and carries out the fax commands of its context menu (menu 130) on the
// selected faxes through record objects: Display and Print through the desktop, Delete, Cancel.
// Copy & Send, Resubmit, Properties and Print Properties stay disabled until their dialogs are
// part of the program.
#pragma once

#include <QTreeView>

#include <string>
#include <vector>

#include "browser/QueueListSink.h"
#include "platform/Shell.h"
#include "windows/CommandTarget.h"
#include "windows/QueueListModel.h"

class CContextMenu;
class CPxQueueDoc;
class CQueueRecord;
class CResultRow;

class CPxQueueListView : public QTreeView, public CQueueListSink, public CCommandTarget {
    Q_OBJECT

public:
    // Registers with the document; the destructor unregisters and deletes the temporary files.
    CPxQueueListView(CPxQueueDoc& document, QWidget* parent);
    ~CPxQueueListView() override;

    // CQueueListSink
    void Populate(const CQueryResult* result, BOOL keepColumns) override;
    void ReleaseResult() override;
    int GetItemCount() const override;
    BOOL GetColumnWidth(int index, int& width) const override;
    BOOL GetColumnHeaderText(int index, char* buffer, size_t size) const override;

    // The main window's commands: the list claims none of them yet (Print and Print Preview
    // come with the reports), so the frame disables what reaches it.
    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(UINT id, CCommandState& state) override;

    // A result is shown (Refresh's enabling).
    bool HasResult() const { return m_model.GetResult() != nullptr; }
    // The report templates' name of the column last sorted by a click ("" after Populate).
    const std::string& GetSortName() const { return m_model.GetSortName(); }
    // Files the report code hands over; deleted when the list goes.
    void AddTemporaryFile(const std::string& path) { m_temporaryFiles.push_back(path); }
    CQueueListModel& GetModel() { return m_model; }
    // The row last right-clicked or double-clicked (Properties acts on it); null after a
    // Populate or when that row was deleted.
    const CResultRow* GetContextRow() const { return m_contextRow; }

    // The context menu's enabling for the selected rows, as it is shown (menu 130's ids).
    void UpdateContextMenu(CContextMenu& menu) const;
    // Carries out a command of the context menu on the selected faxes.
    void OnContextCommand(UINT id);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnColumnClick(int column);
    void OnDoubleClick(const QModelIndex& index);

    void Display(Platform::ShellVerb verb);
    BOOL DisplayOne(int row, Platform::ShellVerb verb);
    void Delete();
    void Cancel();

    // The selected list rows in list order.
    std::vector<int> GetSelectedRows() const;
    std::vector<const CResultRow*> GetSelectedResultRows() const;
    CQueueRecord* MakeRecord(const CResultRow& row) const;
    void ShowMessage(const std::string& text) const;

    CPxQueueDoc& m_document;
    CQueueListModel m_model;
    const CResultRow* m_contextRow = nullptr;
    std::vector<std::string> m_temporaryFiles;
};
