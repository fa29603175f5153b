#pragma once

#include <cstddef>

namespace tolvar {

// The cast of an int to an index as the standard containers want it; the
// program counts in int.
inline constexpr std::size_t asIndex(int i)
{
    return static_cast<std::size_t>(i);
}
// Only an int: a wider count must not be cut short on its way to an index.
std::size_t asIndex(long i) = delete;
std::size_t asIndex(long long i) = delete;
std::size_t asIndex(unsigned i) = delete;
std::size_t asIndex(unsigned long i) = delete;
std::size_t asIndex(unsigned long long i) = delete;
std::size_t asIndex(double i) = delete;

}  // namespace tolvar
