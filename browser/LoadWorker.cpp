#include "browser/LoadWorker.h"

#include <utility>

namespace {

// The worker whose thread this is (null on every other thread).
thread_local const CLoadWorker* t_worker = nullptr;

}  // namespace

CLoadWorker::~CLoadWorker()
{
    if (!m_thread.joinable())
        return;
    // The job may still wait for this thread: its calls run here until the job has ended.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waker = nullptr;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_calls.empty() || m_jobEnded; });
            if (m_calls.empty())
                break;
        }
        RunOne();
    }
    m_thread.join();
    RunCalls();
}

void CLoadWorker::SetWaker(CWaker* waker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waker = waker;
}

void CLoadWorker::Start(std::function<void()> job)
{
    // The previous job has ended (its last call ran), so its thread is at its end or past it.
    if (m_thread.joinable())
        m_thread.join();
    m_jobEnded = false;
    m_thread = std::thread([this, job = std::move(job)] {
        t_worker = this;
        job();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobEnded = true;
        }
        m_changed.notify_all();
    });
}

bool CLoadWorker::IsWorkerThread() const
{
    return t_worker == this;
}

void CLoadWorker::Post(std::function<void()> call)
{
    if (!IsWorkerThread()) {
        call();
        return;
    }
    CWaker* waker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
        ++m_unfinished;
        waker = m_waker;
    }
    m_changed.notify_all();
    if (waker)
        waker->Wake();
}

void CLoadWorker::Ask(std::function<void()> call)
{
    if (!IsWorkerThread()) {
        call();
        return;
    }
    bool ran = false;
    Post([&call, &ran, this] {
        call();
        std::lock_guard<std::mutex> lock(m_mutex);
        ran = true;
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&ran] { return ran; });
}

void CLoadWorker::WaitForCalls()
{
    if (!IsWorkerThread())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_unfinished == 0; });
}

bool CLoadWorker::RunOne()
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_calls.empty())
            return false;
        call = std::move(m_calls.front());
        m_calls.pop_front();
    }
    call();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_unfinished;
    }
    m_changed.notify_all();
    return true;
}

void CLoadWorker::RunCalls()
{
    // Only the calls queued before: a call queued meanwhile comes with a wake of its own.
    size_t count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        count = m_calls.size();
    }
    while (count-- > 0 && RunOne()) {
    }
}

void CLoadWorker::Wait(const std::function<bool()>& done)
{
    while (!done()) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_calls.empty(); });
        }
        RunOne();
    }
}
