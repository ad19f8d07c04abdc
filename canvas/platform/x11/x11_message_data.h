#pragma once
// What the X11 backend keeps beside a queued message: the data that the window procedure asks
// the platform for while that message is dispatched (what a key typed, touch contacts, the pen,
// an input-method string, a drop).
#include "canvas/platform/input_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nevrane {

struct x11_message_data {
    std::uintptr_t extra_information = 0;
    std::string typed;  // UTF-8 text a key press typed, for its character messages
    std::vector<touch_contact> touches;
    bool pointer_known = false;
    std::uint32_t pointer_id = 0;
    pointer_device device = pointer_device::other;
    pen_sample pen;
    composition_part part = composition_part::composition;
    std::u16string composition;
    unsigned long drop_target = 0;  // the window dropped on
    unsigned long drop_source = 0;  // the drag source window
    std::vector<std::u16string> dropped_paths;
};

// The lparam of touch messages and the wparam of drop messages from this backend: the data is
// the dispatched message's own.
inline constexpr std::intptr_t x11_touch_data_token = 0x70C4;
inline constexpr std::uintptr_t x11_drop_data_token = 0xD409;

}  // namespace nevrane
