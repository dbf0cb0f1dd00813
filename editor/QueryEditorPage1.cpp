/*
 * Shows the general settings of a query and passes edits on to m_form, which holds the values and
 * does the checking and writing. User actions update the form at once, while Initialise and
 * FillTables copy the form's state into the controls. A page for a new query also has a folder
 * box, m_saveIn, and Build and Initialise test that pointer to tell the two kinds apart.
 */
#include "editor/QueryEditorPage1.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "resources/OrvaneModule.h"
#include "storage/Utf8Text.h"

namespace {

QString ModuleText(UINT id)
{
    const char* text = LoadModuleString(GetOrvaneModule(), id);
    return QString::fromUtf8(text ? text : "");
}

// Returns an empty string when the user cancels, which AddFile takes as nothing to add.
QString ChooseTableFile(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"DBase Files (*.dbf)", "All Files (*)"});
    dialog.setDefaultSuffix("dbf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

}  // namespace

CQueryEditorPage1::CQueryEditorPage1(Platform::CFileHandle& file,
                                     std::function<void(const std::string&)> onRenamed)
    : CQueryEditorPage(132, "General"), m_form(file, std::move(onRenamed)),
      m_name(new QLineEdit(this)), m_type(new QComboBox(this)), m_tables(new QListWidget(this)),
      m_chooseFile(ChooseTableFile)
{
    Build();
}

CQueryEditorPage1::CQueryEditorPage1(Platform::CFileHandle& draft,
                                     std::vector<CGeneralForm::CFolder> folders, size_t folder)
    : CQueryEditorPage(132, "General"), m_form(draft, std::move(folders), folder),
      m_name(new QLineEdit(this)), m_type(new QComboBox(this)), m_tables(new QListWidget(this)),
      m_saveIn(new QComboBox(this)), m_chooseFile(ChooseTableFile)
{
    Build();
}

void CQueryEditorPage1::Build()
{
    Identify(m_name, CGeneralForm::ID_FOLDER_NAME, "Folder Name:");
    Identify(m_type, CGeneralForm::ID_FILE_TYPE, "File Type:");
    Identify(m_tables, CGeneralForm::ID_SELECTED_FILES, "Selected Files:");
    m_tables->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* add = new QPushButton("&Add", this);
    auto* remove = new QPushButton("&Remove", this);
    Identify(add, CGeneralForm::ID_ADD, add->text());
    Identify(remove, CGeneralForm::ID_REMOVE, remove->text());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto* form = new QFormLayout(this);
    form->addRow("Folder Name:", m_name);
    if (m_saveIn) {
        Identify(m_saveIn, CGeneralForm::ID_SAVE_IN, "Save In:");
        form->addRow("Save In:", m_saveIn);
        // The keyboard goes down the page as it reads.
        setTabOrder(m_name, m_saveIn);
        setTabOrder(m_saveIn, m_type);
        connect(m_saveIn, &QComboBox::activated, this,
                [this](int index) { m_form.SetFolder(size_t(index)); });
    }
    form->addRow("File Type:", m_type);
    form->addRow("Selected Files:", m_tables);
    form->addRow(buttons);

    // textEdited, like activated on the boxes, is sent for user actions only, so filling the
    // controls from code does not write back to the form.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.SetFolderName(FromQt(text)); });
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        // The type comes from the item's data, so the order of the entries does not matter.
        m_form.SetFileType(m_type->itemData(index).toInt());
        // Called after the form has changed, so the sink receives the form's own value.
        if (m_typeSink)
            m_typeSink(m_form.GetFileType());
    });
    connect(add, &QPushButton::clicked, this, [this] { AddFile(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveFile(); });
}

void CQueryEditorPage1::Initialise()
{
    // The result is kept because Check and Apply refuse while it is false.
    m_loaded = m_form.Load();
    const QSignalBlocker blockName(m_name);
    const QSignalBlocker blockType(m_type);
    m_name->setText(ToQt(m_form.GetFolderName()));
    if (m_saveIn) {
        const QSignalBlocker blockFolder(m_saveIn);
        for (const CGeneralForm::CFolder& folder : m_form.GetFolders())
            m_saveIn->addItem(ToQt(folder.label));
        m_saveIn->setCurrentIndex(int(m_form.GetFolder()));
        // With the name selected, the user's typing replaces it.
        m_name->selectAll();
    }
    m_type->addItem(ModuleText(191), CGeneralForm::TYPE_OUTGOING);
    m_type->addItem(ModuleText(192), CGeneralForm::TYPE_INCOMING);
    m_type->setCurrentIndex(m_type->findData(m_form.GetFileType()));
    FillTables();
}

// Rebuilds the whole list in the form's order, so that a row number is also the form's table
// index, as RemoveFile needs. Paths are converted from ANSI for display.
void CQueryEditorPage1::FillTables()
{
    m_tables->clear();
    for (const std::string& path : m_form.GetTables()) {
        std::string text;
        CUtf8Text::AppendAnsi(text, path.c_str());
        m_tables->addItem(ToQt(text));
    }
}

void CQueryEditorPage1::AddFile()
{
    const QString path = m_chooseFile(this);
    if (path.isEmpty() || !m_form.AddTable(FromQt(path)))
        return;
    FillTables();
}

void CQueryEditorPage1::RemoveFile()
{
    const int row = m_tables->currentRow();
    // A list can have a current row that is not selected; such a row is not removed.
    if (row < 0 || !m_tables->currentItem()->isSelected())
        return;
    m_form.RemoveTable(row);
    FillTables();
}

BOOL CQueryEditorPage1::Check()
{
    int focus = 0;
    // When loading failed the form is not asked, and focus stays 0, so no control is named.
    const BOOL passed = m_loaded && m_form.Check(focus);
    SetFailedControl(focus);
    return passed;
}

BOOL CQueryEditorPage1::Apply()
{
    if (!m_loaded)
        return FALSE;
    int focus = 0;
    const BOOL applied = m_form.Apply(focus);
    // Refreshed whether or not the write succeeded, since Apply may change whether the name can
    // still be edited.
    m_name->setEnabled(m_form.IsFolderNameEnabled());
    SetFailedControl(focus);
    return applied;
}
