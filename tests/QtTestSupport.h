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

// The child of parent whose object name is the id's number ("1027"), or null.
template <typename Widget>
Widget* FindControl(const QWidget* parent, int id)
{
    return parent->findChild<Widget*>(QString::number(id));
}

// The next context menu that opens is handed to inspect and closed, so that its exec returns.
void CloseNextMenu(std::function<void(QMenu&)> inspect);
