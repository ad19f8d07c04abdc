// The pointer's client position and buttons from one XQueryPointer, so that both belong to the
// same moment.
#include "canvas/platform/x11/x11_platform.h"
#include "canvas/platform/x11/input/x11_pointer_buttons.h"

namespace nevrane {

bool x11_platform::read_pointer_state(native_window handle, screen_point& client, std::uint32_t& buttons) {
    const Window window = static_cast<Window>(handle);
    if (connection_ == nullptr || connection_->display() == nullptr || state_of(window) == nullptr) return false;
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // False when the pointer is on another screen: the window coordinates mean nothing then.
    if (!XQueryPointer(connection_->display(), window, &root, &child, &root_x, &root_y, &x, &y, &mask)) return false;
    client = {x, y};
    buttons = PointerButtonsOfState(mask);
    return true;
}

}  // namespace nevrane
