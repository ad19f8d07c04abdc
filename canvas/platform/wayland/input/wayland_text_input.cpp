// Input methods on Wayland through text-input-v3: the pre-edit and the committed text of each
// done event become the canvas's composition and typed text, and the caret's rectangle is told
// to the compositor so that candidate windows keep out of it.
#include "canvas/platform/wayland/wayland_platform.h"

#include "nevrane/runtime/unicode_text.h"

#include <algorithm>
#include <utility>

namespace nevrane {

namespace {

wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

const zwp_text_input_v3_listener kTextInputListener = {
    [](void* data, zwp_text_input_v3*, wl_surface* surface) { Backend(data).on_text_input_focus(surface, true); },
    [](void* data, zwp_text_input_v3*, wl_surface* surface) { Backend(data).on_text_input_focus(surface, false); },
    [](void* data, zwp_text_input_v3*, const char* text, std::int32_t begin, std::int32_t) {
        Backend(data).on_preedit(text, begin);
    },
    [](void* data, zwp_text_input_v3*, const char* text) { Backend(data).on_commit_string(text); },
    [](void*, zwp_text_input_v3*, std::uint32_t, std::uint32_t) {},
    [](void* data, zwp_text_input_v3*, std::uint32_t) { Backend(data).on_text_input_done(); },
};

}  // namespace

void wayland_platform::create_text_input() {
    if (text_input_manager_ == nullptr || seat_ == nullptr || text_input_ != nullptr) return;
    text_input_ = zwp_text_input_manager_v3_get_text_input(text_input_manager_, seat_);
    zwp_text_input_v3_add_listener(text_input_, &kTextInputListener, this);
}

void wayland_platform::on_text_input_focus(wl_surface* surface, bool entered) {
    const native_window window = window_of(surface);
    if (entered) {
        text_input_window_ = window;
        if (window == native_window::none) return;
        zwp_text_input_v3_enable(text_input_);
        zwp_text_input_v3_set_content_type(text_input_, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                           ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
        if (const wayland_window_state* state = state_of(window)) send_caret_rectangle(*state);
        zwp_text_input_v3_commit(text_input_);
        return;
    }
    if (text_input_window_ == native_window::none) return;
    const native_window left = text_input_window_;
    text_input_window_ = native_window::none;
    zwp_text_input_v3_disable(text_input_);
    zwp_text_input_v3_commit(text_input_);
    if (composing_) {
        composing_ = false;
        OnCompositionEnded(left);
    }
    pending_preedit_.reset();
    pending_commit_.reset();
}

void wayland_platform::on_preedit(const char* text, std::int32_t caret) {
    pending_preedit_ = clean_input_method_text(text, caret);
}

void wayland_platform::on_commit_string(const char* text) {
    pending_commit_ = clean_input_method_text(text, -1).text;
}

void wayland_platform::on_text_input_done() {
    // A done applies what came before it as one change: the commit first, then the new pre-edit
    // (none when the event brought none).
    const std::optional<std::string> commit = std::exchange(pending_commit_, std::nullopt);
    const std::optional<wayland_pending_text> preedit = std::exchange(pending_preedit_, std::nullopt);
    const native_window window = text_input_window_;
    if (state_of(window) == nullptr) return;
    if (commit && !commit->empty()) {
        if (composing_) {
            composing_ = false;
            OnCompositionCommitted(window, *commit);
        } else {
            for (const char32_t c : utf8_to_code_points_lenient(*commit)) OnText(window, c);
        }
    }
    if (preedit && !preedit->text.empty()) {
        if (!composing_) {
            composing_ = true;
            OnCompositionStarted(window);
        }
        OnCompositionChanged(window, preedit->text, preedit->caret);
    } else if (composing_) {
        composing_ = false;
        OnCompositionEnded(window);
    }
}

void wayland_platform::place_input_method_windows(native_window window, screen_point composition,
                                                  screen_point candidate) {
    wayland_window_state* state = state_of(window);
    if (state == nullptr) return;
    state->caret_x = composition.x;
    state->caret_y = composition.y;
    state->caret_height = std::max(candidate.y - composition.y, 1);
    if (text_input_ == nullptr || text_input_window_ != window) return;
    send_caret_rectangle(*state);
    zwp_text_input_v3_commit(text_input_);
}

void wayland_platform::send_caret_rectangle(const wayland_window_state& state) {
    if (text_input_ == nullptr || state.caret_height <= 0) return;
    // The program's caret is in physical pixels; the input method places its window in logical
    // units: the rectangle covers every logical unit the caret touches.
    const std::int32_t top = wayland_logical_position(state.caret_y, state.scale);
    const std::int32_t bottom = wayland_logical_minimum(state.caret_y + state.caret_height, state.scale);
    zwp_text_input_v3_set_cursor_rectangle(text_input_, wayland_logical_position(state.caret_x, state.scale), top, 1,
                                           std::max(bottom - top, 1));
}

}  // namespace nevrane
