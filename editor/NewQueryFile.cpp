/*
 * Keeps one handle, m_file, that moves between a draft and the query's new file. CreateDraft comes
 * first, then StartFile for each attempt, ended by Finish or Abandon. A non-empty m_path marks a
 * new file still being written, which Abandon or the destructor deletes.
 */
#include "editor/NewQueryFile.h"

#include "editor/QueryEditorFile.h"
#include "editor/QueryName.h"
#include "editor/QueryRename.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "query/QueryDefinition.h"
#include "storage/ErrorText.h"
#include "storage/KeepError.h"
#include "storage/Path.h"

CNewQueryFile::~CNewQueryFile()
{
    // A new file left half written (the editor went before Finish) goes with the draft.
    if (!m_path.empty())
        Abandon();
    // Abandon reopens the draft, so this must run after it to close the handle before deleting.
    RemoveDraft();
}

std::string CNewQueryFile::CreateFailureText(const std::string& path)
{
    // The last error is read before anything else here, so callers must come straight from the
    // failed call.
    const DWORD error = Platform::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        const size_t slash = path.find_last_of('/');
        return CREATE_REFUSED +
               CQueryName::ExistsText(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    if (error == ERROR_FILENAME_EXCED_RANGE)
        return std::string(CREATE_REFUSED) + CQueryName::TOO_LONG_TEXT;
    const CErrorText reason(error);
    std::string text = "The query cannot be created - " + path;
    if (!reason.IsEmpty())
        text += std::string(": ") + reason.GetText();
    return text;
}

BOOL CNewQueryFile::CreateDraft()
{
    const std::string directory = Platform::GetTempDirectory();
    std::string name(directory.size() + 32, '\0');
    if (directory.empty() ||
        !CPath(directory.c_str()).CreateUniqueFile(name.data(), name.size(), "Pq", ".qry", m_file)) {
        CQueryEditorFile::Show(CreateFailureText(directory).c_str());
        return FALSE;
    }
    name.resize(name.find('\0'));
    if (!CQueryDefinition::WriteEmpty(m_file, 0)) {
        CloseKeepError(m_file);
        // The text is built before DeleteFile, which may set a last error of its own.
        CQueryEditorFile::Show(CreateFailureText(name).c_str());
        Platform::DeleteFile(name.c_str());
        return FALSE;
    }
    m_draftPath = name;
    return TRUE;
}

BOOL CNewQueryFile::StartFile(const std::string& path, DWORD fileType)
{
    m_file.Close();
    if (!CQueryRename::Create(m_file, path)) {
        CQueryEditorFile::Show(CreateFailureText(path).c_str());
        ReopenDraft();
        return FALSE;
    }
    // Set only once Create has succeeded, so that Abandon cannot delete a file that already stood
    // at this path.
    m_path = path;
    if (!CQueryDefinition::WriteEmpty(m_file, fileType)) {
        CQueryEditorFile::ShowWriteFailure(m_file);
        Abandon();
        return FALSE;
    }
    return TRUE;
}

void CNewQueryFile::Abandon()
{
    m_file.Close();
    Platform::DeleteFile(m_path.c_str());
    m_path.clear();
    ReopenDraft();
}

void CNewQueryFile::Finish()
{
    m_file.Close();
    // With m_path empty the destructor no longer sees an unfinished file, and the finished one
    // stays.
    m_path.clear();
    RemoveDraft();
}

void CNewQueryFile::ReopenDraft()
{
    if (m_draftPath.empty())
        return;
    m_file.Open(m_draftPath.c_str(), Platform::ACCESS_READ | Platform::ACCESS_WRITE, 0,
                Platform::Disposition::OpenExisting);
}

void CNewQueryFile::RemoveDraft()
{
    m_file.Close();
    if (!m_draftPath.empty())
        Platform::DeleteFile(m_draftPath.c_str());
    m_draftPath.clear();
}
