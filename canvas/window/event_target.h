#pragma once
// The record a neutral event function works on: found by the native window, with failures kept
// for the program's next canvas call instead of escaping into the backend.
#include "canvas/window/callback_failure.h"
#include "canvas/window/canvas_runtime.h"

namespace nevrane {

// Runs `handle_record` with the window's record when the canvas knows the window; answers
// `otherwise` when it does not or when the handler failed.
template <typename Result, typename Handle>
Result WithWindow(native_window handle, Result otherwise, Handle&& handle_record) noexcept {
    Result result = otherwise;
    GuardCallback([&] {
        canvas_window* window = FindWindowByHandle(handle);
        if (window != nullptr) result = handle_record(*window);
    });
    return result;
}

template <typename Handle>
void WithWindow(native_window handle, Handle&& handle_record) noexcept {
    GuardCallback([&] {
        canvas_window* window = FindWindowByHandle(handle);
        if (window != nullptr) handle_record(*window);
    });
}

}  // namespace nevrane
