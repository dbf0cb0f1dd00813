// A read-only page of a fax property sheet: one row of caption and text per label of the page,
// each text control carrying its control id as object name and its caption as buddy.
// The texts are read from the record whenever the page is shown, as the page's data is
// exchanged with its controls.
#pragma once

#include <QLabel>
#include <QVector>
#include <QWidget>
#include <functional>
#include <vector>

#include "properties/PropertyItem.h"

class QGridLayout;

class CPropertyPage : public QWidget {
public:
    // The page's labels as the record reads now.
    using CReader = std::function<std::vector<CPropertyItem>()>;

    // dialogId names the page; its rows are made from a first reading.
    CPropertyPage(UINT dialogId, CReader reader, QWidget* parent = nullptr);

protected:
    // Called at every show after the rows are filled.
    virtual void OnFilled() {}
    void showEvent(QShowEvent* event) override;

    // The grid's row below the last label, for what a page adds under them.
    int GetNextRow() const { return m_rows.size(); }
    QGridLayout* GetGrid() const { return m_grid; }

private:
    void Fill();
    void SetTexts(const std::vector<CPropertyItem>& items);
    void MakeRows(const std::vector<CPropertyItem>& items);

    CReader m_reader;
    QGridLayout* m_grid;
    QVector<QLabel*> m_rows;  // the text controls, in page order
};
