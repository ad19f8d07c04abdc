#pragma once
#include <memory>

namespace nevrane {

// Identifies one store instance: prepared work keeps a copy and compares handle targets, so a
// second store of the same surface is still another store.
struct store_token {};

using store_token_handle = std::shared_ptr<const store_token>;

}  // namespace nevrane
