/*
 * Turns a Win32 error code into a fixed English text by a binary search in a table compiled into
 * the program. The table is constant and its texts are literals, so a lookup needs no set-up,
 * allocates nothing and can run on several threads at once. A code that has no row gives null,
 * which leaves the wording for it to the caller.
 */
#include "platform/SystemMessages.h"

#include <algorithm>
#include <iterator>

namespace Platform {

namespace {

// One row of the table. The text is a literal, so a pointer handed out from a row stays valid and
// is not the caller's to free.
struct CSystemMessage {
    DWORD code;
    const char* text;
};

// Sorted by code.
const CSystemMessage kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_NOT_LOCKED, "The segment is already unlocked."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_BAD_FILE_TYPE, "The name is that of a device, pipe or socket, not of a data file."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_CAN_NOT_COMPLETE, "Cannot complete this function."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_NO_ASSOCIATION, "No application is associated with the specified file for this operation."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

}  // namespace

// Finds the first row whose code is not below the one asked for, then checks that it is an exact
// match. Code 7 has no row: the search stops at the row for 8, the codes differ and the result is
// null.
const char* GetSystemMessageText(DWORD code)
{
    // The search relies on ascending codes, and nothing checks that at compile time. A new row
    // must go in by its number, or it and its neighbours may no longer be found.
    const auto found = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                                        [](const CSystemMessage& message, DWORD value) { return message.code < value; });
    // The test for the end comes first because a code above the last row's 1921 yields the end
    // iterator, which must not be dereferenced.
    return found != std::end(kMessages) && found->code == code ? found->text : nullptr;
}

}  // namespace Platform
