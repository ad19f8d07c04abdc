#pragma once
// What the shared accessibility bridge hands a backend to publish, and what comes back.
#include "nevrane/canvas/accessibility.h"
#include "canvas/platform/native_handles.h"

#include <cstdint>
#include <string>

namespace nevrane {

// The backend's object for one root or element, as accessibility clients see it.
enum class native_accessible : std::uintptr_t { none = 0 };

// One root (element 0) or element, with texts in UTF-16.
struct accessible_description {
    std::int32_t window_id = 0;
    std::int32_t element = 0;  // 0 for the window's root, else the element's id
    accessible_role role = accessible_role::group;
    std::u16string name;
    std::u16string description;
    accessible_bounds bounds;  // client-area pixels; the whole client area for a root
};

// A client asked to invoke this element.
struct accessible_invocation {
    std::int32_t window_id = 0;
    std::int32_t element = 0;
};

}  // namespace nevrane
