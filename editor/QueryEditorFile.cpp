/*
 * Loads a query definition from an open file and reports failures to the user in message boxes.
 */
#include "editor/QueryEditorFile.h"

#include <string>

#include "platform/LastError.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "storage/ErrorText.h"

std::unique_ptr<CQueryDefinition> CQueryEditorFile::Read(Platform::CFileHandle& file)
{
    auto definition = std::make_unique<CQueryDefinition>(&file);
    if (definition->IsValid())
        return definition;
    Show((file.GetNativePath() + " - is an invalid query file.").c_str());
    return nullptr;
}

void CQueryEditorFile::ShowWriteFailure(const Platform::CFileHandle& file)
{
    // Taken before any text is built, because later calls could replace the thread's last error.
    const DWORD error = Platform::GetLastError();
    const CErrorText reason(error);
    std::string text = "The query could not be saved - " + file.GetNativePath();
    // Without a reason text the message ends at the path, with no dangling colon.
    if (!reason.IsEmpty())
        text += std::string(": ") + reason.GetText();
    Show(text.c_str());
}

void CQueryEditorFile::Show(const char* text)
{
    Platform::GetUserInterface().MessageBox(text, kProgramTitle, Platform::MB_OK);
}
