// SIGTERM, SIGINT and SIGHUP (the session's logout, Ctrl+C in a terminal, the terminal gone) end
// the window's program as File, Exit does: the event loops end, and the window, closing, keeps
// its placement in the settings file. The handler only writes a byte into a pipe; the event loop
// reads it, so nothing happens in the middle of a table operation or a dialog's own code.
// On Windows the console's control events do the same (win32/TerminationSignals.cpp).
#pragma once

#include <QObject>

#include "platform/Types.h"

class QSocketNotifier;

class CTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit CTerminationSignals(QObject* parent);
    ~CTerminationSignals() override;

    // Installs the handlers, then unblocks the signals: a parent that started the program with
    // them blocked has them delivered now, to be handled once the event loop runs. FALSE when
    // the pipe cannot be made (the signals then keep their default action).
    BOOL Install();

#ifndef _WIN32
private:
    void OnSignal();

    QSocketNotifier* m_notifier = nullptr;
#endif
};
