/*
 * Mirrors the keyboard's lock states in three labels. An event filter on the application object
 * calls Refresh on key events and window activation, and Refresh reads the states anew and sets or
 * blanks each label.
 */
#include "windows/desktop/KeyLockPanes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {

void Show(QLabel* label, const QString& text, BOOL on)
{
    if (label)
        label->setText(on ? text : QString());
}

}  // namespace

// The texts are copied before the first Refresh, which may blank the labels. A null label gets an
// empty text and is skipped by Show.
CKeyLockPanes::CKeyLockPanes(std::unique_ptr<CKeyboardLocks> locks, QLabel* caps, QLabel* num,
                             QLabel* scroll, QObject* parent)
    : QObject(parent),
      m_locks(std::move(locks)),
      m_caps{caps, caps ? caps->text() : QString()},
      m_num{num, num ? num->text() : QString()},
      m_scroll{scroll, scroll ? scroll->text() : QString()}
{
    qApp->installEventFilter(this);
    Refresh();
}

void CKeyLockPanes::SetLocks(std::unique_ptr<CKeyboardLocks> locks)
{
    m_locks = std::move(locks);
    Refresh();
}

void CKeyLockPanes::Refresh()
{
    CKeyboardLocks::CStates states;
    if (!m_locks || !m_locks->Read(states))
        states = CKeyboardLocks::CStates();
    Show(m_caps.label, m_caps.text, states.caps);
    Show(m_num.label, m_num.text, states.num);
    Show(m_scroll.label, m_scroll.text, states.scroll);
}

bool CKeyLockPanes::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // A key passes the window and then each widget it is offered to, all with its one
        // time stamp: it is looked at once.
        const ulong stamp = static_cast<QKeyEvent*>(event)->timestamp();
        // Stamps 500, 500, 620 cause two reads. A stamp of 0 cannot tell keys apart, so it always
        // causes one.
        if (stamp == 0 || stamp != m_lastKey) {
            m_lastKey = stamp;
            Refresh();
        }
    } else if (type == QEvent::WindowActivate && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow()) {
        Refresh();
    }
    return QObject::eventFilter(watched, event);
}
