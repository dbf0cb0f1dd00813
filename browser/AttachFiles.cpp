#include "browser/AttachFiles.h"

#include "platform/FileSystem.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"

BOOL CAttachFiles::Abandon(const std::string& message)
{
    for (const std::string& path : m_paths)
        Platform::DeleteFile(path.c_str());
    m_paths.clear();
    if (!message.empty())
        Platform::GetUserInterface().MessageBox(message.c_str(), kProgramTitle, Platform::MB_OK);
    return FALSE;
}
