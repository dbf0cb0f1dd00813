// The thread on which the document's loads run, and the way back from it: a load hands the
// interface thread what only that thread may do (tell its progress, ask the prompt, let the
// list go of the result that is about to be freed, show the finished result) as calls queued
// here, which the interface thread runs in the order they were handed over. Where the
// interface thread has an event loop, its host is woken for every call and runs them from its
// loop. Where it has none (orvane-query, orvane-report, the tests of the document), the job
// runs on the interface thread itself (RunHere), and its calls run at once: a program that
// waits for its load anyway keeps its memory for the load instead of a thread's stack and heap.
//
// One job at a time: Start is called on the interface thread and only once the previous job's
// last call has run. Post and Ask are the job's; RunCalls and Wait the interface thread's.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CLoadWorker {
public:
    // Told, on the worker thread, that calls wait for RunCalls on the interface thread.
    class CWaker {
    public:
        virtual ~CWaker() = default;
        virtual void Wake() = 0;
    };

    CLoadWorker() = default;
    // Waits for the job that runs (its calls run here meanwhile).
    ~CLoadWorker();
    CLoadWorker(const CLoadWorker&) = delete;
    CLoadWorker& operator=(const CLoadWorker&) = delete;

    // null: nobody is woken, and the interface thread runs the calls in Wait.
    void SetWaker(CWaker* waker);
    // Runs job on the worker thread; the job ends by posting the call that ends it.
    void Start(std::function<void()> job);
    // Runs job here, its calls at once.
    static void RunHere(const std::function<void()>& job) { job(); }
    // Whether the calling thread is the worker's.
    bool IsWorkerThread() const;

    // The job's: queues call for the interface thread and returns at once (on the interface
    // thread: runs it now).
    void Post(std::function<void()> call);
    // The job's: queues call and waits until it has run (on the interface thread: runs it now).
    void Ask(std::function<void()> call);
    // The job's: waits until every call queued so far has run, so that the job keeps no further
    // ahead of the interface thread than the calls it queues from now on.
    void WaitForCalls();

    // Interface thread: runs the calls queued so far, in order.
    void RunCalls();
    // Interface thread: runs the calls as they come until done() holds after one of them.
    void Wait(const std::function<bool()>& done);

private:
    // Runs the first queued call; false when none is queued.
    bool RunOne();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_calls;
    // Calls queued and not yet run to their end.
    size_t m_unfinished = 0;
    CWaker* m_waker = nullptr;
    bool m_jobEnded = true;
    std::thread m_thread;
};
