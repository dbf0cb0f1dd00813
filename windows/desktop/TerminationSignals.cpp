/*
 * Carries a signal out of its handler into the event loop: the handler writes a byte to a pipe,
 * the socket notifier wakes, and OnSignal empties the pipe and quits. A set m_notifier marks the
 * object that owns pipe and handlers.
 */
#include "windows/desktop/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends: the handler writes into [1], the event loop reads [0]. One set per process.
int g_pipe[2] = {-1, -1};

void WriteSignalByte(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a signal the loop has not read yet.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent) {}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_notifier)
        return;
    // The default actions come back before the pipe closes; otherwise a late handler would write
    // to a closed or reused descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : kSignals)
        sigaction(number, &action, nullptr);
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

BOOL CTerminationSignals::Install()
{
    // Without O_NONBLOCK a full pipe would hang the handler, and OnSignal's loop would block once
    // the pipe was empty.
    if (m_notifier || g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return FALSE;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationSignals::OnSignal);
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kSignals) {
        sigaction(number, &action, nullptr);
        sigaddset(&set, number);
    }
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return TRUE;
}

void CTerminationSignals::OnSignal()
{
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
