/*
 * Carries out the program's user-interface requests with Qt widgets, translating Windows-style
 * flags into Qt icons and buttons and the pressed button back into a Windows-style answer. Texts
 * pass through one conversion to QString before they are shown. Dialogs open over the owner set
 * from outside, or over the active window while there is none. The status sink and the printer are
 * optional in the same way, so calls work before they are set and after they are cleared.
 */
#include "windows/frame/QtUserInterface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "storage/Utf8Text.h"

namespace {

using Platform::IDCANCEL;
using Platform::IDNO;
using Platform::IDOK;
using Platform::IDYES;

// The second hex digit of type picks the icon and the lowest one the buttons, so the two are
// masked apart: MB_OK | MB_ICONEXCLAMATION gives a warning with a single Ok button.
QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case Platform::MB_ICONSTOP:
        return QMessageBox::Critical;
    case Platform::MB_ICONQUESTION:
        return QMessageBox::Question;
    case Platform::MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case Platform::MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case Platform::MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Platform::MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Platform::MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// Messages join program texts with names from tables (cp1252) and from the file system (UTF-8).
QString NativeText(const char* text)
{
    // A null text is shown as an empty one.
    std::string utf8;
    CUtf8Text::AppendNative(utf8, text ? text : "");
    return QString::fromStdString(utf8);
}

}  // namespace

int CQtUserInterface::MessageBox(const char* text, const char* caption, UINT type)
{
    return MessageBoxWithDetail(text, nullptr, caption, type);
}

int CQtUserInterface::MessageBoxWithDetail(const char* text, const char* detail, const char* caption, UINT type)
{
    QWidget* owner = m_owner ? m_owner : QApplication::activeWindow();
    QMessageBox box(IconOf(type), NativeText(caption), NativeText(text), ButtonsOf(type), owner);
    // An empty detail is left out as a null one is, so that no details button appears with nothing
    // behind it.
    if (detail && *detail)
        box.setDetailedText(NativeText(detail));
    KeepTitleWhole(box);
    return AnswerOf(box.exec());
}

int CQtUserInterface::GetTitleWidth(const QString& title)
{
    // Window managers draw titles in a bold font about the size of the application's.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarRoom;
}

void CQtUserInterface::KeepTitleWhole(QMessageBox& box)
{
    // A short message makes a narrow box, whose title the window manager cuts in the middle
    // ("Parvex ... anager"). The box's grid takes a row as wide as the title needs.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // The grid is how QMessageBox happens to lay itself out; with another layout the box just
    // keeps its normal width.
    if (!grid)
        return;
    // The row number equals the current row count, so the spacer lands in a new last row, across
    // all columns. Its height of 0 leaves the box as tall as its content asks, and the layout
    // takes ownership of it.
    grid->addItem(new QSpacerItem(GetTitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void CQtUserInterface::Beep()
{
    QApplication::beep();
}

// Wait cursors nest: only the outermost Begin sets the override cursor and only its matching End
// restores it. After two Begins, the first End takes the depth from 2 to 1 and the cursor stays.
void CQtUserInterface::BeginWaitCursor()
{
    if (m_waitDepth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtUserInterface::EndWaitCursor()
{
    // An End without a Begin is ignored; a depth of -1 would make the next Begin miss the test for
    // 0 and show no wait cursor.
    if (m_waitDepth > 0 && --m_waitDepth == 0)
        QGuiApplication::restoreOverrideCursor();
}

void CQtUserInterface::SetStatusText(const char* text)
{
    if (m_status)
        m_status(NativeText(text));
}

int CQtUserInterface::AskPrintCopies()
{
    // Stands in when no printer has been set; the copies chosen then go with it, while a set
    // printer keeps them after the call.
    QPrinter own;
    QPrinter& printer = m_printer ? *m_printer : own;
    QPrintDialog dialog(&printer, m_owner ? m_owner : QApplication::activeWindow());
    // Only the number of copies is taken from the dialog.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // 0 tells the caller that the dialog was cancelled.
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return printer.copyCount();
}
