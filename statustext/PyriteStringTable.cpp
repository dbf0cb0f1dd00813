// The library's string table compiled in, as modules carry their texts on systems without
// string resources.
#include <iterator>

#include "statustext/PyriteModule.h"

namespace {

constexpr Platform::CStringTableEntry kStrings[] = {
#include "statustext/PyriteStrings.inc"
};

constexpr bool IdsAscend()
{
    for (size_t i = 1; i < std::size(kStrings); ++i) {
        if (kStrings[i].id <= kStrings[i - 1].id)
            return false;
    }
    return true;
}
static_assert(IdsAscend(), "the string table is searched by id: sorted, no repeats");

const Platform::CModule kPyriteModule = {"Pyrite", kStrings, std::size(kStrings), kStrings};

}  // namespace

const Platform::CModule& GetPyriteModule()
{
    return kPyriteModule;
}
