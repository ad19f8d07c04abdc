#pragma once
// Undoing a commit that runs out of memory part-way, so that the allocation failure reaches the
// caller with the store exactly as it was before the commit began.
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/store/key_list.h"
#include "nevrane/retained/store/retained_resource_store.h"

namespace nevrane {

// Remembers the store's table sizes and counters when made, and while alive has the store log
// the index values it overwrites. Unless commit() is called first, the destructor puts the store
// back: rows appended since are dropped, index nodes added since removed, overwritten index
// values and rewritten owner rows restored. Putting back allocates nothing and cannot fail.
class retained_resource_store::commit_rollback {
public:
    explicit commit_rollback(retained_resource_store& store);
    ~commit_rollback();
    commit_rollback(const commit_rollback&) = delete;
    commit_rollback& operator=(const commit_rollback&) = delete;

    // Copies an owner's row and its command slots, before an update rewrites them in place.
    void keep_owner(std::int32_t row);
    // The commit went through: nothing is put back.
    void commit() noexcept;

private:
    struct kept_command {
        std::int32_t sequence;
        std::int32_t resource_generation, paint_ref, image_ref, glyph_ref, clip_ref, transform_ref;
    };
    struct kept_owner {
        std::int32_t row, generation, first_sequence, last_sequence, command_count;
        std::vector<kept_command> commands;  // slots offset .. offset + command_count - 1
        key_list texts;                      // key, kind and resource id of each kept command, in that order
    };

    void put_back() noexcept;

    retained_resource_store& store_;
    std::int32_t paints_, images_, glyphs_, clips_, transforms_, owners_, slots_;
    std::int32_t index_nodes_, index_probes_;
    std::int32_t command_count_, payload_bytes_;
    std::vector<index_overwrite> overwrites_;
    std::vector<kept_owner> kept_owners_;
    std::vector<index_overwrite>* outer_log_;  // an enclosing rollback's, put back at the end
    bool committed_ = false;
};

}  // namespace nevrane
