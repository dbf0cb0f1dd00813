/*
 * Builds the two forms of the property sheet and runs them modally. The makers parse the query
 * file before any widget exists, add the pages in tab order and check write access last. The Run
 * functions own the sheet they get back and turn its dialog code into a BOOL. The page list and
 * the read-only flag meet in accept, which decides whether the pages may write and in what order.
 */
#include "editor/QueryEditorSheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/FilterLayout.h"
#include "editor/QueryEditorFile.h"
#include "editor/QueryEditorPage1.h"
#include "editor/QueryEditorPage2.h"
#include "editor/QueryEditorPage3.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"

namespace {

// A null from the lookup becomes an empty string, so a missing caption does not keep the sheet
// from opening.
QString ModuleText(UINT id)
{
    const char* text = LoadModuleString(GetOrvaneModule(), id);
    return QString::fromUtf8(text ? text : "");
}

}  // namespace

CQueryEditorSheet::CQueryEditorSheet(QWidget* parent, const QString& caption)
    : QDialog(parent), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    setModal(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    // The object names are the decimal command ids, so the buttons can be found by id whatever
    // their text says.
    ok->setObjectName(QString::number(Platform::IDOK));
    ok->setAccessibleName("OK");
    cancel->setObjectName(QString::number(Platform::IDCANCEL));
    cancel->setAccessibleName("Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CQueryEditorSheet::accept);
    // Cancel goes to the inherited reject, which closes the dialog without calling any page.
    connect(buttons, &QDialogButtonBox::rejected, this, &CQueryEditorSheet::reject);
}

// The tab widget becomes the page's Qt parent and deletes it, so m_pages only borrows the pointer.
// The order of the calls fixes both the tab order and the order of applying. The title is read
// once, here.
void CQueryEditorSheet::AddPage(CQueryEditorPage* page)
{
    m_pages.push_back(page);
    m_tabs->addTab(page, page->GetTitle());
}

int CQueryEditorSheet::GetPageCount() const
{
    return int(m_pages.size());
}

CQueryEditorPage* CQueryEditorSheet::GetPage(int index) const
{
    // The range is tested before the cast, since -1 as size_t would be a huge index. With three
    // pages, 0 to 2 give a page, and -1 and 3 give null.
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

std::string CQueryEditorSheet::ReadOnlyNote(const std::string& path)
{
    return "The query file " + path + " is read-only. Its properties can be viewed but not saved.";
}

void CQueryEditorSheet::NoteReadOnly(const Platform::CFileHandle& queryFile)
{
    if (queryFile.CanWrite())
        return;
    // Nothing clears the flag again, so it holds for the life of the sheet, even if the file later
    // becomes writable.
    m_readOnly = TRUE;
    CQueryEditorFile::Show(ReadOnlyNote(queryFile.GetNativePath()).c_str());
}

void CQueryEditorSheet::accept()
{
    // Nothing is applied, not even a rename: the sheet stays open until it is cancelled.
    if (m_readOnly) {
        CQueryEditorFile::Show(READ_ONLY_TEXT);
        return;
    }
    // Each page re-reads the file before writing its own section, so the sections the pages
    // before it wrote are kept.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CQueryEditorPage* page = m_pages[i];
        // A page that was never shown is passed over, so its section of the file stays as it is.
        if (!page->IsInitialised())
            continue;
        if (!page->Apply()) {
            // The pages before the failing one have already applied. If the third of three fails,
            // the next OK starts again at the first, so Apply must bear being repeated.
            m_tabs->setCurrentWidget(page);
            return;
        }
    }
    QDialog::accept();
}

std::unique_ptr<CQueryEditorSheet> CQueryEditorSheet::MakeFull(QWidget* parent,
                                                               Platform::CFileHandle& queryFile,
                                                               CPxQueueDoc& document,
                                                               RenameSink onRenamed)
{
    // The definition is read both to turn away an invalid file and to learn the file type, which
    // picks the layout of the Filter page below. Its lifetime ends with this function.
    const std::unique_ptr<CQueryDefinition> definition = CQueryEditorFile::Read(queryFile);
    if (!definition)
        return nullptr;
    auto sheet = std::make_unique<CQueryEditorSheet>(parent, ModuleText(104));
    sheet->AddPage(new CQueryEditorPage1(queryFile, std::move(onRenamed)));
    sheet->AddPage(new CQueryEditorPage2(queryFile, document));
    sheet->AddPage(
        new CQueryEditorPage3(queryFile, CFilterLayout::ForFileType(definition->GetFileType())));
    // Any read-only message comes up here, before the caller runs the sheet.
    sheet->NoteReadOnly(queryFile);
    return sheet;
}

std::unique_ptr<CQueryEditorSheet> CQueryEditorSheet::MakeColumns(QWidget* parent,
                                                                  Platform::CFileHandle& queryFile,
                                                                  CPxQueueDoc& document)
{
    // Read serves only as a validity check here; the parsed definition is dropped at once.
    if (!CQueryEditorFile::Read(queryFile))
        return nullptr;
    auto sheet = std::make_unique<CQueryEditorSheet>(parent, ModuleText(103));
    sheet->AddPage(new CQueryEditorPage2(queryFile, document));
    sheet->NoteReadOnly(queryFile);
    return sheet;
}

BOOL CQueryEditorSheet::RunFull(QWidget* parent, Platform::CFileHandle& queryFile,
                                CPxQueueDoc& document, RenameSink onRenamed)
{
    const std::unique_ptr<CQueryEditorSheet> sheet =
        MakeFull(parent, queryFile, document, std::move(onRenamed));
    // A file that gives no sheet returns FALSE just as Cancel does. The unique_ptr deletes the
    // sheet after exec, which also takes it off the parent's child list, so it is not deleted
    // twice.
    return sheet && sheet->exec() == QDialog::Accepted;
}

BOOL CQueryEditorSheet::RunColumns(QWidget* parent, Platform::CFileHandle& queryFile,
                                   CPxQueueDoc& document)
{
    const std::unique_ptr<CQueryEditorSheet> sheet = MakeColumns(parent, queryFile, document);
    return sheet && sheet->exec() == QDialog::Accepted;
}
