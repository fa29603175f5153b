#pragma once

#include <cstddef>
#include <functional>

namespace tolvar {

// How parallelFor shares out its work.
struct ParallelOptions {
    std::size_t chunk = 64;  // indices a thread takes at a time
    unsigned threads = 0;    // threads in all, the caller's included; 0: one per core
};

// Runs body(i) for i = 0..count-1 on several threads. The calling thread takes
// part and calls tick(done) between its chunks, so progress is shown by the
// thread that owns the window. A failure in any thread stops the others from
// taking new chunks and is rethrown here, on the calling thread, once every
// thread has finished: the first failure by index.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const std::function<void(std::size_t)>& tick = {}, ParallelOptions options = {});

}  // namespace tolvar
