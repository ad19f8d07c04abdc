#pragma once
// Tables kept as parallel columns: appending one row without ever leaving the columns uneven,
// and finding a row by its key column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nevrane {

// Makes every column able to take one more element without allocating, growing geometrically.
// Once this returns, appending a row (moved texts, plain numbers) cannot throw, so a failed
// allocation leaves all columns as they were.
template <typename... Columns>
void make_room_for_row(Columns&... columns) {
    const auto grow = [](auto& column) {
        if (column.size() == column.capacity()) column.reserve(column.size() * 2 + 1);
    };
    (grow(columns), ...);
}

// The first row whose key equals `key`, or -1.
inline std::int32_t first_row_of(const std::vector<std::string>& keys, const std::string& key) {
    for (std::size_t row = 0; row < keys.size(); ++row) {
        if (keys[row] == key) return static_cast<std::int32_t>(row);
    }
    return -1;
}

}  // namespace nevrane
