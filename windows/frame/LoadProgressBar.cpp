#include "windows/frame/LoadProgressBar.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "windows/frame/DesktopIds.h"

namespace {

// The meter counts in thousandths: a total beyond what an int holds still fits.
constexpr int kMeterRange = 1000;

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

}  // namespace

CLoadProgressBar::CLoadProgressBar(QWidget& window, QWidget* parent) : QWidget(parent), m_window(window)
{
    setObjectName(QString::number(IDW_LOAD_PROGRESS));
    setAccessibleName(QStringLiteral("Load Progress"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QString::number(IDC_LOAD_PROGRESS_TEXT));
    // Read as the count it shows.
    m_text->setAccessibleDescription(QStringLiteral("Records read"));
    m_meter = new QProgressBar(this);
    m_meter->setObjectName(QString::number(IDC_LOAD_PROGRESS_METER));
    m_meter->setAccessibleName(QStringLiteral("Load Progress"));
    m_meter->setRange(0, kMeterRange);
    m_meter->setTextVisible(false);
    // The meter gives way first when the status bar is short of room; the count does not.
    m_meter->setMinimumWidth(40);
    m_meter->setMaximumWidth(120);
    m_meter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QString::number(IDC_LOAD_CANCEL));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setWhatsThis(QStringLiteral("Stops the query being read; the list keeps what it showed. Escape does the same."));
    // The list or tree keeps the focus, and with it the active view.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    connect(m_cancel, &QPushButton::clicked, this, &CLoadProgressBar::Cancel);
    layout->addWidget(m_text);
    layout->addWidget(m_meter);
    layout->addWidget(m_cancel);
    hide();
}

CLoadProgressBar::~CLoadProgressBar()
{
    if (m_loading)
        qApp->removeEventFilter(this);
}

QString CLoadProgressBar::GetProgressText(uint64_t read, uint64_t total)
{
    return QStringLiteral("%1 of %2 records read").arg(read).arg(total);
}

void CLoadProgressBar::OnLoadBegin(uint64_t)
{
    m_loading = TRUE;
    m_shown = FALSE;
    m_cancelled = FALSE;
    m_clock.start();
    m_lastLook = 0;
    // Installed last, so it sees every event before the window's own filters.
    qApp->installEventFilter(this);
}

BOOL CLoadProgressBar::OnLoadProgress(uint64_t read, uint64_t total)
{
    const qint64 now = m_clock.elapsed();
    if (!m_shown) {
        if (now < m_showDelay)
            return !m_cancelled;
        ShowProgress(read, total);
        m_shown = TRUE;
        // Busy, but the Cancel button can be clicked: not the wait cursor of the command.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        emit ProgressShown();
    } else if (now - m_lastLook < kLookInterval) {
        return !m_cancelled;
    } else {
        ShowProgress(read, total);
    }
    m_lastLook = now;
    QCoreApplication::processEvents();
    return !m_cancelled;
}

void CLoadProgressBar::OnLoadEnd(uint64_t, uint64_t)
{
    qApp->removeEventFilter(this);
    m_loading = FALSE;
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
    m_shown = FALSE;
    hide();
    if (m_closeAfterLoad) {
        m_closeAfterLoad = FALSE;
        QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
    }
}

void CLoadProgressBar::ShowProgress(uint64_t read, uint64_t total)
{
    m_text->setText(GetProgressText(read, total));
    // The message pane beside it stretches; the count keeps the room its text needs.
    m_text->setMinimumWidth(std::max(m_text->minimumWidth(), m_text->sizeHint().width()));
    m_meter->setValue(total ? static_cast<int>(read * kMeterRange / total) : 0);
    if (!isVisible())
        show();
}

void CLoadProgressBar::Cancel()
{
    m_cancelled = TRUE;
}

bool CLoadProgressBar::BelongsToWindow(QObject* object) const
{
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->window() == &m_window;
    // The window's commands get their keys as shortcut events of their actions.
    if (qobject_cast<QAction*>(object)) {
        for (QObject* parent = object->parent(); parent; parent = parent->parent()) {
            if (parent == &m_window)
                return true;
        }
    }
    return false;
}

bool CLoadProgressBar::IsCancelButton(QObject* object) const
{
    return object == m_cancel;
}

bool CLoadProgressBar::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_loading)
        return false;
    if (event->type() == QEvent::Close && watched == &m_window) {
        // The window goes once the load has ended; the load stops now.
        event->ignore();
        m_closeAfterLoad = TRUE;
        Cancel();
        return true;
    }
    if (!IsUserInput(event->type()) || !BelongsToWindow(watched))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    // The Cancel button takes its clicks; everything else in the window waits for nothing.
    if (IsCancelButton(watched) && event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
        event->type() != QEvent::ShortcutOverride && event->type() != QEvent::Shortcut)
        return false;
    return true;
}
