#pragma once
// Appending one row to a table kept as parallel columns without ever leaving them uneven.
#include <utility>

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

}  // namespace nevrane
