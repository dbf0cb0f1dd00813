/*
 * Builds the messages for loads that failed or were cut short. Failure and Cut take the table
 * index and error code from the record set, look up the path in its definition and pass both to
 * the function that words the sentence. Paths go through ShownPath and error codes in the
 * sentences through Reason.
 */
#include "query/LoadText.h"

#include "query/QueryDefinition.h"
#include "query/RecordSet.h"
#include "storage/ErrorText.h"
#include "storage/MessageEscape.h"
#include "storage/Utf8Text.h"

std::string CLoadText::TableNotOpened(const char* tablePath, DWORD error)
{
    return "the queue table " + ShownPath(tablePath) + " cannot be opened: " + Reason(error);
}

std::string CLoadText::TableCutShort(const char* tablePath, DWORD error)
{
    return "reading the queue table " + ShownPath(tablePath) + " was cut short: " + Reason(error);
}

std::string CLoadText::Failure(const CRecordSet& recordSet)
{
    const CRecordSet::CLoadFailure& failure = recordSet.GetLoadFailure();
    const CQueryDefinition* definition = recordSet.GetDefinition();
    // The index is used only when the failure concerns a table and the definition has that entry;
    // otherwise the general sentence is given.
    if (failure.inTable && definition && failure.table < definition->GetTableCount())
        return TableNotOpened(definition->GetTablePath(failure.table), failure.error);
    // A run without a result that is not marked as failed is reported as cancelled.
    return "the query gave no result: " + Reason(failure.failed ? failure.error : ERROR_CANCELLED);
}

std::string CLoadText::Cut(const CRecordSet& recordSet)
{
    const CRecordSet::CLoadCut& cut = recordSet.GetLoadCut();
    const CQueryDefinition* definition = recordSet.GetDefinition();
    const char* path = definition && cut.table < definition->GetTableCount() ? definition->GetTablePath(cut.table) : "";
    return TableCutShort(path, cut.error);
}

COutcome CLoadText::NoRoomForRecords(const char* tablePath)
{
    std::string text = "There is not enough memory to hold the query's records";
    // The path continues the first sentence; without one, the sentence ends here, and the advice
    // follows in both cases.
    text += tablePath ? ": the rest of the queue table " + ShownPath(tablePath) + " is left out." : ".";
    text += " Close other programs or narrow the query's criteria, then run it again.";
    return COutcome::Failed(ERROR_OUTOFMEMORY, text, "LocalReAlloc");
}

std::string CLoadText::Reason(DWORD error)
{
    const CErrorText text(error);
    if (!text.IsEmpty())
        return text.GetText();
    return "error " + std::to_string(error);
}

std::string CLoadText::ShownPath(const char* tablePath)
{
    std::string path;
    // A null path is shown as an empty one. The conversion comes first, so the escaping works on
    // UTF-8.
    CUtf8Text::AppendAnsi(path, tablePath ? tablePath : "");
    return EscapeForMessage(path);
}
