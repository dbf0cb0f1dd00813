// The status bar's CAP, NUM and SCRL panes: each shows its text while its lock is on and is
// blank while it is off, or when the platform cannot tell. The states are read again after
// every key the application is given and whenever a window of it is activated, as a lock may
// have been switched in another program meanwhile.
#pragma once

#include <QObject>

#include <memory>

#include "windows/desktop/KeyboardLocks.h"

class QLabel;

class CKeyLockPanes : public QObject {
public:
    // The panes hold their texts already; they belong to the status bar.
    CKeyLockPanes(std::unique_ptr<CKeyboardLocks> locks, QLabel* caps, QLabel* num,
                  QLabel* scroll, QObject* parent);

    // Another reader (tests); null: the states are unknown.
    void SetLocks(std::unique_ptr<CKeyboardLocks> locks);
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CPane {
        QLabel* label;
        QString text;
    };

    std::unique_ptr<CKeyboardLocks> m_locks;
    CPane m_caps;
    CPane m_num;
    CPane m_scroll;
    ulong m_lastKey = 0;  // the time stamp of the last key looked at
};
