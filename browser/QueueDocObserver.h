// What a window learns of the document's changes, so that its commands and panes follow them:
// the window's views and main frame register with CPxQueueDoc::AddObserver.
#pragma once

class CQueueDocObserver {
public:
    virtual ~CQueueDocObserver() = default;
    // The current query, its title, its result or how its last run ended changed: after every
    // run, refresh and reload of columns (also a cancelled one), when the query is let go, and
    // when its file is renamed.
    virtual void OnQueryChanged() = 0;
};
