/*
 * Runs an index loop on several threads that take fixed-size chunks from one shared atomic
 * counter; the calling thread works alongside the helpers it starts, then joins them. A failing
 * body call sets a shared flag so no thread starts another chunk, and only the exception with the
 * lowest index is kept under the mutex. That exception is rethrown after every thread has joined.
 * Progress comes from the caller's own chunks and, on success, from one last tick(count).
 */
#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvar {

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const std::function<void(std::size_t)>& tick, ParallelOptions options)
{
    const std::size_t chunk = std::max<std::size_t>(1, options.chunk);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::size_t failureIndex = count;

    auto work = [&](bool caller) {
        while (!failed.load(std::memory_order_relaxed)) {
            // The counter may run past count once the work is gone, which is why begin >= count
            // ends the worker; e.g. count 100, chunk 64: chunks start at 0 and 64, and 128
            // returns.
            const std::size_t begin = next.fetch_add(chunk);
            if (begin >= count)
                return;
            const std::size_t end = std::min(count, begin + chunk);
            for (std::size_t i = begin; i < end; ++i) {
                try {
                    body(i);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failureMutex);
                    if (i < failureIndex) {
                        failureIndex = i;
                        failure = std::current_exception();
                    }
                    failed = true;
                }
            }
            const std::size_t sofar = done.fetch_add(end - begin) + (end - begin);
            if (caller && tick && !failed)
                tick(sofar);
        }
    };

    const unsigned cores = options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // Helpers are capped by the chunks after the caller's first: count 200, chunk 64 gives 199/64
    // = 3 helpers; count 64 gives none, so a small loop runs on the calling thread alone.
    const std::size_t helpers = std::min<std::size_t>(cores - 1, count > chunk ? (count - 1) / chunk : 0);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work, false);
    work(true);
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    if (tick)
        tick(count);
}

}  // namespace tolvar
