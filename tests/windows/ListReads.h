// The list reads its rows' records again after every load (the stuck check) on a thread of its
// own. A test that changes the tables right after a load waits for that reading first: Windows
// neither deletes nor renames a file that another handle holds open.
#pragma once

#include <QTest>

#include "windows/list/PxQueueListView.h"
#include "windows/list/StuckRequests.h"

inline bool AwaitListReads(const CPxQueueListView& list)
{
    const CStuckRequests* stuck = list.GetStuckRequests();
    return !stuck || QTest::qWaitFor([stuck] { return !stuck->IsReading(); }, 10000);
}
