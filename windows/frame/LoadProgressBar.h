// The status bar's part for a long load. The record set loads on the interface thread and tells
// this bar its progress every few thousand records; a report's extract, its second reading of
// the tables, is shown and stopped the same way. Once a load has run for about half a second
// the bar shows the records read of the tables' counts and a Cancel button, and from then on
// lets the event loop paint the window every few dozen milliseconds.
//
// While a load runs the window takes nothing from the user but Escape and a click on Cancel,
// which stop the load (the list keeps what it showed), and a close, which stops the load and
// closes the window once the load has ended; every other key, click and command key meant for
// the window is dropped, so no command can start while the document is busy. Input to other
// windows (a message box the load shows) goes on. One thread thus keeps the document, the
// record set and the list's result to itself, and nothing needs a lock.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>

#include "platform/Types.h"
#include "query/LoadProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CLoadProgressBar : public QWidget, public CLoadProgress {
    Q_OBJECT

public:
    static constexpr int kDefaultShowDelay = 500;  // milliseconds of load before the bar shows
    static constexpr int kLookInterval = 40;       // milliseconds between paints while it shows

    // window: the window whose input a load holds off (not owned).
    CLoadProgressBar(QWidget& window, QWidget* parent);
    ~CLoadProgressBar() override;

    void SetShowDelay(int milliseconds) { m_showDelay = milliseconds; }
    BOOL IsLoading() const { return m_loading; }
    // "n of m records read", as the bar shows it.
    static QString GetProgressText(uint64_t read, uint64_t total);

    void OnLoadBegin(uint64_t total) override;
    BOOL OnLoadProgress(uint64_t read, uint64_t total) override;
    void OnLoadEnd(uint64_t read, uint64_t total) override;

signals:
    // The bar has just come up for the load that runs.
    void ProgressShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProgress(uint64_t read, uint64_t total);
    void Cancel();
    // Whether the object is the window or lies in it (its actions included).
    bool BelongsToWindow(QObject* object) const;
    bool IsCancelButton(QObject* object) const;

    QWidget& m_window;
    QLabel* m_text = nullptr;
    QProgressBar* m_meter = nullptr;
    QPushButton* m_cancel = nullptr;
    QElapsedTimer m_clock;
    int m_showDelay = kDefaultShowDelay;
    qint64 m_lastLook = 0;
    BOOL m_loading = FALSE;
    BOOL m_shown = FALSE;
    BOOL m_cancelled = FALSE;
    BOOL m_closeAfterLoad = FALSE;
};
