/*
 * Deletes the files recorded so far and hands the caller's failure back.
 */
#include "browser/AttachFiles.h"

#include "platform/FileSystem.h"
#include "platform/LastError.h"

COutcome CAttachFiles::Abandon(COutcome failure)
{
    for (const std::string& path : m_paths)
        Platform::DeleteFile(path.c_str());
    m_paths.clear();
    return failure;
}

COutcome CAttachFiles::Abandon(const std::string& text)
{
    // The last error is read before the deletions, which could change it.
    return Abandon(COutcome::Failed(Platform::GetLastError(), text));
}
