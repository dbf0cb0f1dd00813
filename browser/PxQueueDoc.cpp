#include "browser/PxQueueDoc.h"

#include "browser/ContactBook.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "browser/LoadHost.h"
#include "browser/QueueDocObserver.h"
#include "browser/QueueListSink.h"
#include "browser/QueueRecord.h"
#include "browser/QueueStatusTexts.h"
#include "browser/QueueTreeSink.h"
#include "platform/Clock.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "platform/UserInterface.h"
#include "platform/WholeFileWriter.h"
#include "query/LoadProgress.h"
#include "query/LoadText.h"
#include "query/QueryColumn.h"
#include "query/QueryDefinition.h"
#include "query/QueryPrompter.h"
#include "query/QueryResult.h"
#include "storage/DbfTable.h"
#include "storage/KeepError.h"
#include "storage/MessageEscape.h"
#include "storage/Path.h"
#include "storage/UserPrompt.h"
#include "storage/Utf8Text.h"

namespace {

struct CFieldCaption {
    const char* name;
    const char* caption;
};

// The field dictionary. Rows 1-20 are the fields of the receive tables, rows 21-65 those of the
// send tables; fields both carry are found among the first rows, so the later DURATION,
// PROTOCOL and RX_SERVER rows are never reached.
constexpr CFieldCaption FIELD_CAPTIONS[] = {
    {"DURATION", "Duration"},
    {"MSN", "MSN"},
    {"PAGES", "Pages"},
    {"PROTOCOL", "Protocol"},
    {"R_DIGITS", "Routing Digits"},
    {"RECV_CSID", "CSID"},
    {"RECV_DATE", "Received Date"},
    {"RECV_DATE/TIME", "Date/Time"},
    {"@ReceiveDateTime", "Receive Date/Time"},
    {"RECV_FILE", "Receive File"},
    {"RX_LINE", "RX Line"},
    {"RX_SERVER", "RX Server"},
    {"SIG_NOISE", "Signal Noise"},
    {"SIG_QUAL", "Signal Quality"},
    {"SIG_STRGTH", "Signal Strength"},
    {"SPEED", "Speed"},
    {"STATUS", "Status"},
    {"USER_ID", "User ID"},
    {"USER_TYPE", "User Type"},
    {"VIEWED", "Viewed"},
    {"ACC_DATE/TIME", "Accepted Date/Time"},
    {"ACCOUNT", "Account"},
    {"ACT_DEST", "Actual Dest"},
    {"ADDRESSES", "Addresses"},
    {"ALT_DEST", "Alternate Dest"},
    {"ARCH_FILE", "Archive File"},
    {"BUSY", "Busy"},
    {"CALL_COST", "Call Cost"},
    {"CIU_FILE", "TIFF File"},
    {"COMP_DATE/TIME", "Completed Date/Time"},
    {"COVER_FILE", "Cover File"},
    {"DEF_DATE/TIME", "Deferred Date/Time"},
    {"DEFERRED", "Deferred"},
    {"DELAYED", "Delayed"},
    {"DURATION", "Duration"},
    {"HEADER", "Header"},
    {"IDENT", "Identification"},
    {"KEY_FILE", "Key File"},
    {"MRG_NAME", "Merge Filename"},
    {"N_PAGES", "Pages"},
    {"N_TRIES", "Tries"},
    {"NOTIFIED", "Notified"},
    {"NOTIFY", "Notify"},
    {"PAGES_SENT", "Pages Sent"},
    {"PRI_DEST", "Fax Number"},
    {"PRIORITY", "Priority"},
    {"PROTOCOL", "Protocol"},
    {"REMOTENODE", "Remote Node"},
    {"REPT_FILE", "Report File"},
    {"RESOLUTION", "Resolution"},
    {"SEND_CSID", "Send CSID"},
    {"SEND_FILE", "Send File"},
    {"SEND_TO_1", "To"},
    {"SEND_TO_2", "To (2)"},
    {"SENDER_1", "From"},
    {"SENDER_2", "From (2)"},
    {"SUB_DATE", "Submission Date"},
    {"SUB_DATE/TIME", "Submission Date/Time"},
    {"@SubmitDateTime", "Submission Date/Time"},
    {"SUBJECT", "Subject"},
    {"TRY_1_DATE/TIME", "Try Date/Time"},
    {"TX_LINE", "TX Line"},
    {"TX_SERVER", "TX Server"},
    {"RX_SERVER", "RX Server"},
    {"DIST_FILE", "Distribution File"},
};

// The header text of a record list column is read into this many characters.
constexpr size_t HEADER_TEXT_SIZE = 256;

}  // namespace

