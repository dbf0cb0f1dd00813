#include "storage/OwnModule.h"

namespace {

// One per module: every module that compiles this file records its own.
const Platform::CModule* s_ownModule = nullptr;

}  // namespace

void RecordOwnModule(const Platform::CModule* module)
{
    s_ownModule = module;
}

const Platform::CModule* GetOwnModule()
{
    return s_ownModule;
}
