// Keys and typed text on Wayland: the compositor's keymap through xkbcommon, compose sequences
// (dead keys) for the locale, and key repeat done by the client at the compositor's rate.
#include "canvas/platform/wayland/wayland_platform.h"

#include "canvas/platform/wayland/input/wayland_keymap_file.h"
#include "canvas/platform/x11/input/x11_keys.h"
#include "nevrane/runtime/unicode_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace nevrane {

namespace {

// Linux key codes are X key codes less 8 (the scancode the X11 backend reports, too).
constexpr std::uint32_t kXkbKeycodeOffset = 8;

std::string ComposeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

void wayland_platform::release_keyboard_state() {
    if (compose_state_ != nullptr) xkb_compose_state_unref(compose_state_);
    if (compose_table_ != nullptr) xkb_compose_table_unref(compose_table_);
    if (key_state_ != nullptr) xkb_state_unref(key_state_);
    if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
    compose_state_ = nullptr;
    compose_table_ = nullptr;
    key_state_ = nullptr;
    keymap_ = nullptr;
}

void wayland_platform::on_keymap(std::uint32_t format, int fd, std::uint32_t size) {
    // A keymap that cannot be read, or one that does not compile, leaves the keyboard without
    // keys rather than ending the program.
    const std::optional<std::string> text = read_keymap_file(format, fd, size);
    close(fd);
    release_keyboard_state();
    if (!text) {
        std::fputs("window.canvas: the Wayland compositor sent a keymap that cannot be read\n", stderr);
        return;
    }
    if (xkb_ == nullptr) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (xkb_ != nullptr) {
        keymap_ = xkb_keymap_new_from_string(xkb_, text->c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    if (keymap_ == nullptr) {
        std::fputs("window.canvas: the Wayland compositor's keymap does not compile\n", stderr);
        return;
    }
    key_state_ = xkb_state_new(keymap_);
    compose_table_ = xkb_compose_table_new_from_locale(xkb_, ComposeLocale().c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (compose_table_ == nullptr) {
        compose_table_ = xkb_compose_table_new_from_locale(xkb_, "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    }
    if (compose_table_ != nullptr) compose_state_ = xkb_compose_state_new(compose_table_, XKB_COMPOSE_STATE_NO_FLAGS);
}

void wayland_platform::on_keyboard_enter(std::uint32_t serial, wl_surface* surface) {
    const native_window window = window_of(surface);
    if (window == native_window::none) return;
    input_serial_ = serial;
    // The window's focus is its toplevel's activated state (a seat may have no keyboard at all);
    // the keyboard only says where keys go.
    keyboard_window_ = window;
    keys_down_.clear();
}

void wayland_platform::on_keyboard_leave(wl_surface* surface) {
    const native_window window = window_of(surface);
    if (keyboard_window_ != window || window == native_window::none) {
        if (window == native_window::none) keyboard_window_ = native_window::none;
        return;
    }
    keyboard_window_ = native_window::none;
    keys_down_.clear();
    repeat_.active = false;
    if (compose_state_ != nullptr) xkb_compose_state_reset(compose_state_);
}

std::uint32_t wayland_platform::modifiers() const {
    if (key_state_ == nullptr) return 0;
    std::uint32_t bits = 0;
    if (xkb_state_mod_name_is_active(key_state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) {
        bits |= modifier_shift;
    }
    if (xkb_state_mod_name_is_active(key_state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) {
        bits |= modifier_control;
    }
    if (xkb_state_mod_name_is_active(key_state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) {
        bits |= modifier_alt;
    }
    return bits;
}

void wayland_platform::on_key(std::uint32_t serial, std::uint32_t key, std::uint32_t state) {
    const native_window window = keyboard_window_;
    if (state_of(window) == nullptr) return;
    input_serial_ = serial;
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    const bool repeat = down && keys_down_.count(key) != 0;
    if (down) {
        keys_down_.insert(key);
    } else {
        keys_down_.erase(key);
    }
    deliver_key(window, key, down, repeat);
    if (!down) {
        if (repeat_.active && repeat_.key == key) repeat_.active = false;
        return;
    }
    if (keymap_ != nullptr && repeat_rate_ > 0 && xkb_keymap_key_repeats(keymap_, key + kXkbKeycodeOffset)) {
        repeat_ = {window, key, std::chrono::steady_clock::now() + std::chrono::milliseconds(repeat_delay_), true};
    } else if (repeat_.active) {
        repeat_.active = false;
    }
}

void wayland_platform::deliver_key(native_window window, std::uint32_t key, bool down, bool repeat) {
    const xkb_keycode_t code = key + kXkbKeycodeOffset;
    key_input input;
    input.scancode = key;
    input.down = down;
    input.repeat = repeat;
    input.modifiers = modifiers();
    if (keymap_ != nullptr) {
        // The key's first symbol, whatever the modifiers: the key, not the character it types.
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap_, code, 0, 0, &symbols) > 0) {
            input.key = key_for_keysym(symbols[0]);
        }
    }
    // A modifier key's own bit is not among the modifiers held with it, as on X11.
    if (input.key == key_code::shift) input.modifiers &= ~modifier_shift;
    if (input.key == key_code::control) input.modifiers &= ~modifier_control;
    if (input.key == key_code::alt) input.modifiers &= ~modifier_alt;
    OnKey(window, input);
    if (!down || key_state_ == nullptr) return;

    std::string typed;
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(key_state_, code);
    xkb_compose_status status = XKB_COMPOSE_NOTHING;
    if (compose_state_ != nullptr && xkb_compose_state_feed(compose_state_, symbol) == XKB_COMPOSE_FEED_ACCEPTED) {
        status = xkb_compose_state_get_status(compose_state_);
    }
    char buffer[64] = {};
    if (status == XKB_COMPOSE_COMPOSED) {
        const int length = xkb_compose_state_get_utf8(compose_state_, buffer, sizeof buffer);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) typed.assign(buffer, static_cast<std::size_t>(length));
        xkb_compose_state_reset(compose_state_);
    } else if (status == XKB_COMPOSE_NOTHING) {
        const int length = xkb_state_key_get_utf8(key_state_, code, buffer, sizeof buffer);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) typed.assign(buffer, static_cast<std::size_t>(length));
    } else if (status == XKB_COMPOSE_CANCELLED) {
        xkb_compose_state_reset(compose_state_);
    }
    for (const char32_t c : utf8_to_code_points_lenient(typed)) OnText(window, c);
}

void wayland_platform::on_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                    std::uint32_t group) {
    if (key_state_ != nullptr) xkb_state_update_mask(key_state_, depressed, latched, locked, 0, 0, group);
}

void wayland_platform::on_repeat_info(std::int32_t rate, std::int32_t delay) {
    // Rate 0 turns repeat off; absurd values are held to what a keyboard can do.
    repeat_rate_ = std::clamp(rate, 0, 1000);
    repeat_delay_ = std::clamp(delay, 0, 10000);
    if (repeat_rate_ == 0) repeat_.active = false;
}

void wayland_platform::run_key_repeat() {
    if (!repeat_.active) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < repeat_.next) return;
    if (repeat_.window != keyboard_window_ || state_of(repeat_.window) == nullptr) {
        repeat_.active = false;
        return;
    }
    const auto interval = std::chrono::microseconds(1000000 / std::max(repeat_rate_, 1));
    // A late wake-up repeats once, not for every interval it missed.
    repeat_.next = std::max(repeat_.next + interval, now);
    deliver_key(repeat_.window, repeat_.key, true, true);
}

}  // namespace nevrane
