// The status bar's part for a long load. The document's loads run on its worker and tell this
// bar their progress every few thousand records, on the interface thread; a report's extract,
// its second reading of the tables, is shown and stopped the same way. Once a load has run for
// about half a second the bar shows the records read of the tables' counts and a Cancel button.
// A click on Cancel asks the load to stop (CancelRequested; the main frame hands it to the
// document, as it does Escape), and the bar also answers the load's next progress with a stop.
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
    static constexpr int kLookInterval = 40;       // milliseconds between updates while it shows

    explicit CLoadProgressBar(QWidget* parent);
    ~CLoadProgressBar() override;

    void SetShowDelay(int milliseconds) { m_showDelay = milliseconds; }
    BOOL IsLoading() const { return m_loading; }
    // "n of m records read", as the bar shows it.
    static QString GetProgressText(uint64_t read, uint64_t total);

    void OnLoadBegin(uint64_t total) override;
    BOOL OnLoadProgress(uint64_t read, uint64_t total) override;
    void OnLoadEnd(uint64_t read, uint64_t total) override;
    // Asks the load that runs to stop.
    void Cancel();

signals:
    // The bar has just come up for the load that runs.
    void ProgressShown();
    // Cancel was clicked (or Cancel called) during a load.
    void CancelRequested();

private:
    void ShowProgress(uint64_t read, uint64_t total);

    QLabel* m_text = nullptr;
    QProgressBar* m_meter = nullptr;
    QPushButton* m_cancel = nullptr;
    QElapsedTimer m_clock;
    int m_showDelay = kDefaultShowDelay;
    qint64 m_lastLook = 0;
    BOOL m_loading = FALSE;
    BOOL m_shown = FALSE;
    BOOL m_cancelled = FALSE;
};
