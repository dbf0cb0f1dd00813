/*
 * Opens a query file and runs it through a document whose list view is the member sink.
 */
#include "bench/LoadedQuery.h"

#include "query/QueryDefinition.h"

BOOL CLoadedQuery::Load(const std::string& queryPath, const std::vector<CQueryColumn>& runColumns)
{
    m_file = std::make_unique<Platform::CFileHandle>();
    if (!m_file->Open(queryPath.c_str(), Platform::ACCESS_READ, Platform::SHARE_READ_WRITE,
                      Platform::Disposition::OpenExisting))
        return FALSE;
    m_document.SetListView(&m_sink);
    auto definition = std::make_unique<CQueryDefinition>(m_file.get());
    if (!runColumns.empty())
        definition->AddRunColumns(runColumns);
    // release() gives up ownership before the call, so this method does not free the definition.
    return m_document.RunQuery(definition.release(), FALSE, TRUE, TRUE, TRUE);
}
