#pragma once
// A table column of texts kept in one byte buffer. A full store holds tens of thousands of
// command keys of a few hundred bytes each; one allocation per text costs a malloc and a free on
// every commit, and scatters the texts over the heap where each read is a cache miss of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nevrane {

class text_column {
public:
    // Rows, their room and growing the room: what make_room_for_row asks of every column.
    std::size_t size() const { return rows_.size(); }
    std::size_t capacity() const { return rows_.capacity(); }
    void reserve(std::size_t rows) { rows_.reserve(rows); }

    std::string_view operator[](std::size_t row) const {
        const span& s = rows_[row];
        return std::string_view(bytes_).substr(s.offset, s.length);
    }

    // Makes room for `bytes` more text, so that the next push_back of a text no longer than that
    // cannot fail. Call it before any other column of the row grows.
    void make_room_for_text(std::size_t bytes);

    // Appends a row. Room for the row and its text must have been made; then it never throws.
    void push_back(std::string_view text) noexcept;

    // Rewrites a row's text: in place when it fits the room the row already has, else at the end
    // of the buffer, which may allocate (and leaves the row as it was if that fails).
    void assign(std::size_t row, std::string_view text);

    // Puts back a text the row held before later assigns. A row's room never shrinks, so the
    // text fits where the row is now, and nothing is allocated.
    void restore(std::size_t row, std::string_view text) noexcept;

    // Drops every row from `rows` on; frees nothing and never throws.
    void truncate(std::size_t rows) noexcept;

    // Empties the column and hands its memory back.
    void clear();

private:
    struct span {
        std::size_t offset;
        std::uint32_t length;
        std::uint32_t room;  // bytes reserved for the row from offset on; never less than length
    };

    // Copies every row's room into a new buffer, leaving out the bytes no row holds any more.
    void compact();
    // Compacts instead of letting the buffer grow while half its bytes or more are unused.
    void make_room_for_bytes(std::size_t bytes);

    std::string bytes_;
    std::vector<span> rows_;
    std::size_t room_in_use_ = 0;  // the sum of every row's room
};

}  // namespace nevrane
