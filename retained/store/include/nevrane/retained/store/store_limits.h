#pragma once
// The bounds one store keeps; each is inclusive.
#include <cstdint>

namespace nevrane::store_limits {

constexpr std::int32_t delta_entries = 65536;
constexpr std::int32_t entries = 65536;
constexpr std::int32_t commands = 65536;
constexpr std::int32_t payload_bytes = 64 * 1024 * 1024;
constexpr std::int32_t owners = 4096;
constexpr std::int32_t index_nodes = 200704;
constexpr std::int32_t index_buckets = 8192;
constexpr std::size_t surface_bytes = 128;

}  // namespace nevrane::store_limits
