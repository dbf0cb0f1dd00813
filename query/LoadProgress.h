// What a record set tells about a load while it runs, and how it is asked to stop: the records
// read so far (deleted ones included) of the total of the tables' header counts. Called every
// few thousand records, so an implementation that looks at a clock before doing anything
// costly keeps the load's pace. A report's extract, which reads the tables again, is told the
// same way as a load.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class CLoadProgress {
public:
    virtual ~CLoadProgress() = default;
    // A load begins; total is the sum of its tables' record counts as they stand now.
    virtual void OnLoadBegin(uint64_t total) = 0;
    // read of total records are read; FALSE stops the load, which then yields nothing and
    // leaves the previous result as it was (a stopped extract leaves an empty file and makes
    // no report). total grows when a table has grown meanwhile.
    virtual BOOL OnLoadProgress(uint64_t read, uint64_t total) = 0;
    // The load ended (done, cut short, failed or stopped) with read of total records read.
    virtual void OnLoadEnd(uint64_t read, uint64_t total) = 0;
};