// Stands in on the worker for the progress the record set's owner set: each step is handed to
// the interface thread, and the next waits until that one has been answered there, so the load
// keeps no further ahead of what the window shows than one step and a stop (the progress's, or
// a cancel asked meanwhile) takes effect at the next step at the latest. Without a worker the
// progress answers at once, and a stop takes effect at its own step.
class CPxQueueDoc::CProgressRelay : public CLoadProgress {
public:
    explicit CProgressRelay(CPxQueueDoc& document) : m_document(document) {}

    void OnLoadBegin(uint64_t total) override
    {
        m_document.m_worker.Post([this, total] {
            if (m_document.m_progress)
                m_document.m_progress->OnLoadBegin(total);
        });
    }
    BOOL OnLoadProgress(uint64_t read, uint64_t total) override
    {
        m_document.m_worker.WaitForCalls();
        if (m_document.m_cancelLoad)
            return FALSE;
        m_document.m_worker.Post([this, read, total] {
            if (m_document.m_progress && !m_document.m_progress->OnLoadProgress(read, total))
                m_document.CancelLoad();
        });
        return !m_document.m_cancelLoad;
    }
    void OnLoadEnd(uint64_t read, uint64_t total) override
    {
        m_document.m_worker.Post([this, read, total] {
            if (m_document.m_progress)
                m_document.m_progress->OnLoadEnd(read, total);
        });
    }

private:
    CPxQueueDoc& m_document;
};

// Stands in on the worker for the prompter the record set's owner set: the prompt is shown on
// the interface thread while the worker waits for its answer (the record set's criteria are the
// prompter's meanwhile). A load cancelled before shows none.
class CPxQueueDoc::CPromptRelay : public CQueryPrompter {
public:
    explicit CPromptRelay(CPxQueueDoc& document) : m_document(document) {}

    BOOL Prompt(CRecordSet& recordSet, int fileType, const std::vector<CCriterion*>& prompted) override
    {
        BOOL answered = FALSE;
        m_document.m_worker.Ask([&] {
            answered = !m_document.m_cancelLoad && m_document.m_prompter &&
                       m_document.m_prompter->Prompt(recordSet, fileType, prompted);
        });
        return answered;
    }

private:
    CPxQueueDoc& m_document;
};

CPxQueueDoc::CPxQueueDoc()
    : m_recordSet(this),
      m_progressRelay(std::make_unique<CProgressRelay>(*this)),
      m_promptRelay(std::make_unique<CPromptRelay>(*this))
{
}

CPxQueueDoc::~CPxQueueDoc()
{
    EndLoad();
    delete m_definition;
}

class CPxQueueDoc::CChangeNotice {
public:
    explicit CChangeNotice(CPxQueueDoc& document) : m_document(document) {}
    ~CChangeNotice() { m_document.NotifyQueryChanged(); }
    CChangeNotice(const CChangeNotice&) = delete;
    CChangeNotice& operator=(const CChangeNotice&) = delete;

private:
    CPxQueueDoc& m_document;
};

