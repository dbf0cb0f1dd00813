// The query editor: a property sheet over one open query file, in three forms. The full editor
// (caption "Folder properties") holds the General, Columns and Filter pages; the Columns
// editor ("Select the columns to be displayed") the Columns page alone; the new-query editor
// ("New Query") the three pages of the full editor over a draft (CNewQueryFile), its General
// page naming the query and its folder, its Filter page of the kind the File Type names, its
// Columns page offering the fields of the first table the General page lists. Only OK makes
// the query's file, in its folder. Pages are initialised when first shown; OK checks the pages
// that were shown and writes nothing unless all of them pass, then applies them in page order,
// stopping on the first whose apply fails; a failing page is shown. Cancel writes nothing.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/GeneralForm.h"
#include "editor/NewQueryFile.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"

class CPxQueueDoc;
class CQueryEditorPage;
class CQueryEditorPage1;
class CQueryEditorPage2;
class QDialogButtonBox;
class QTabWidget;

class CQueryEditorSheet : public QDialog {
public:
    // Told the file's new name after a rename on the General page, so that the owner of the
    // file relabels its own item.
    using RenameSink = std::function<void(const std::string& newName)>;

    CQueryEditorSheet(QWidget* parent, const QString& caption);
    ~CQueryEditorSheet() override;

    void AddPage(CQueryEditorPage* page);
    int GetPageCount() const;
    CQueryEditorPage* GetPage(int index) const;
    QTabWidget* GetTabs() const { return m_tabs; }

    // Shown when the sheet opens on a query file the user may only read.
    static std::string ReadOnlyNote(const std::string& path);
    static constexpr const char* READ_ONLY_TEXT =
        "The query cannot be saved. The query file is read-only.";

    // The sheets of the two entry points, not yet shown; null when the file is no valid query
    // (the message is shown). A file open for reading alone gives a sheet that shows the query
    // after a note saying so, and whose OK saves nothing: it says why and the sheet stays open.
    static std::unique_ptr<CQueryEditorSheet> MakeFull(QWidget* parent,
                                                       Platform::CFileHandle& queryFile,
                                                       CPxQueueDoc& document, RenameSink onRenamed);
    static std::unique_ptr<CQueryEditorSheet> MakeColumns(QWidget* parent,
                                                          Platform::CFileHandle& queryFile,
                                                          CPxQueueDoc& document);
    // Shows the sheet modally; TRUE when it closed with OK. The caller then runs the query
    // again when the file is the one the document shows.
    static BOOL RunFull(QWidget* parent, Platform::CFileHandle& queryFile, CPxQueueDoc& document,
                        RenameSink onRenamed);
    static BOOL RunColumns(QWidget* parent, Platform::CFileHandle& queryFile,
                           CPxQueueDoc& document);
    // The new-query editor for a query in one of folders (folder: the one chosen at first);
    // null when no draft can be made (the message is shown).
    static std::unique_ptr<CQueryEditorSheet> MakeNew(QWidget* parent, CPxQueueDoc& document,
                                                      std::vector<CGeneralForm::CFolder> folders,
                                                      size_t folder);
    // Shows it modally; the path of the query file made, or empty when none was.
    static std::string RunNew(QWidget* parent, CPxQueueDoc& document,
                              std::vector<CGeneralForm::CFolder> folders, size_t folder);
    // The path of the file the new-query editor made (empty until its OK succeeds).
    const std::string& GetCreatedPath() const { return m_createdPath; }

    void accept() override;

private:
    // OK of the full and the Columns editor.
    void AcceptEdit();
    // OK of the new-query editor: every page checked, then the query's file made and written
    // by the pages; a failure leaves no file and the sheet open.
    void AcceptNew();
    // Runs step (Check or Apply) on every initialised page in page order; the first that
    // fails is shown, and the result is FALSE.
    BOOL RunPages(BOOL (CQueryEditorPage::*step)());
    // The new query's draft follows the General page: type and tables written, the Columns page
    // filled again from them when they changed (keeping its choice).
    void SyncDraft();
    // The new query's Filter page is of the kind type names.
    void MatchFilterPage(int type);
    // Shows the page whose check or apply failed, with the focus on the control it names.
    void ShowFailure(CQueryEditorPage& page);
    // Tells the user, and remembers, that the file cannot be written.
    void NoteReadOnly(const Platform::CFileHandle& queryFile);
    // A page's controls join the tab order after OK and Cancel, which were made before them:
    // the buttons go back to its end.
    void KeepButtonsLast();

    BOOL m_readOnly = FALSE;
    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
    std::vector<CQueryEditorPage*> m_pages;
    // The new-query editor's: the draft, its pages, the kind of its Filter page, what its
    // Columns page was filled from (file type and first table).
    std::unique_ptr<CNewQueryFile> m_new;
    CQueryEditorPage1* m_general = nullptr;
    CQueryEditorPage2* m_columns = nullptr;
    DWORD m_filterType = 0;
    std::string m_columnsSource;
    std::string m_createdPath;
};
