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
#include "editor/QueryRename.h"
#include "platform/FileSystem.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "resources/ResourceIds.h"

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
    : QDialog(parent), m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(caption);
    setModal(true);
    // A tab stop, so that the tab order can move the box with its buttons (its focus goes on to
    // the first of them).
    m_buttons->setFocusPolicy(Qt::TabFocus);
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    ok->setObjectName(QString::number(Platform::IDOK));
    ok->setAccessibleName("OK");
    cancel->setObjectName(QString::number(Platform::IDCANCEL));
    cancel->setAccessibleName("Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CQueryEditorSheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CQueryEditorSheet::reject);
}

CQueryEditorSheet::~CQueryEditorSheet()
{
    // The pages hold the draft's handle: they go before it, and a page that goes changes the
    // current tab, which must not reach the half-destroyed sheet.
    disconnect(m_tabs, nullptr, this, nullptr);
    for (CQueryEditorPage* page : m_pages)
        delete page;
}

void CQueryEditorSheet::AddPage(CQueryEditorPage* page)
{
    m_pages.push_back(page);
    m_tabs->addTab(page, page->GetTitle());
    KeepButtonsLast();
}

void CQueryEditorSheet::KeepButtonsLast()
{
    QWidget* last = previousInFocusChain();
    while (last != this && last->focusPolicy() == Qt::NoFocus)
        last = last->previousInFocusChain();
    if (last != this && last != m_buttons && !m_buttons->isAncestorOf(last))
        setTabOrder(last, m_buttons);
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
    if (m_new)
        AcceptNew();
    else
        AcceptEdit();
}

BOOL CQueryEditorSheet::RunPages(BOOL (CQueryEditorPage::*step)())
{
    for (CQueryEditorPage* page : m_pages) {
        if (page->IsInitialised() && !(page->*step)()) {
            ShowFailure(*page);
            return FALSE;
        }
    }
    return TRUE;
}

void CQueryEditorSheet::AcceptEdit()
{
    // Nothing is applied, not even a rename: the sheet stays open until it is cancelled.
    if (m_readOnly) {
        CQueryEditorFile::Show(READ_ONLY_TEXT);
        return;
    }
    // Every shown page is checked before any writes: a refusal on the last page must not find
    // the file renamed and its columns rewritten by the pages before it. Then each page
    // re-reads the file before writing its own section, so the sections the pages before it
    // wrote are kept; what can fail now is the file itself: a move that another user's use
    // refuses (the General page, first, so nothing else is written) or a write.
    if (RunPages(&CQueryEditorPage::Check) && RunPages(&CQueryEditorPage::Apply))
        QDialog::accept();
}

void CQueryEditorSheet::AcceptNew()
{
    SyncDraft();
    // A new query is written whole: every page is filled, shown or not.
    for (CQueryEditorPage* page : m_pages)
        page->EnsureInitialised();
    if (!RunPages(&CQueryEditorPage::Check))
        return;
    const CGeneralForm& general = m_general->GetForm();
    const std::string path = general.GetNewPath();
    // The Queries folder itself is made with its first query.
    const std::string folder = CQueryRename::DirectoryOf(path);
    if (!folder.empty() &&
        Platform::GetFileAttributes(folder.c_str()) == Platform::INVALID_FILE_ATTRIBUTES)
        Platform::CreateDirectory(folder.c_str());
    const int type = general.GetFileType();
    if (!m_new->StartFile(path, DWORD(type == CGeneralForm::TYPE_NONE ? 0 : type))) {
        m_general->SetFailedControl(CGeneralForm::ID_FOLDER_NAME);
        ShowFailure(*m_general);
        return;
    }
    if (!RunPages(&CQueryEditorPage::Apply)) {
        m_new->Abandon();
        return;
    }
    m_new->Finish();
    m_createdPath = path;
    QDialog::accept();
}

void CQueryEditorSheet::SyncDraft()
{
    if (!m_new || !m_general->IsInitialised())
        return;
    m_general->Apply();
    const CGeneralForm& general = m_general->GetForm();
    const std::string source = std::to_string(general.GetFileType()) + "\n" +
                               (general.GetTables().empty() ? "" : general.GetTables().front());
    if (source == m_columnsSource)
        return;
    m_columnsSource = source;
    if (!m_columns->IsInitialised())
        return;
    // The columns chosen so far are kept where the new table has them.
    m_columns->Apply();
    m_columns->Reload();
}

void CQueryEditorSheet::MatchFilterPage(int type)
{
    const CFilterLayout& layout = CFilterLayout::ForFileType(DWORD(type));
    if (layout.fileType == m_filterType)
        return;
    m_filterType = layout.fileType;
    // The criteria of the other kind go with its page: a new query has only what is shown.
    const int index = int(m_pages.size()) - 1;
    CQueryEditorPage* old = m_pages.back();
    m_tabs->removeTab(index);
    delete old;
    auto* page = new CQueryEditorPage3(m_new->GetFile(), layout);
    m_pages.back() = page;
    m_tabs->insertTab(index, page, page->GetTitle());
    KeepButtonsLast();
}

void CQueryEditorSheet::ShowFailure(CQueryEditorPage& page)
{
    m_tabs->setCurrentWidget(&page);
    page.FocusFailedControl();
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

std::unique_ptr<CQueryEditorSheet> CQueryEditorSheet::MakeNew(
    QWidget* parent, CPxQueueDoc& document, std::vector<CGeneralForm::CFolder> folders,
    size_t folder)
{
    auto draft = std::make_unique<CNewQueryFile>();
    if (!draft->CreateDraft())
        return nullptr;
    auto sheet = std::make_unique<CQueryEditorSheet>(parent, ModuleText(IDS_NEW_QUERY_CAPTION));
    sheet->m_new = std::move(draft);
    Platform::CFileHandle& file = sheet->m_new->GetFile();
    sheet->m_general = new CQueryEditorPage1(file, std::move(folders), folder);
    sheet->m_columns = new CQueryEditorPage2(file, document);
    sheet->m_columns->SetNeedsColumns(TRUE);
    sheet->AddPage(sheet->m_general);
    sheet->AddPage(sheet->m_columns);
    sheet->AddPage(new CQueryEditorPage3(file, CFilterLayout::Outgoing()));
    sheet->m_filterType = CFilterLayout::Outgoing().fileType;
    CQueryEditorSheet* raw = sheet.get();
    sheet->m_general->SetTypeSink([raw](int type) { raw->MatchFilterPage(type); });
    // Leaving the General page brings its tables and type to the pages after it.
    connect(sheet->m_tabs, &QTabWidget::currentChanged, raw, [raw](int index) {
        if (index > 0)
            raw->SyncDraft();
    });
    return sheet;
}

std::string CQueryEditorSheet::RunNew(QWidget* parent, CPxQueueDoc& document,
                                      std::vector<CGeneralForm::CFolder> folders, size_t folder)
{
    const std::unique_ptr<CQueryEditorSheet> sheet =
        MakeNew(parent, document, std::move(folders), folder);
    if (!sheet || sheet->exec() != QDialog::Accepted)
        return std::string();
    return sheet->GetCreatedPath();
}

BOOL CQueryEditorSheet::RunColumns(QWidget* parent, Platform::CFileHandle& queryFile,
                                   CPxQueueDoc& document)
{
    const std::unique_ptr<CQueryEditorSheet> sheet = MakeColumns(parent, queryFile, document);
    return sheet && sheet->exec() == QDialog::Accepted;
}
