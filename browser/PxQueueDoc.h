// The document of the main window: holds the query being shown (its definition and the record
// set that runs it), hands results to the record list, and serves the status text of a queue
// record, the field dictionary and the extract files of reports. No widgets: the views reach it
// through CQueueListSink and CQueueTreeSink; status texts go to the UI service's SetStatusText;
// what a run's load could not keep (the record set's notices) is told through the prompt its
// owner hands it, once the list shows what the run left.
//
// With a load host (the window), loads (a query's run, a refresh, a report's extract) run on
// the document's worker thread (CLoadWorker): the record set's progress and prompter, as its
// owner set them, are told and asked on the interface thread through calls the worker hands
// back; so is the list, when the result it shows is about to be freed. A run then returns once
// it has started, and its end comes later, from the host's event loop. Without a host
// (orvane-query, orvane-report, tests of the document) a load runs where it is asked and
// returns what it gave. Either way the caller's end function is called on the interface
// thread once the list shows what the run left. While a load runs nothing else may run or
// change the query: RunQuery, Refresh, ExtractQuery and CloseQuery are refused, and the
// interface thread leaves the record set to the worker until the load has ended.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/LoadWorker.h"
#include "platform/FileHandle.h"
#include "platform/Types.h"
#include "query/RecordSet.h"
#include "storage/StringBuffer.h"

class CContactBook;
class CLoadHost;
class CLoadProgress;
class CQueryColumn;
class CQueryDefinition;
class CQueryPrompter;
class CQueryResult;
class CQueueDocObserver;
class CQueueListSink;
class CQueueRecord;
class CQueueTable;
class CQueueTreeSink;
class CUserPrompt;

class CPxQueueDoc : public CRecordSetDocument {
public:
    CPxQueueDoc();
    ~CPxQueueDoc() override;
    CPxQueueDoc(const CPxQueueDoc&) = delete;
    CPxQueueDoc& operator=(const CPxQueueDoc&) = delete;

    // The new-document step: the title becomes empty.
    BOOL OnNewDocument();

    // Views register themselves (not owned; null unregisters).
    void SetListView(CQueueListSink* list) { m_list = list; }
    void SetTreeView(CQueueTreeSink* tree) { m_tree = tree; }
    // Observers hear of every change of the current query (not owned; each removes itself).
    void AddObserver(CQueueDocObserver* observer);
    void RemoveObserver(CQueueDocObserver* observer);
    CQueueListSink* GetListView() const { return m_list; }
    CQueueTreeSink* GetTreeView() const { return m_tree; }
    // What the runs' loads could not keep is told through it (not owned; null tells nobody).
    void SetPrompt(CUserPrompt* prompt) { m_prompt = prompt; }
    CQueryDefinition* GetDefinition() const { return m_definition; }
    CRecordSet& GetRecordSet() { return m_recordSet; }
    const CRecordSet& GetRecordSet() const { return m_recordSet; }

    // The current definition's file type: 0 outgoing, 1 incoming (0 with no definition).
    int GetFileType() const;

    // The window that runs the loads' calls from its event loop (not owned; null: every load
    // runs where it is asked). A load that runs is first ended (EndLoad).
    void SetLoadHost(CLoadHost* host);
    // Whether a load started and its end has not yet been handled.
    BOOL IsLoading() const { return m_loading; }
    // Asks the load that runs to stop, as its progress may: at its next progress step, or at its
    // prompt, which is then not shown.
    void CancelLoad() { m_cancelLoad = true; }
    // Runs the calls that the load hands back (the host calls it from its event loop).
    void RunLoadCalls() { m_worker.RunCalls(); }
    // Stops the load that runs and waits for its end, which is handled here.
    void EndLoad();

