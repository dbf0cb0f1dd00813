#include "properties/PropertyPage.h"

#include <QGridLayout>
#include <QShowEvent>

CPropertyPage::CPropertyPage(UINT dialogId, CReader reader, QWidget* parent)
    : QWidget(parent), m_reader(std::move(reader)), m_grid(new QGridLayout(this))
{
    setObjectName(QString::number(dialogId));
    m_grid->setColumnStretch(1, 1);
    const std::vector<CPropertyItem> items = m_reader();
    MakeRows(items);
    SetTexts(items);
}

void CPropertyPage::showEvent(QShowEvent* event)
{
    Fill();
    QWidget::showEvent(event);
}

// The constructor calls SetTexts and not this method: a virtual call made there would not reach a
// derived OnFilled.
void CPropertyPage::Fill()
{
    SetTexts(m_reader());
    OnFilled();
}

void CPropertyPage::SetTexts(const std::vector<CPropertyItem>& items)
{
    // Surplus items of a longer reading are ignored; after a shorter one the remaining rows keep
    // their old texts.
    for (size_t i = 0; i < items.size() && i < static_cast<size_t>(m_rows.size()); ++i)
        m_rows[i]->setText(QString::fromUtf8(items[i].text.c_str()));
}

// A text is read as what it shows, as every label is; its caption, whose buddy it is, is its
// labelled-by. A label without a caption is the second line of the one above.
void CPropertyPage::MakeRows(const std::vector<CPropertyItem>& items)
{
    for (const CPropertyItem& item : items) {
        const int row = m_rows.size();
        auto* text = new QLabel(this);
        text->setObjectName(QString::number(item.control));
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (!item.label.empty()) {
            auto* caption = new QLabel(QString::fromUtf8(item.label.c_str()), this);
            caption->setBuddy(text);
            caption->setVisible(!item.hidden);
            m_grid->addWidget(caption, row, 0);
        }
        text->setVisible(!item.hidden);
        m_grid->addWidget(text, row, 1);
        m_rows.push_back(text);
    }
    // Spare height goes below the labels, not between them.
    m_grid->setRowStretch(m_rows.size(), 1);
}
