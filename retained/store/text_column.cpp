/*
 * Keeps a column of texts in one byte buffer, with an offset, length and room for each row. A
 * rewrite reuses the row's room or moves the row to the end, leaving a hole that compaction later
 * packs away. Callers make room before push_back, which cannot report a failed allocation.
 */
#include "nevrane/retained/store/text_column.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace nevrane {
namespace {

// Spans keep length and room in 32 bits, so the casts would cut a longer text.
void check_length(std::size_t bytes) {
    if (bytes > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text column: text too long");
}

}  // namespace

// Compacts only if at least half the buffer is unused and that covers the request. With size and
// capacity 100 and 40 in use, a request for 50 compacts; one for 70 reserves 200.
void text_column::make_room_for_bytes(std::size_t bytes) {
    if (bytes_.capacity() - bytes_.size() >= bytes) return;
    const std::size_t unused = bytes_.size() - room_in_use_;
    if (unused * 2 >= bytes_.size() && unused >= bytes) {
        compact();
        if (bytes_.capacity() - bytes_.size() >= bytes) return;
    }
    bytes_.reserve(std::max(bytes_.size() + bytes, bytes_.capacity() * 2));
}

void text_column::compact() {
    std::string packed;
    packed.reserve(std::max(bytes_.capacity(), room_in_use_));
    std::vector<std::size_t> offsets;
    offsets.reserve(rows_.size());
    for (const span& s : rows_) {
        offsets.push_back(packed.size());
        // The full room is copied, not just the length, so restore can still put back a longer
        // earlier text.
        packed.append(bytes_, s.offset, s.room);
    }
    // Nothing below allocates: the rows move to the new buffer all at once.
    for (std::size_t row = 0; row < rows_.size(); ++row) rows_[row].offset = offsets[row];
    bytes_.swap(packed);
}

void text_column::make_room_for_text(std::size_t bytes) {
    check_length(bytes);
    make_room_for_bytes(bytes);
}

// Both buffers must have room already: an allocation failing inside a noexcept function ends the
// program.
void text_column::push_back(std::string_view text) noexcept {
    const span s{bytes_.size(), static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(text.size())};
    bytes_.append(text);
    rows_.push_back(s);
    room_in_use_ += text.size();
}

void text_column::assign(std::size_t row, std::string_view text) {
    span& s = rows_[row];
    if (text.size() <= s.room) {
        if (!text.empty()) std::memcpy(bytes_.data() + s.offset, text.data(), text.size());
        s.length = static_cast<std::uint32_t>(text.size());
        return;
    }
    check_length(text.size());
    make_room_for_bytes(text.size());
    const std::size_t offset = bytes_.size();
    bytes_.append(text);
    // A 6-byte text replacing a row with room 4 adds 2; the old 4 bytes become unused.
    room_in_use_ += text.size() - s.room;
    s = {offset, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(text.size())};
}

void text_column::restore(std::size_t row, std::string_view text) noexcept {
    span& s = rows_[row];
    const std::size_t length = std::min<std::size_t>(text.size(), s.room);
    if (length > 0) std::memcpy(bytes_.data() + s.offset, text.data(), length);
    s.length = static_cast<std::uint32_t>(length);
}

void text_column::truncate(std::size_t rows) noexcept {
    while (rows_.size() > rows) {
        const span s = rows_.back();
        rows_.pop_back();
        room_in_use_ -= s.room;
        // A row appended last ends the buffer: its bytes go with it.
        if (s.offset + s.room == bytes_.size()) bytes_.resize(s.offset);
    }
}

// Swapping with empty containers gives the memory back, which their own clear() need not do.
void text_column::clear() {
    std::string().swap(bytes_);
    std::vector<span>().swap(rows_);
    room_in_use_ = 0;
}

}  // namespace nevrane
