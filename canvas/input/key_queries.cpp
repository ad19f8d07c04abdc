// The program's reads of the keyboard: presses counted between frames, keys and modifiers held.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/key_names.h"

#include <cstddef>

namespace nevrane {

namespace {

// After pumping, the target window when it holds the keyboard (open, focused and in front);
// null otherwise. Key records of a window without the keyboard answer nothing and are kept.
canvas_window* KeyboardWindow() {
    PumpMessages();
    canvas_window* window = CurrentWindow();
    if (window == nullptr || !window->open || !window->focused || window->window == native_window::none) {
        return nullptr;
    }
    return Platform().foreground_window() == window->window ? window : nullptr;
}

std::size_t Index(key_code key) { return static_cast<std::size_t>(key); }

}  // namespace

bool KeyPressed(const std::string& name) {
    canvas_window* window = KeyboardWindow();
    const key_code key = KeyForName(name);
    if (window == nullptr || key == key_code::none) return false;
    std::uint8_t& presses = window->key_presses[Index(key)];
    if (presses == 0) return false;
    --presses;
    return true;
}

bool KeyDown(const std::string& name) {
    const canvas_window* window = KeyboardWindow();
    const key_code key = KeyForName(name);
    return window != nullptr && key != key_code::none && window->keys_held[Index(key)];
}

std::uint32_t ModifiersHeld() {
    const canvas_window* window = KeyboardWindow();
    return window == nullptr ? 0 : static_cast<std::uint32_t>(window->modifiers);
}

}  // namespace nevrane
