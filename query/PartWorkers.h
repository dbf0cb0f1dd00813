// A few threads that share out one piece of work at a time: the caller takes the first part
// and waits for the others, so that what follows sees all of it done, as if one thread had
// done it. The record set loads a large table on them, the record list's printer and find bar
// work through a large result.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CPartWorkers {
public:
    // Up to parts - 1 threads besides the caller; fewer when the system will not start more.
    explicit CPartWorkers(size_t parts);
    ~CPartWorkers();
    CPartWorkers(const CPartWorkers&) = delete;
    CPartWorkers& operator=(const CPartWorkers&) = delete;

    // The number of parts Run shares work into: the threads and the caller.
    size_t GetPartCount() const { return m_threads.size() + 1; }
    // Calls work(part, begin, end) for consecutive parts of [0, count), part 0 on the calling
    // thread, and returns when every part is done.
    void Run(size_t count, const std::function<void(size_t, size_t, size_t)>& work);
    // Run, the calling thread calling waiting() every interval once its own part is done and
    // until the others are: what only that thread may do goes on meanwhile.
    void Run(size_t count, const std::function<void(size_t, size_t, size_t)>& work,
             const std::function<void()>& waiting, std::chrono::milliseconds interval);

private:
    void Serve(size_t part);
    // The range of part when count items are shared among the parts.
    void GetRange(size_t part, size_t& begin, size_t& end) const;

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    const std::function<void(size_t, size_t, size_t)>* m_work = nullptr;
    size_t m_count = 0;
    size_t m_round = 0;     // counts the calls of Run, so that each thread takes each once
    size_t m_pending = 0;   // threads still working on this round
    bool m_stopping = false;
};
