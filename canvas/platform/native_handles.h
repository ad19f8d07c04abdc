#pragma once
// Opaque handles of the window system's objects. The shared canvas code stores and compares them
// but never looks inside; each backend decides what the number means.
#include <cstdint>

namespace nevrane {

enum class native_window : std::uintptr_t { none = 0 };
enum class native_surface : std::uintptr_t { none = 0 };  // what a context draws into
enum class native_context : std::uintptr_t { none = 0 };  // an OpenGL rendering context
enum class native_monitor : std::uintptr_t { none = 0 };
enum class native_memory_surface : std::uintptr_t { none = 0 };  // layered output target
enum class native_bitmap : std::uintptr_t { none = 0 };          // layered output pixels
enum class native_text_block : std::uintptr_t { none = 0 };      // text waiting for the clipboard

}  // namespace nevrane