    // Called on the interface thread with what the run returns, once it has ended.
    using CRunEnd = std::function<void(BOOL)>;
    // Takes ownership of definition, makes it current and runs it. FALSE only when there is no
    // record list, or when a load runs already (definition is then deleted and nothing
    // changes; ended is not called). A run cancelled at its prompt or during its load leaves
    // everything as it was: definition is deleted and the query shown before (or none) stays
    // current with its list and title. A run that fails empties the list and says why in the
    // status text. With a load host, TRUE says that the run has started.
    BOOL RunQuery(CQueryDefinition* definition, BOOL saveWidths, BOOL reloadCriteria,
                  BOOL prompt, BOOL rebuildColumns, CRunEnd ended = {});
    // Runs the current definition again with the criteria and answers of the last run; TRUE
    // when it yields a result. The status text then says " Refreshed", or that the refresh was
    // cut short and why (the rows read so far are listed); without a result it says
    // " Refresh failed: " and why. A refresh stopped during its load leaves the list as it was
    // and says " Refresh cancelled"; none starts while a load runs (FALSE, ended not called).
    // With a load host, TRUE says that the refresh has started.
    BOOL Refresh(CRunEnd ended = {});
    // The status text that ends a RunQuery that returned TRUE: the query file's name and
    // " - Loaded", or, when the load was cut short, the name, the table whose reading stopped
    // and why (the rows read so far are listed), " - Load failed: " and why for a run that gave
    // no result, or " - Load cancelled" for a cancelled one.
    std::string GetLoadedStatusText() const;
    // Why the current query shows no result: its last run failed (CLoadText's words, UTF-8);
    // "" while it shows one, and before any run.
    const std::string& GetLoadFailureText() const { return m_loadFailure; }
    // Lets go of the current query, whose file is going away: its result is freed, the list
    // emptied and the title cleared, as at start. FALSE, changing nothing, while a load runs.
    BOOL CloseQuery();
    // A new definition from the open query file, run with only the rebuild-columns flag.
    BOOL ReloadColumns(Platform::CFileHandle& queryFile);
    // Stores the record list's column widths into the current query file.
    void SaveColumnWidths();
    // Gives each descriptor whose caption equals a record list column's header text that
    // column's width.
    void TakeColumnWidths(const std::vector<CQueryColumn*>& columns) const;

    // The states of an outgoing request the server has not finished (STATUS code 0, no
    // completion date), decided in this order: deferred (DEFERRED true), cancelled (PRIORITY
    // exactly "0", which the list's Cancel writes), else pending. Its status text names it; the
    // record list's icon shows it.
    enum class OpenRequest { Deferred, Cancelled, Pending };
    static OpenRequest GetOpenRequestState(BOOL deferred, const char* priority);

    // The status text of the table's current record ("Deferred", "Cancelled", "Pending", the
    // status library's short text, "Received", "Sent"), cut to fit size bytes.
    void GetStatusText(CQueueTable& table, char* buffer, int size, DWORD code) override;
    std::unique_ptr<CStatusTexts> MakeStatusTexts(const CQueueTable& table) override;
    // "%d Records" with the record list's item count (0 without a list); "" while the current
    // query's last run failed, whose count is not known.
    void GetRecordCountText(CStringBuffer& text) const;
    // Hands text to the tree as the label of its selected item; nothing without a tree.
    void SetQueryLabel(const char* text);
    // The field dictionary: first exact, case-sensitive match; unknown names are their own
    // caption.
    void GetFieldCaption(const char* name, CStringBuffer& caption) const override;
    // The record set frees the result the list shows: the list lets go of it first.
    void OnResultReleasing() override;

    // The address book whose names fill the contact columns (null: none; they stay empty).
    void SetContactBook(std::shared_ptr<const CContactBook> book) { m_contacts = std::move(book); }
    const CContactBook* GetContactBook() const { return m_contacts.get(); }
    std::string GetContactName(const char* number) const override;

    // The file name (without directory) of the query file last run; empty at start.
    const char* GetTitle() const { return m_title.GetText(); }
    void SetTitle(const char* title);

