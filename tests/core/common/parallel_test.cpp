/*
 * Checks parallelFor on one shared index range: each index runs exactly once, progress counts rise
 * and end at the total, and when several indices throw, the error of the lowest index is the one
 * rethrown. It also checks that an empty range calls nothing and that a given chunk size and
 * thread count are kept.
 */
#include "common/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tolvar {
namespace {

TEST(ParallelFor, EveryIndexOnceProgressRisingFirstFailureByIndex)
{
    constexpr std::size_t kCount = 1000;
    // The counters are atomic because the body runs on several threads at once; any count other
    // than 1 means an index was skipped or repeated.
    std::vector<std::atomic<int>> seen(kCount);
    // The progress callback pushes here without a lock, so the test expects progress calls not to
    // overlap.
    std::vector<std::size_t> ticks;
    parallelFor(
        kCount, [&](std::size_t i) { ++seen[i]; },
        [&](std::size_t done) { ticks.push_back(done); });
    for (std::size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(seen[i], 1) << i;
    ASSERT_FALSE(ticks.empty());
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    EXPECT_EQ(ticks.back(), kCount);

    try {
        parallelFor(
            kCount,
            [](std::size_t i) {
                // Both 300 and 700 throw, and the order they finish in does not matter: the error
                // for the lower index, 300, must be the one that comes back.
                if (i == 700 || i == 300)
                    throw std::runtime_error(std::to_string(i));
            },
            {});
        FAIL() << "no failure came back";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "300");
    }
    // With a count of zero the body must never be called.
    parallelFor(0, [](std::size_t) { FAIL(); }, {});
}

// A chunk of one index with a set number of threads: each index once, on at
// most that many threads.
TEST(ParallelFor, SingleIndexChunksOnAGivenNumberOfThreads)
{
    std::vector<std::atomic<int>> seen(37);
    std::mutex m;
    std::set<std::thread::id> threads;
    parallelFor(
        seen.size(),
        [&](std::size_t i) {
            ++seen[i];
            const std::lock_guard<std::mutex> lock(m);
            threads.insert(std::this_thread::get_id());
        },
        {}, {1, 3});
    for (const auto& s : seen)
        EXPECT_EQ(s, 1);
    EXPECT_LE(threads.size(), 3u);
}

}  // namespace
}  // namespace tolvar
