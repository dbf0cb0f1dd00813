#include "reports/TemporaryFiles.h"

#include "platform/FileSystem.h"
#include "platform/LastError.h"

CTemporaryFiles::~CTemporaryFiles()
{
    // A file is deleted only once its own handle is closed, which would stop the deletion.
    m_holds.clear();
    for (const std::string& path : m_paths)
        Platform::DeleteFile(path.c_str());
}

void CTemporaryFiles::Add(const std::string& path)
{
    m_paths.push_back(path);
    // The report engine reads the file with read and write sharing beside this handle.
    const DWORD saved = Platform::GetLastError();
    auto hold = std::make_unique<Platform::CFileHandle>();
    if (hold->Open(path.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                   Platform::Disposition::OpenExisting))
        m_holds.push_back(std::move(hold));
    Platform::SetLastError(saved);
}