    // Creates an empty "Px" + digits + ".dbf" in the user's temporary directory; path gets its
    // full name, or the empty text on failure.
    BOOL CreateTempExtractFile(CStringBuffer& path);
    // Removes the extracts that earlier runs of this user left in the temporary directory (a
    // report killed half-way), at the start of the window and of orvane-report: the files
    // named as CreateTempExtractFile names them, and the temporary files of the writer that
    // fills them, that are regular files of this user and have not been written for some
    // minutes. An extract in use by another running copy stays: it is held open without delete
    // sharing (by the list's temporary files, or while it is written), so it cannot be deleted.
    static void RemoveLeftExtracts();
    // The record set's ExtractQuery, run as a load; ended hears whether the extract was written
    // (the last error says why not: ERROR_CANCELLED for a stopped one). Without ended, the
    // extract runs here, also with a load host, and this returns whether it was written; with
    // ended, TRUE says that it has started. FALSE at once, ended not called, when the current
    // definition has not run or a load runs.
    BOOL ExtractQuery(const char* extractPath, CRunEnd ended = {});
    BOOL ExtractRecords(const char* extractPath, const std::vector<CQueueRecord*>& records);

private:
    class CProgressRelay;
    class CPromptRelay;
    // Runs job as a load (on the worker, with a host and without wait), then finish on the
    // interface thread (its value what the load returns), then ended with it. Without a host,
    // or with wait, the job runs here and this returns once ended has been called.
    void StartLoad(std::function<void()> job, std::function<BOOL()> finish, CRunEnd ended, BOOL wait);
    BOOL EndRunQuery(CQueryDefinition* definition, CQueryDefinition* previous);
    BOOL EndRefresh(const std::string& name);
    // Tells the observers once the operation that made it has ended.
    class CChangeNotice;
    void NotifyQueryChanged();
    // The file name of the current query file ("" without one).
    std::string GetQueryFileName() const;
    // Where and why the record set's last load was cut short: " at TABLE: REASON".
    std::string GetCutText() const;
    // Notes how the run that gave result (null: none) ended.
    void NoteRun(const CQueryResult* result);
    // Tells the record set's notices of the last run.
    void TellLoadNotices() const;
    // The record set's last run was of the current definition (extracts use its tables).
    BOOL CurrentDefinitionRan() const;

    CRecordSet m_recordSet;
    CLoadWorker m_worker;
    CLoadHost* m_host = nullptr;
    BOOL m_loading = FALSE;
    BOOL m_hostTold = FALSE;  // the host heard of a load's start and not yet of its end
    std::atomic<bool> m_cancelLoad{false};
    // The record set's progress and prompter as its owner set them, told and asked on the
    // interface thread while the relays stand in for them.
    CLoadProgress* m_progress = nullptr;
    CQueryPrompter* m_prompter = nullptr;
    std::unique_ptr<CProgressRelay> m_progressRelay;
    std::unique_ptr<CPromptRelay> m_promptRelay;
    // What the worker's job left for its finish: the run's result, the extract's success, the
    // worker's last error; and what the last load returned.
    const CQueryResult* m_runResult = nullptr;
    BOOL m_jobDone = FALSE;
    DWORD m_jobError = 0;
    BOOL m_loadValue = FALSE;
    CQueueListSink* m_list = nullptr;
    CQueueTreeSink* m_tree = nullptr;
    std::vector<CQueueDocObserver*> m_observers;
    CUserPrompt* m_prompt = nullptr;
    CQueryDefinition* m_definition = nullptr;
    CStringBuffer m_title;
    std::shared_ptr<const CContactBook> m_contacts;
    // The record list shows the record set's result, made from the current definition.
    BOOL m_listShowsDefinition = FALSE;
    // The current run freed the previous result (its load ended, done or failed).
    BOOL m_resultReleased = FALSE;
    // Why the current query's last run gave no result; "" when it gave one.
    std::string m_loadFailure;
};
