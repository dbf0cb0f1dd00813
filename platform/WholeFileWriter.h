// A file written as a whole (a report's PDF, an exported list, an extract, a settings file): the
// bytes go to a new temporary file in the target's folder, named ".NAME.XXXXXXXX.tmp", and the
// target is replaced by it only when Commit has written, flushed and closed it without error.
// Until then the target stays as it was, and a writer that fails or is dropped removes its
// temporary file, so that no half of a file is ever left under either name.
//
// The target is looked at without opening it: a directory is refused (ERROR_ACCESS_DENIED), a
// FIFO, device or socket too (ERROR_BAD_FILE_TYPE), so that nothing waits for a reader; a
// symbolic link is replaced by the new file, never written through. Every write is checked, and
// the first failure sticks: Commit refuses a file one of whose writes failed even when the
// caller did not look. The new file takes the permissions of the file it replaces (a new one
// the default of new files), unless it is to be readable by its owner alone. While it is
// written the temporary file is open for this writer alone (no sharing), and the replacement
// respects sharing: a target that another handle holds open without delete sharing is not
// replaced (ERROR_SHARING_VIOLATION). A new file (kNewFile) replaces nothing: it takes its name
// only where nothing has it, or another name.
#pragma once

#include <cstddef>
#include <string>

#include "platform/FileHandle.h"
#include "platform/Types.h"

namespace Platform {

class CWholeFileWriter {
public:
    enum Options : DWORD {
        kDefaultPermissions = 0,
        // Readable and writable by its owner alone, from the first byte (files of others' data).
        kOwnerOnly = 1,
        // A new file that never takes the place of anything (a report named after its title):
        // Begin does not look at the target, and Commit fails with ERROR_ALREADY_EXISTS when
        // anything has its name (a file, a folder, a link), which stays as it is, and keeps the
        // finished file for CommitAs another name.
        kNewFile = 2,
    };

    CWholeFileWriter() = default;
    ~CWholeFileWriter();
    CWholeFileWriter(const CWholeFileWriter&) = delete;
    CWholeFileWriter& operator=(const CWholeFileWriter&) = delete;

    // Checks the target and makes the temporary file beside it (a writer that was begun before
    // is discarded first). FALSE with the last error set: nothing is made then.
    BOOL Begin(const char* path, DWORD options = kDefaultPermissions);
    BOOL IsOpen() const { return m_file.IsOpen(); }

    // Appends the bytes at the file pointer. FALSE when they could not all be written.
    BOOL Write(const void* data, size_t count);
    // The temporary file, for positioned writes (a header written again at the end); a failed
    // write through it must be told with Fail.
    CFileHandle& GetFile() { return m_file; }
    // Marks the file as failed with the error: Commit will refuse it.
    void Fail(DWORD error);

    // Flushes and closes the temporary file, each checked, and puts it in the target's place.
    // FALSE with the first error of the writer's life: the target is then untouched and the
    // temporary file gone.
    BOOL Commit();
    // A kNewFile writer's Commit under another name in the target's folder (the next one to try
    // after ERROR_ALREADY_EXISTS). ERROR_INVALID_FUNCTION for any other writer.
    BOOL CommitAs(const char* path);
    // Removes the temporary file and leaves the target as it was; keeps the last error.
    void Discard();

    // The native paths of the target and of the temporary file (empty when not begun).
    const std::string& GetTargetPath() const { return m_target; }
    const std::string& GetTemporaryPath() const { return m_temporary; }

    // The name that the temporary file of a target named name gets, with the given number (for
    // the removal of what a killed writer left behind).
    static std::string TemporaryName(const std::string& name, DWORD number);

private:
    BOOL CreateTemporary(const std::string& directory, const std::string& name);
    // Flushes and closes the temporary file, once; FALSE with the writer's first error, the
    // writer then discarded.
    BOOL Finish();
    // Discards the writer with error as its failure (unless it failed before); FALSE.
    BOOL Abandon(DWORD error);

    CFileHandle m_file;
    std::string m_target;
    std::string m_temporary;
    DWORD m_options = kDefaultPermissions;
    // The first failure of the writer's life.
    DWORD m_error = ERROR_SUCCESS;
};

}  // namespace Platform
