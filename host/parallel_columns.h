#pragma once
// Tables kept as parallel columns: appending one row without ever leaving the columns uneven
// (the runtime's helper), and finding a row by its key column.
#include "runtime/parallel_columns.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nevrane {

// The first row whose key equals `key`, or -1.
inline std::int32_t first_row_of(const std::vector<std::string>& keys, const std::string& key) {
    for (std::size_t row = 0; row < keys.size(); ++row) {
        if (keys[row] == key) return static_cast<std::int32_t>(row);
    }
    return -1;
}

}  // namespace nevrane
