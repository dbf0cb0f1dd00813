// What the document needs of the folder and query tree: the tree view implements it and
// registers with CPxQueueDoc::SetTreeView.
#pragma once

class CQueueTreeSink {
public:
    virtual ~CQueueTreeSink() = default;
    // Makes text the label of the selected item.
    virtual void SetSelectedLabel(const char* text) = 0;
};
