/*
 * Lays out a text field with a close button and reports to its listeners through two signals,
 * without touching the list itself. Typing emits TextChanged; the button and Escape both go
 * through Close, which emits Closed.
 */
#include "windows/list/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "windows/frame/DesktopIds.h"

CFindBar::CFindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(IDW_FIND_BAR));
    setAccessibleName(QStringLiteral("Find Bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("Fi&nd:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QString::number(IDC_FIND_TEXT));
    m_text->setAccessibleName(QStringLiteral("Find:"));
    m_text->setClearButtonEnabled(true);
    m_text->setPlaceholderText(QStringLiteral("Text in any column"));
    m_text->setWhatsThis(QStringLiteral("Shows only the records with this text in one of their columns; Escape shows all again."));
    // Keys go to the focused field before the bar, so Escape has to be caught there.
    m_text->installEventFilter(this);
    // The buddy makes the label's mnemonic, Alt+N, move the focus to the field.
    label->setBuddy(m_text);
    m_close = new QToolButton(this);
    m_close->setObjectName(QString::number(IDC_FIND_CLOSE));
    m_close->setAccessibleName(QStringLiteral("Close Find Bar"));
    m_close->setToolTip(QStringLiteral("Close the find bar and show all records"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_close);
    connect(m_text, &QLineEdit::textChanged, this, &CFindBar::TextChanged);
    connect(m_close, &QToolButton::clicked, this, &CFindBar::Close);
    // Hidden explicitly, so showing the parent does not show the bar too; Open does that.
    hide();
}

void CFindBar::Open()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    // Typing then replaces the text of an earlier search when the bar was already open.
    m_text->selectAll();
}

void CFindBar::Close()
{
    // Clearing emits TextChanged with an empty text if the field held any, so listeners get that
    // first and Closed after it. With an empty field only Closed comes.
    m_text->clear();
    hide();
    emit Closed();
}

QString CFindBar::GetText() const
{
    return m_text->text();
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Close();
        // Consumed, so that the field does not handle the Escape as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
