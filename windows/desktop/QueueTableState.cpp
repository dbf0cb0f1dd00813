/*
 * Takes a fingerprint of a queue table, from its header and from the file system, cheap enough to
 * compare every few seconds.
 */
#include "windows/desktop/QueueTableState.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "storage/DbfTable.h"

BOOL CQueueTableState::Read(CQueueTable& table, CQueueTableState& state)
{
    std::string native;
    if (!table.Open() || !Platform::ToNativePath(table.GetFileName(), native))
        return FALSE;
    state.records = table.GetRecordCount();
    std::error_code error;
    state.size = std::filesystem::file_size(native, error);
    std::filesystem::file_time_type modified;
    if (!error)
        modified = std::filesystem::last_write_time(native, error);
    // One test serves both calls, since the time is not asked for once the size has failed. By now
    // records and size are already written, so state counts only after TRUE.
    if (error) {
        Platform::SetLastError(Platform::ErrorFromErrno(error.default_error_condition().value()));
        return FALSE;
    }
    state.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return TRUE;
}
