// What the window hears of the document's loads. The worker wakes it for each call that a load
// hands back to the interface thread, and it then runs them from its event loop through
// CPxQueueDoc::RunLoadCalls. It is told when a load starts and once one has ended, so that it
// can hold off, while the load runs, the input that would change the document, and offer the
// load's cancel instead.
#pragma once

#include "browser/LoadWorker.h"

class CLoadHost : public CLoadWorker::CWaker {
public:
    // The interface thread's: a load (a query's run, a refresh, a report's extract) starts.
    virtual void OnLoadStarted() = 0;
    // The interface thread's: the load has ended and its end has been handled (the list shows
    // what it left, the caller's own end has run). Loads that follow one another at once (an
    // end that starts the next) are told as one.
    virtual void OnLoadEnded() = 0;
};
