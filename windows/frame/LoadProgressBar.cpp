#include "windows/frame/LoadProgressBar.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "windows/frame/DesktopIds.h"

namespace {

// The meter counts in thousandths: a total beyond what an int holds still fits.
constexpr int kMeterRange = 1000;

}  // namespace

CLoadProgressBar::CLoadProgressBar(QWidget* parent) : QWidget(parent)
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
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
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
    return !m_cancelled;
}

void CLoadProgressBar::OnLoadEnd(uint64_t, uint64_t)
{
    m_loading = FALSE;
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
    m_shown = FALSE;
    hide();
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
    if (!m_loading)
        return;
    m_cancelled = TRUE;
    emit CancelRequested();
}
