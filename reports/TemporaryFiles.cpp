/*
 * Deletes each recorded path on destruction; failed deletions are ignored.
 */
#include "reports/TemporaryFiles.h"

#include "platform/FileSystem.h"

CTemporaryFiles::~CTemporaryFiles()
{
    for (const std::string& path : m_paths)
        Platform::DeleteFile(path.c_str());
}
