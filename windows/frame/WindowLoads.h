// The window's side of the document's loads: the worker's calls are run from the event loop
// (a queued call for each wake, so the interface thread never waits for the worker), and a
// load's start and end are told as signals, which the main frame follows to hold off the input
// that would change the document while a load runs.
#pragma once

#include <QObject>

#include "browser/LoadHost.h"

class CPxQueueDoc;

class CWindowLoads : public QObject, public CLoadHost {
    Q_OBJECT

public:
    // Becomes the document's load host; stops being it (ending the load that runs) when it goes.
    CWindowLoads(CPxQueueDoc& document, QObject* parent);
    ~CWindowLoads() override;

    // The worker's: a call waits; it runs from the event loop.
    void Wake() override;
    void OnLoadStarted() override { emit LoadStarted(); }
    void OnLoadEnded() override { emit LoadEnded(); }

signals:
    void LoadStarted();
    void LoadEnded();

private:
    CPxQueueDoc& m_document;
};
