#include "retained/resources/key_index.h"

#include <array>

#include "retained/resources/range_checks.h"

namespace nevrane {
namespace {

constexpr std::string_view code_alphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-:/@";
constexpr std::int32_t other_byte_code = 71;

constexpr std::array<std::uint8_t, 256> make_code_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& code : table) code = other_byte_code;
    for (std::size_t i = 0; i < code_alphabet.size(); ++i) {
        table[static_cast<unsigned char>(code_alphabet[i])] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> code_table = make_code_table();

struct key_hashes {
    std::int32_t bucket;
    std::uint32_t check;
};

// One pass for the chain's bucket and the node check. The bucket step is done in 64 bits so
// that no bucket count, however large, can overflow it; for counts that fit the 32-bit form
// the value is the same.
key_hashes hash_key(std::string_view key, std::int32_t bucket_count) {
    std::int64_t h = 17;
    std::uint32_t check = 2166136261u;
    for (const char byte : key) {
        const auto b = static_cast<unsigned char>(byte);
        h = (h * 33 + code_table[b]) % bucket_count;
        check = (check ^ b) * 16777619u;
    }
    return {static_cast<std::int32_t>(h), check};
}

}  // namespace

std::int32_t key_hash(std::string_view key, std::int32_t bucket_count) {
    return hash_key(key, bucket_count < 1 ? 1 : bucket_count).bucket;
}

key_index::key_index(std::int32_t bucket_count)
    : bucket_count_(bucket_count < 1 ? 1 : bucket_count),
      bucket_heads_(static_cast<std::size_t>(bucket_count_), -1) {}

key_index::located key_index::locate(std::string_view key) const {
    const key_hashes hashes = hash_key(key, bucket_count_);
    std::int32_t visited = 0;
    for (std::int32_t node = bucket_heads_[static_cast<std::size_t>(hashes.bucket)]; node >= 0;
         node = node_next_[static_cast<std::size_t>(node)]) {
        ++visited;
        const auto n = static_cast<std::size_t>(node);
        if (node_checks_[n] == hashes.check && node_keys_[n] == key) return {node, visited};
    }
    return {-1, visited};
}

std::int32_t key_index::insert_or_assign(const std::string& key, std::int32_t value) {
    const key_hashes hashes = hash_key(key, bucket_count_);
    std::int32_t& head = bucket_heads_[static_cast<std::size_t>(hashes.bucket)];
    std::int32_t visited = 0;
    for (std::int32_t node = head; node >= 0; node = node_next_[static_cast<std::size_t>(node)]) {
        ++visited;
        const auto n = static_cast<std::size_t>(node);
        if (node_checks_[n] == hashes.check && node_keys_[n] == key) {
            node_values_[n] = value;
            return visited;
        }
    }
    // Reserve every column first so that an allocation failure leaves them all the same length.
    const std::size_t grown = node_keys_.size() + 1;
    if (grown > node_keys_.capacity()) {
        const std::size_t capacity = grown * 2;
        node_keys_.reserve(capacity);
        node_values_.reserve(capacity);
        node_next_.reserve(capacity);
        node_checks_.reserve(capacity);
    }
    const std::int32_t fresh = node_count();
    node_keys_.push_back(key);
    node_values_.push_back(value);
    node_next_.push_back(head);
    node_checks_.push_back(hashes.check);
    head = fresh;
    return visited;
}

std::int32_t key_index::find(std::string_view key) {
    const located found = locate(key);
    add_saturating(probe_counter_, found.visited);
    return found.node < 0 ? -1 : node_values_[static_cast<std::size_t>(found.node)];
}

std::int32_t key_index::find_counting_into(std::string_view key, std::int32_t& probes) const {
    const located found = locate(key);
    add_saturating(probes, found.visited);
    return found.node < 0 ? -1 : node_values_[static_cast<std::size_t>(found.node)];
}

std::int32_t key_index::find_uncounted(std::string_view key) const {
    const located found = locate(key);
    return found.node < 0 ? -1 : node_values_[static_cast<std::size_t>(found.node)];
}

void key_index::add_probes(std::int64_t count) { add_saturating(probe_counter_, count); }

void key_index::clear_nodes() {
    std::vector<std::string>().swap(node_keys_);
    std::vector<std::int32_t>().swap(node_values_);
    std::vector<std::int32_t>().swap(node_next_);
    std::vector<std::uint32_t>().swap(node_checks_);
    bucket_heads_.assign(static_cast<std::size_t>(bucket_count_), -1);
}

}  // namespace nevrane
