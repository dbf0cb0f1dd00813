// The one QApplication of a widget test program, on the platform the environment names
// (ctest sets QT_QPA_PLATFORM=offscreen), and lookups of controls by their resource ids.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;

// The application object, made at the first call and kept for the whole program.
QApplication& TestApplication();

// Under QT_FATAL_WARNINGS, every warning and critical message stops the program once printed,
// except the offscreen platform's words for what it cannot do (raise a window, take size hints,
// grab the keyboard), which Qt's own check would stop every widget test on. TestApplication
// calls it; a child process that makes its own application object calls it first.
void TakeOverFatalWarnings();

// The child of parent whose object name is the id's number ("1027"), or null.
template <typename Widget>
Widget* FindControl(const QWidget* parent, int id)
{
    return parent->findChild<Widget*>(QString::number(id));
}

// The next context menu that opens is handed to inspect and closed, so that its exec returns.
void CloseNextMenu(std::function<void(QMenu&)> inspect);
