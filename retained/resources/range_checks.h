#pragma once
// Range tests and counter sums that stay exact for every 32-bit input.
#include <cstdint>
#include <limits>

namespace nevrane {

// low <= value <= high, compared without any arithmetic that could wrap.
constexpr bool within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

// Adds to a 32-bit counter, holding it at the 32-bit maximum instead of overflowing: the probe
// and comparison totals grow for the lifetime of a store.
constexpr void add_saturating(std::int32_t& counter, std::int64_t amount) {
    const std::int64_t sum = static_cast<std::int64_t>(counter) + amount;
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    counter = static_cast<std::int32_t>(sum > high ? high : (sum < low ? low : sum));
}

}  // namespace nevrane