void CPxQueueDoc::AddObserver(CQueueDocObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CPxQueueDoc::RemoveObserver(CQueueDocObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CPxQueueDoc::NotifyQueryChanged()
{
    // An observer may go (or come) while it is told.
    const std::vector<CQueueDocObserver*> observers = m_observers;
    for (CQueueDocObserver* observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            observer->OnQueryChanged();
    }
}

void CPxQueueDoc::SetTitle(const char* title)
{
    m_title.Assign(title);
    NotifyQueryChanged();
}

BOOL CPxQueueDoc::OnNewDocument()
{
    m_title.Assign("");
    return TRUE;
}

int CPxQueueDoc::GetFileType() const
{
    return m_definition ? static_cast<int>(m_definition->GetFileType()) : 0;
}

void CPxQueueDoc::SetLoadHost(CLoadHost* host)
{
    EndLoad();
    m_host = host;
    m_worker.SetWaker(host);
}

void CPxQueueDoc::EndLoad()
{
    if (!m_loading)
        return;
    CancelLoad();
    m_worker.Wait([this] { return !m_loading; });
}

void CPxQueueDoc::StartLoad(std::function<void()> job, std::function<BOOL()> finish, CRunEnd ended, BOOL wait)
{
    m_loading = TRUE;
    m_cancelLoad = false;
    m_progress = m_recordSet.GetProgress();
    m_prompter = m_recordSet.GetPrompter();
    m_recordSet.SetProgress(m_progressRelay.get());
    // Without a prompter the record set keeps prompted criteria unanswered, as it should.
    if (m_prompter)
        m_recordSet.SetPrompter(m_promptRelay.get());
    if (m_host && !m_hostTold) {
        m_hostTold = TRUE;
        m_host->OnLoadStarted();
    }
    auto load = [this, job = std::move(job), finish = std::move(finish), ended = std::move(ended)]() mutable {
        job();
        m_jobError = Platform::GetLastError();
        // What the caller's functions hold (a report's job among it) goes with them on the
        // interface thread, not with this thread's end.
        job = nullptr;
        m_worker.Post([this, finish = std::move(finish), ended = std::move(ended)] {
            m_recordSet.SetProgress(m_progress);
            m_recordSet.SetPrompter(m_prompter);
            m_loading = FALSE;
            Platform::SetLastError(m_jobError);
            m_loadValue = finish();
            const DWORD error = Platform::GetLastError();
            if (ended)
                ended(m_loadValue);
            // Unless the end started the next load, the window may take input again.
            if (m_host && m_hostTold && !m_loading) {
                m_hostTold = FALSE;
                m_host->OnLoadEnded();
            }
            NotifyQueryChanged();
            Platform::SetLastError(error);
        });
    };
    if (!m_host || wait)
        CLoadWorker::RunHere(load);
    else
        m_worker.Start(std::move(load));
}

BOOL CPxQueueDoc::RunQuery(CQueryDefinition* definition, BOOL saveWidths, BOOL reloadCriteria,
                           BOOL prompt, BOOL rebuildColumns, CRunEnd ended)
{
    const CChangeNotice notice(*this);
    // The load that runs reads the current definition: no other run starts meanwhile.
    if (m_loading) {
        if (definition != m_definition)
            delete definition;
        return FALSE;
    }
    if (m_definition && saveWidths)
        SaveColumnWidths();
    // The query shown stays until the run is over: a cancelled run goes back to it.
    CQueryDefinition* const previous = m_definition;
    m_definition = definition;
    if (!m_list) {
        if (previous != definition)
            delete previous;
        return FALSE;
    }

    m_resultReleased = FALSE;
    StartLoad([=, this] { m_runResult = m_recordSet.Run(definition, prompt, rebuildColumns, reloadCriteria); },
              [=, this] { return EndRunQuery(definition, previous); }, std::move(ended), FALSE);
    return m_loading ? TRUE : m_loadValue;
}

BOOL CPxQueueDoc::EndRunQuery(CQueryDefinition* definition, CQueryDefinition* previous)
{
    const CQueryResult* result = m_runResult;
    // A cancelled prompt or load leaves everything as it was, this query or another one: the
    // record set still holds the result the list shows, and its definition is current again.
    if (m_recordSet.WasCancelled()) {
        m_definition = previous;
        if (definition != previous)
            delete definition;
        TellLoadNotices();
        return TRUE;
    }
    if (previous != definition)
        delete previous;
    NoteRun(result);
    if (m_list)
        m_list->Populate(result, FALSE);
    m_listShowsDefinition = result != nullptr;
    m_title.Assign(GetQueryFileName().c_str());
    TellLoadNotices();
    if (!result)
        Platform::GetUserInterface().SetStatusText(GetLoadedStatusText().c_str());
    return TRUE;
}

BOOL CPxQueueDoc::Refresh(CRunEnd ended)
{
    const CChangeNotice notice(*this);
    // Not while a load runs: the record set is busy with it.
    if (m_loading)
        return FALSE;
    const std::string name = GetQueryFileName();
    Platform::GetUserInterface().SetStatusText(("Refreshing Query - " + name).c_str());
    if (!m_list)
        return FALSE;
    m_resultReleased = FALSE;
    CQueryDefinition* const definition = m_definition;
    StartLoad([=, this] { m_runResult = m_recordSet.Run(definition, FALSE, FALSE, FALSE); },
              [=, this] { return EndRefresh(name); }, std::move(ended), FALSE);
    return m_loading ? TRUE : m_loadValue;
}

BOOL CPxQueueDoc::EndRefresh(const std::string& name)
{
    const CQueryResult* result = m_runResult;
    // A stopped refresh leaves the list on the rows it shows, which the record set still holds.
    if (!result && m_recordSet.WasCancelled() && !m_resultReleased) {
        TellLoadNotices();
        Platform::GetUserInterface().SetStatusText(("Query - " + name + " Refresh cancelled").c_str());
        return FALSE;
    }
    NoteRun(result);
    if (m_list)
        m_list->Populate(result, TRUE);
    m_listShowsDefinition = result != nullptr;
    TellLoadNotices();
    std::string text;
    if (!result)
        text = "Query - " + name + " Refresh failed: " + m_loadFailure;
    else if (m_recordSet.GetLoadCut().cut)
        text = "Query - " + name + " Refresh cut short" + GetCutText();
    else
        text = "Query - " + name + " Refreshed";
    Platform::GetUserInterface().SetStatusText(text.c_str());
    return result != nullptr;
}

std::string CPxQueueDoc::GetLoadedStatusText() const
{
    const std::string name = GetQueryFileName();
    if (m_recordSet.WasCancelled())
        return name + " - Load cancelled";
    if (!m_loadFailure.empty())
        return name + " - Load failed: " + m_loadFailure;
    if (m_recordSet.GetResult() && m_recordSet.GetLoadCut().cut)
        return name + " - Load cut short" + GetCutText();
    return name + " - Loaded";
}

void CPxQueueDoc::NoteRun(const CQueryResult* result)
{
    m_loadFailure = result ? std::string() : CLoadText::Failure(m_recordSet);
}

void CPxQueueDoc::TellLoadNotices() const
{
    if (!m_prompt)
        return;
    for (const COutcome& notice : m_recordSet.GetLoadNotices())
        m_prompt->Tell(notice);
}

std::string CPxQueueDoc::GetCutText() const
{
    const CRecordSet::CLoadCut& cut = m_recordSet.GetLoadCut();
    const CQueryDefinition* definition = m_recordSet.GetDefinition();
    std::string table;
    if (definition && cut.table < definition->GetTableCount())
        CUtf8Text::AppendAnsi(table, definition->GetTablePath(cut.table));
    return " at " + EscapeForMessage(table) + ": " + CLoadText::Reason(cut.error);
}

BOOL CPxQueueDoc::CloseQuery()
{
    const CChangeNotice notice(*this);
    if (m_loading)
        return FALSE;
    // A run of no definition frees the result, the list letting go of it first, and leaves the
    // record set pointing at no definition.
    m_recordSet.Run(nullptr, FALSE, FALSE, FALSE);
    m_loadFailure.clear();
    if (m_list)
        m_list->Populate(nullptr, FALSE);
    m_listShowsDefinition = FALSE;
    delete m_definition;
    m_definition = nullptr;
    m_title.Assign("");
    return TRUE;
}

BOOL CPxQueueDoc::ReloadColumns(Platform::CFileHandle& queryFile)
{
    return RunQuery(new CQueryDefinition(&queryFile), FALSE, FALSE, FALSE, TRUE);
}

void CPxQueueDoc::SaveColumnWidths()
{
    // Only a result of the current definition describes the current query file's columns: after
    // a run that yielded nothing the record set may still hold the result of another query.
    const CQueryResult* result = m_recordSet.GetResult();
    if (!result || !m_definition || !m_list || !m_listShowsDefinition)
        return;
    // The widths of the shown columns, by field name: list column i shows result column i.
    std::vector<std::pair<std::string, int>> widths;
    for (int i = 0; i < result->GetColumnCount(); ++i) {
        const CResultColumn* column = result->GetColumn(i);
        int width = 0;
        if (column->IsShown() && m_list->GetColumnWidth(i, width))
            widths.emplace_back(column->GetName(), width);
    }
    // The file as it stands now, not as it was at load: others may have changed it since. Only
    // the widths of its shown columns change, and only a change is written.
    CQueryDefinition stored(m_definition->GetFile());
    if (!stored.IsValid())
        return;
    std::vector<std::unique_ptr<CQueryColumn>> columns;
    std::vector<CQueryColumn*> list;
    BOOL changed = FALSE;
    for (size_t i = 0; i < stored.GetColumnCount(); ++i) {
        columns.push_back(std::make_unique<CQueryColumn>(stored.GetColumnRecord(i)));
        CQueryColumn& column = *columns.back();
        list.push_back(&column);
        if (!column.IsShown())
            continue;
        const auto found = std::find_if(widths.begin(), widths.end(), [&](const auto& entry) {
            return entry.first == column.GetName();
        });
        if (found == widths.end() || column.GetWidth() == static_cast<DWORD>(found->second))
            continue;
        column.SetWidth(static_cast<DWORD>(found->second));
        widths.erase(found);
        changed = TRUE;
    }
    if (changed)
        stored.SetColumns(list);
}

void CPxQueueDoc::TakeColumnWidths(const std::vector<CQueryColumn*>& columns) const
{
    if (!m_list)
        return;
    for (CQueryColumn* column : columns) {
        char header[HEADER_TEXT_SIZE];
        int width = 0;
        for (int i = 0; m_list->GetColumnWidth(i, width) &&
                        m_list->GetColumnHeaderText(i, header, sizeof header);
             ++i) {
            if (strcmp(header, column->GetCaption()) == 0) {
                column->SetWidth(static_cast<DWORD>(width));
                break;
            }
        }
    }
}

CPxQueueDoc::OpenRequest CPxQueueDoc::GetOpenRequestState(BOOL deferred, const char* priority)
{
    if (deferred)
        return OpenRequest::Deferred;
    return priority && strcmp(priority, "0") == 0 ? OpenRequest::Cancelled : OpenRequest::Pending;
}

void CPxQueueDoc::GetStatusText(CQueueTable& table, char* buffer, int size, DWORD code)
{
    CQueueStatusTexts(static_cast<int>(GetFileType()), table).GetText(table, buffer, size, code);
}

std::unique_ptr<CStatusTexts> CPxQueueDoc::MakeStatusTexts(const CQueueTable& table)
{
    return std::make_unique<CQueueStatusTexts>(static_cast<int>(GetFileType()), table);
}

void CPxQueueDoc::OnResultReleasing()
{
    const auto release = [this] {
        m_resultReleased = TRUE;
        m_listShowsDefinition = FALSE;
        if (m_list)
            m_list->ReleaseResult();
    };
    // The list is the interface thread's: a load's worker waits until it has let go.
    if (m_worker.IsWorkerThread())
        m_worker.Ask(release);
    else
        release();
}

void CPxQueueDoc::GetRecordCountText(CStringBuffer& text) const
{
    // A query whose tables could not be read has no count: 0 would say it found nothing.
    if (!m_loadFailure.empty()) {
        text.Assign("");
        return;
    }
    char count[32];
    snprintf(count, sizeof count, "%d ", m_list ? m_list->GetItemCount() : 0);
    text.Assign((std::string(count) + "Records").c_str());
}

void CPxQueueDoc::SetQueryLabel(const char* text)
{
    if (m_tree)
        m_tree->SetSelectedLabel(text);
}

std::string CPxQueueDoc::GetContactName(const char* number) const
{
    const std::string* name = m_contacts ? m_contacts->Find(number) : nullptr;
    return name ? *name : std::string();
}

void CPxQueueDoc::GetFieldCaption(const char* name, CStringBuffer& caption) const
{
    for (const CFieldCaption& row : FIELD_CAPTIONS) {
        if (strcmp(row.name, name) == 0) {
            caption.Assign(row.caption);
            return;
        }
    }
    caption.Assign(name);
}

namespace {

constexpr const char* kExtractPrefix = "Px";
constexpr const char* kExtractExtension = ".dbf";
constexpr size_t kExtractDigits = 6;
// A file written this recently may belong to a run that has not yet taken hold of it.
constexpr uint64_t kLeftExtractAge = 5ull * 60 * 10000000;  // five minutes in file time

bool AllDigits(const std::string& text, size_t from, size_t count, bool hex)
{
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (hex && c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// "Px" + six digits + ".dbf", as CreateTempExtractFile names an extract.
bool IsExtractName(const std::string& name)
{
    const size_t prefix = strlen(kExtractPrefix);
    return name.size() == prefix + kExtractDigits + strlen(kExtractExtension) &&
           name.compare(0, prefix, kExtractPrefix) == 0 && AllDigits(name, prefix, kExtractDigits, false) &&
           name.compare(prefix + kExtractDigits, std::string::npos, kExtractExtension) == 0;
}

// The whole-file writer's temporary file of an extract (the writer names it after the extract,
// with a number of eight hexadecimal digits).
bool IsExtractTemporaryName(const std::string& name)
{
    const size_t length = strlen(kExtractPrefix) + kExtractDigits + strlen(kExtractExtension);
    if (name.size() < length + 10 || !IsExtractName(name.substr(1, length)) || !AllDigits(name, length + 2, 8, true))
        return false;
    const DWORD number = static_cast<DWORD>(strtoul(name.substr(length + 2, 8).c_str(), nullptr, 16));
    return name == Platform::CWholeFileWriter::TemporaryName(name.substr(1, length), number);
}

}  // namespace

void CPxQueueDoc::RemoveLeftExtracts()
{
    const DWORD saved = Platform::GetLastError();
    const std::string directory = Platform::GetTempDirectory();
    SYSTEMTIME now;
    Platform::GetSystemTime(now);
    uint64_t nowTime = 0;
    Platform::SystemTimeToFileTime(now, nowTime);
    std::vector<std::string> left;
    for (const char* pattern : {"/Px*.dbf", "/.Px*.dbf.*.tmp"}) {
        Platform::CDirectorySearch search;
        Platform::CFindData data;
        for (BOOL found = search.FindFirst((directory + pattern).c_str(), data); found; found = search.FindNext(data)) {
            if (IsExtractName(data.name) || IsExtractTemporaryName(data.name))
                left.push_back(directory + "/" + data.name);
        }
    }
    for (const std::string& path : left) {
        uint64_t written = 0;
        // Deletion respects sharing: an extract that a running copy holds stays.
        if (Platform::GetOwnFileWriteTime(path.c_str(), written) && written + kLeftExtractAge <= nowTime)
            Platform::DeleteFile(path.c_str());
    }
    Platform::SetLastError(saved);
}

BOOL CPxQueueDoc::CreateTempExtractFile(CStringBuffer& path)
{
    // The temporary directory comes without a trailing separator, so it is the directory as it
    // stands (no component to remove).
    const std::string directory = Platform::GetTempDirectory();
    if (directory.empty())
        return FailWith(ERROR_PATH_NOT_FOUND);
    const CPath temporary(directory.c_str());
    std::string name(directory.size() + 32, '\0');
    Platform::CFileHandle file;
    if (!temporary.CreateUniqueFile(name.data(), name.size(), kExtractPrefix, kExtractExtension, file)) {
        path.Assign("");
        return FALSE;
    }
    // An extract holds other users' faxes: nobody else may read it.
    if (!file.RestrictToOwner()) {
        CloseKeepError(file);
        Platform::DeleteFile(name.c_str());
        path.Assign("");
        return FALSE;
    }
    file.Close();
    path.Assign(name.c_str());
    return TRUE;
}

BOOL CPxQueueDoc::ExtractQuery(const char* extractPath, CRunEnd ended)
{
    if (m_loading || !CurrentDefinitionRan())
        return FailWith(ERROR_INVALID_FUNCTION);
    const BOOL wait = !ended;
    const std::string path = extractPath;
    StartLoad([this, path] { m_jobDone = m_recordSet.ExtractQuery(path.c_str()); }, [this] { return m_jobDone; },
              std::move(ended), wait);
    return wait ? m_loadValue : TRUE;
}

BOOL CPxQueueDoc::ExtractRecords(const char* extractPath, const std::vector<CQueueRecord*>& records)
{
    if (!CurrentDefinitionRan())
        return FailWith(ERROR_INVALID_FUNCTION);
    std::vector<CQueueTable*> tables;
    tables.reserve(records.size());
    for (CQueueRecord* record : records) {
        if (!record || !record->GetTable())
            return FailWith(ERROR_INVALID_HANDLE);
        tables.push_back(record->GetTable());
    }
    return m_recordSet.ExtractRecords(extractPath, tables);
}

BOOL CPxQueueDoc::CurrentDefinitionRan() const
{
    return m_definition && m_recordSet.GetDefinition() == m_definition;
}

std::string CPxQueueDoc::GetQueryFileName() const
{
    const Platform::CFileHandle* file = m_definition ? m_definition->GetFile() : nullptr;
    if (!file)
        return std::string();
    const CPath path(file->GetNativePath().c_str());
    return path.GetFileName();
}
