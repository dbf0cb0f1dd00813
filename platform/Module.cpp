/*
 * Finds texts by numeric id in a module's sorted table, and values by key in a version record.
 * Both searches stop at the first match.
 */
#include "platform/Module.h"

#include <strings.h>

#include <algorithm>

#include "platform/LastError.h"

namespace Platform {

namespace {

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

const char* LoadModuleString(const CModule& module, UINT id)
{
    if (!module.strings)
        return LoadResourceString(module, id);
    const CStringTableEntry* end = module.strings + module.stringCount;
    // A missing id lands on the next larger id or on end, so both are ruled out before text is
    // read.
    const CStringTableEntry* found = std::lower_bound(
        module.strings, end, id, [](const CStringTableEntry& entry, UINT value) { return entry.id < value; });
    return found != end && found->id == id ? found->text : nullptr;
}

BOOL QueryVersionValue(const std::string& record, const char* subBlock, std::string& value)
{
    value.clear();
    if (!subBlock)
        return Fail(ERROR_INVALID_PARAMETER);
    size_t at = 0;
    while (at < record.size()) {
        // Zero bytes between entries are padding (records of several objects may follow each other).
        if (record[at] == 0) {
            ++at;
            continue;
        }
        const size_t keyEnd = record.find('\0', at);
        if (keyEnd == std::string::npos)
            break;
        // Starting right after the key's terminator lets an empty value count as found. An entry
        // cut off before its terminator ends the search.
        const size_t valueEnd = record.find('\0', keyEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        if (strcasecmp(record.c_str() + at, subBlock) == 0) {
            value = record.substr(keyEnd + 1, valueEnd - keyEnd - 1);
            return TRUE;
        }
        // For "A\0xy\0B\0z\0" the first value ends at 4, so the next key starts at 5.
        at = valueEnd + 1;
    }
    return Fail(ERROR_FILE_NOT_FOUND);
}

}  // namespace Platform
