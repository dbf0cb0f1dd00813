// The load-time entry that records the library's module, so that message source 1 (CErrorText
// of 0x10000 + a text number) reads the library's own texts.
#include "statustext/PyriteModule.h"
#include "storage/OwnModule.h"

namespace {

// Runs when the library is loaded into a process; it does nothing else on load or unload.
__attribute__((constructor)) void RecordPyriteModule()
{
    RecordOwnModule(&GetPyriteModule());
}

}  // namespace
