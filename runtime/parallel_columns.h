#pragma once
// Tables kept as parallel columns, one growable array per field, all of the same length.
#include <cstddef>
#include <type_traits>

namespace nevrane {

// Gives every column room for one more row before any is written: the appends that follow only
// move values in, so running out of memory can never leave the columns of unequal length.
template <typename... Columns>
void make_room_for_row(Columns&... columns) {
    auto grow = [](auto& column) {
        if (column.size() == column.capacity()) column.reserve(column.size() < 8 ? 8 : column.size() * 2);
    };
    (grow(columns), ...);
}

// Drops every row from `rows` on, as when they were never appended; frees nothing and never throws.
template <typename... Columns>
void truncate_columns(std::size_t rows, Columns&... columns) noexcept {
    auto cut = [rows](auto& column) {
        if (column.size() > rows) column.erase(column.begin() + static_cast<std::ptrdiff_t>(rows), column.end());
    };
    (cut(columns), ...);
}

// Empties every column and hands its memory back, not only its elements.
template <typename... Columns>
void clear_columns(Columns&... columns) {
    ((std::remove_reference_t<decltype(columns)>().swap(columns)), ...);
}

}  // namespace nevrane
