// Pyrite.dll's texts are its STRINGTABLE resource, made by the build from PyriteStrings.inc: the
// module names no compiled-in table, so its texts are loaded from the DLL's own resources.
#include "statustext/PyriteModule.h"

namespace {

const char kAnchor = 0;
const Platform::CModule kPyriteModule = {"Pyrite", nullptr, 0, &kAnchor};

}  // namespace

const Platform::CModule& GetPyriteModule()
{
    return kPyriteModule;
}
