// The Columns page (dialog 146): the fields available and the columns shown, in order.
#pragma once

#include "editor/ColumnChoice.h"
#include "editor/QueryEditorPage.h"

class QListWidget;
class QPushButton;

class CQueryEditorPage2 : public CQueryEditorPage {
public:
    CQueryEditorPage2(Platform::CFileHandle& file, CPxQueueDoc& document);

    // Whether OK needs a shown column (a new query: a list without columns shows nothing).
    void SetNeedsColumns(BOOL needs) { m_needsColumns = needs; }
    // Only an empty choice where one is needed is refused; otherwise only a file that is no
    // query any more, or cannot be written, fails the apply.
    BOOL Check() override;
    BOOL Apply() override;

private:
    void Initialise() override;
    void AddColumns();
    void RemoveColumn();
    void Move(BOOL up);
    // Refills both lists from the form, selecting the given descriptors again.
    void FillLists(const std::vector<const CQueryColumn*>& availableSelection, int shownSelection);
    void UpdateMoves();

    CColumnChoice m_choice;
    BOOL m_loaded = FALSE;
    BOOL m_needsColumns = FALSE;
    QListWidget* m_available;
    QListWidget* m_shown;
    QPushButton* m_up;
    QPushButton* m_down;
};
