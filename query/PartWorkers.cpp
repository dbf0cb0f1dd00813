/*
 * Runs one function over a range on several threads in rounds. Run publishes the work under the
 * mutex and raises the round number, each thread in Serve takes its fixed part, and the last to
 * finish wakes the caller. The work, count, round and pending fields are shared by all, so one Run
 * must end before the next begins.
 */
#include "query/PartWorkers.h"

#include <system_error>

CPartWorkers::CPartWorkers(size_t parts)
{
    for (size_t part = 1; part < parts; ++part) {
        try {
            m_threads.emplace_back(&CPartWorkers::Serve, this, part);
        } catch (const std::system_error&) {
            // Stopping at the first refusal keeps the part numbers without gaps, as GetRange
            // needs.
            break;
        }
    }
}

CPartWorkers::~CPartWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_start.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

// Ten items in four parts give 0-2, 2-5, 5-7 and 7-10. With fewer items than parts some ranges are
// empty, so the work must accept begin equal to end.
void CPartWorkers::GetRange(size_t part, size_t& begin, size_t& end) const
{
    const size_t parts = GetPartCount();
    begin = m_count * part / parts;
    end = m_count * (part + 1) / parts;
}

void CPartWorkers::Run(size_t count, const std::function<void(size_t, size_t, size_t)>& work)
{
    Run(count, work, nullptr, std::chrono::milliseconds(0));
}

void CPartWorkers::Run(size_t count, const std::function<void(size_t, size_t, size_t)>& work,
                       const std::function<void()>& waiting, std::chrono::milliseconds interval)
{
    // With no threads the caller does everything, and waiting is not called.
    if (m_threads.empty()) {
        work(0, 0, count);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work = &work;
        m_count = count;
        m_pending = m_threads.size();
        ++m_round;
    }
    m_start.notify_all();
    size_t begin;
    size_t end;
    GetRange(0, begin, end);
    work(0, begin, end);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (waiting) {
        while (!m_done.wait_for(lock, interval, [this] { return m_pending == 0; })) {
            // Released so that finishing threads can lower m_pending while waiting runs.
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_work = nullptr;
}

void CPartWorkers::Serve(size_t part)
{
    size_t served = 0;
    for (;;) {
        const std::function<void(size_t, size_t, size_t)>* work;
        size_t begin;
        size_t end;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Comparing rounds lets a thread that arrives after the notification start at once,
            // and keeps it from serving a round twice.
            m_start.wait(lock, [this, served] { return m_stopping || m_round != served; });
            if (m_stopping)
                return;
            served = m_round;
            work = m_work;
            GetRange(part, begin, end);
        }
        (*work)(part, begin, end);
        bool last;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            last = --m_pending == 0;
        }
        if (last)
            m_done.notify_one();
    }
}
