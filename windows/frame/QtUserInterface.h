// The user-interface service on Qt: message boxes (the caption the caller gives, normally the
// application title), beep, the wait cursor and the main window's message pane. Installed by
// the application object once the QApplication exists and removed before it goes.
#pragma once

#include <functional>

#include <QString>

#include "platform/UserInterface.h"

class QMessageBox;
class QPrinter;
class QWidget;

class CQtUserInterface : public Platform::CUserInterface {
public:
    // status receives every status text (the main frame's message pane), once there is a frame.
    void SetStatusSink(std::function<void(const QString&)> status) { m_status = std::move(status); }
    // Message boxes are modal to this window (the main frame), or to the active window.
    void SetOwner(QWidget* owner) { m_owner = owner; }
    // The printer whose copies the print dialog sets (the one Print Setup chose).
    void SetPrinter(QPrinter* printer) { m_printer = printer; }

    // The box is at least as wide as GetTitleWidth of its caption.
    int MessageBox(const char* text, const char* caption, UINT type) override;
    // The detail behind the box's Show Details button.
    int MessageBoxWithDetail(const char* text, const char* detail, const char* caption, UINT type) override;
    // What a title bar needs to show the title whole: the title in a bold application font and
    // room for the window's icon and its three buttons.
    static int GetTitleWidth(const QString& title);
    void Beep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SetStatusText(const char* text) override;
    int AskPrintCopies() override;

private:
    static constexpr int kTitleBarRoom = 120;

    static void KeepTitleWhole(QMessageBox& box);

    std::function<void(const QString&)> m_status;
    QWidget* m_owner = nullptr;
    QPrinter* m_printer = nullptr;
    int m_waitDepth = 0;
};
