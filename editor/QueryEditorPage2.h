// The Columns page (dialog 146): the fields available and the columns shown, in order.
#pragma once

#include "editor/ColumnChoice.h"
#include "editor/QueryEditorPage.h"

class QListWidget;
class QPushButton;

class CQueryEditorPage2 : public CQueryEditorPage {
public:
    CQueryEditorPage2(Platform::CFileHandle& file, CPxQueueDoc& document);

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
    QListWidget* m_available;
    QListWidget* m_shown;
    QPushButton* m_up;
    QPushButton* m_down;
};
