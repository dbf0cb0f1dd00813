#include "editor/QueryEditorPage2.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/QueryEditorFile.h"

namespace {

// Recovers the address that FillLists stored as an integer in the item.
const CQueryColumn* ColumnOf(const QListWidgetItem* item)
{
    return reinterpret_cast<const CQueryColumn*>(item->data(Qt::UserRole).value<quintptr>());
}

}  // namespace

CQueryEditorPage2::CQueryEditorPage2(Platform::CFileHandle& file, CPxQueueDoc& document)
    : CQueryEditorPage(146, "Columns"), m_choice(file, document),
      m_available(new QListWidget(this)), m_shown(new QListWidget(this)),
      m_up(new QPushButton("&Up", this)), m_down(new QPushButton("&Down", this))
{
    Identify(m_available, CColumnChoice::ID_AVAILABLE, "Available Columns");
    Identify(m_shown, CColumnChoice::ID_SHOWN, "Show these Columns");
    m_available->setSelectionMode(QAbstractItemView::MultiSelection);
    m_shown->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* add = new QPushButton("&Add ->", this);
    auto* remove = new QPushButton("<- &Remove", this);
    Identify(add, CColumnChoice::ID_ADD, add->text());
    Identify(remove, CColumnChoice::ID_REMOVE, remove->text());
    Identify(m_up, CColumnChoice::ID_UP, m_up->text());
    Identify(m_down, CColumnChoice::ID_DOWN, m_down->text());

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {add, remove, m_up, m_down})
        buttons->addWidget(button);
    buttons->addStretch();
    // The keyboard goes as the page reads: the available list, the buttons beside it, the
    // shown list.
    setTabOrder(m_available, add);
    setTabOrder(add, remove);
    setTabOrder(m_down, m_shown);

    auto* availableLabel = new QLabel("Available Columns", this);
    auto* shownLabel = new QLabel("Show these Columns", this);
    availableLabel->setBuddy(m_available);
    shownLabel->setBuddy(m_shown);
    auto* layout = new QGridLayout(this);
    layout->addWidget(availableLabel, 0, 0);
    layout->addWidget(shownLabel, 0, 2);
    layout->addWidget(m_available, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(m_shown, 1, 2);
    layout->addWidget(new QLabel("The first column is the leftmost column shown in the window", this),
                      2, 0, 1, 3);

    connect(add, &QPushButton::clicked, this, [this] { AddColumns(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveColumn(); });
    connect(m_up, &QPushButton::clicked, this, [this] { Move(TRUE); });
    connect(m_down, &QPushButton::clicked, this, [this] { Move(FALSE); });
    connect(m_shown, &QListWidget::itemSelectionChanged, this, [this] { UpdateMoves(); });
}

void CQueryEditorPage2::Initialise()
{
    m_loaded = m_choice.Load();
    // An empty selection list and -1 mean that nothing is selected after the fill.
    FillLists({}, -1);
}

void CQueryEditorPage2::FillLists(const std::vector<const CQueryColumn*>& availableSelection,
                                  int shownSelection)
{
    // Clearing and selecting would otherwise signal while the lists are half filled and run
    // UpdateMoves against rows that do not match the choice. The call at the end does that work
    // once.
    const QSignalBlocker blockAvailable(m_available);
    const QSignalBlocker blockShown(m_shown);
    m_available->clear();
    m_shown->clear();
    for (const auto& column : m_choice.GetAvailable()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(column->GetCaption()), m_available);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(column.get())));
        // The old selection is matched by address, without reading through the pointer, so a
        // column that has left the available list is simply not selected again.
        if (std::find(availableSelection.begin(), availableSelection.end(), column.get()) !=
            availableSelection.end())
            item->setSelected(true);
    }
    for (const auto& column : m_choice.GetChosen()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(column->GetCaption()), m_shown);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(column.get())));
    }
    // A row outside the list, such as -1, leaves the shown columns without a selection.
    if (shownSelection >= 0 && shownSelection < m_shown->count())
        m_shown->setCurrentRow(shownSelection);
    UpdateMoves();
}

void CQueryEditorPage2::AddColumns()
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : m_available->selectedItems())
        rows.push_back(m_available->row(item));
    // selectedItems promises no particular order; sorting makes the rows run from top to bottom,
    // so the columns beyond the limit are the lowest ones selected.
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return;
    // Entries past the ones one Add moves stay selected.
    std::vector<const CQueryColumn*> kept;
    // Collected before Add, while the row numbers still match the items. With MAX_ADDED + 2 rows
    // selected, the last two are kept, and another click on Add can take them.
    for (size_t i = CColumnChoice::MAX_ADDED; i < rows.size(); ++i)
        kept.push_back(ColumnOf(m_available->item(rows[i])));
    m_choice.Add(rows);
    FillLists(kept, -1);
}

void CQueryEditorPage2::RemoveColumn()
{
    const QList<QListWidgetItem*> selected = m_shown->selectedItems();
    if (selected.isEmpty())
        return;
    // The shown list allows a single selection, so the first item is the whole of it.
    m_choice.Remove(m_shown->row(selected.front()));
    FillLists({}, -1);
}

void CQueryEditorPage2::Move(BOOL up)
{
    const QList<QListWidgetItem*> selected = m_shown->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_shown->row(selected.front());
    // The move happens while the argument is evaluated, before the lists are rebuilt. Its result
    // is the row to select, so repeated clicks can carry the same column further.
    FillLists({}, up ? m_choice.MoveUp(row) : m_choice.MoveDown(row));
}

void CQueryEditorPage2::UpdateMoves()
{
    const QList<QListWidgetItem*> selected = m_shown->selectedItems();
    // With no selection the row is -1, which both checks must accept.
    const int row = selected.isEmpty() ? -1 : m_shown->row(selected.front());
    m_up->setEnabled(m_choice.CanMoveUp(row));
    m_down->setEnabled(m_choice.CanMoveDown(row));
}

BOOL CQueryEditorPage2::Check()
{
    if (!m_loaded)
        return FALSE;
    if (!m_needsColumns || !m_choice.GetChosen().empty())
        return TRUE;
    CQueryEditorFile::Show(m_choice.HasTableFields() ? CColumnChoice::NO_COLUMN_TEXT
                                                     : CColumnChoice::NO_FIELDS_TEXT);
    SetFailedControl(CColumnChoice::ID_AVAILABLE);
    return FALSE;
}

BOOL CQueryEditorPage2::Apply()
{
    // A choice that failed to load is never applied.
    if (!m_loaded || !m_choice.Apply())
        return FALSE;
    // Rebuilt from the choice after a successful apply, which also drops any selection.
    FillLists({}, -1);
    return TRUE;
}
