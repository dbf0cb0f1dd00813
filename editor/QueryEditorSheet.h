// The query editor: a property sheet over one open query file, in two forms. The full editor
// (caption "Folder properties") holds the General, Columns and Filter pages; the Columns
// editor ("Select the columns to be displayed") the Columns page alone. Pages are initialised
// when first shown; OK applies, in page order, the pages that were shown, and stops on the
// first whose apply fails, showing it. Cancel writes nothing.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/Types.h"

class CPxQueueDoc;
class CQueryEditorPage;
class QTabWidget;

class CQueryEditorSheet : public QDialog {
public:
    // Told the file's new name after a rename on the General page, so that the owner of the
    // file relabels its own item.
    using RenameSink = std::function<void(const std::string& newName)>;

    CQueryEditorSheet(QWidget* parent, const QString& caption);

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

    void accept() override;

private:
    // Tells the user, and remembers, that the file cannot be written.
    void NoteReadOnly(const Platform::CFileHandle& queryFile);

    BOOL m_readOnly = FALSE;
    QTabWidget* m_tabs;
    std::vector<CQueryEditorPage*> m_pages;
};
