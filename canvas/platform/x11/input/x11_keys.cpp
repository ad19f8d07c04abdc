/*
 * Turns an X keysym into the canvas's key code by value alone, with no state and no call to the
 * server. Runs of neighbouring keysyms (letters, digits, function keys, keypad digits) are mapped
 * by arithmetic first, and what is left goes through a switch. Several keysyms may share one code,
 * and an unlisted one gives key_code::none.
 */
#include "canvas/platform/x11/input/x11_keys.h"

#include <X11/keysym.h>

namespace nevrane {

namespace {

// Holds only while the key_code values of a run are consecutive and in keysym order: XK_c is 2
// past XK_a, so the result is key_code::a plus 2. Inserting an enumerator inside a run would shift
// the keys after it.
key_code Offset(key_code first, unsigned long offset) {
    return static_cast<key_code>(static_cast<unsigned>(first) + offset);
}

}  // namespace

key_code key_for_keysym(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return Offset(key_code::a, keysym - XK_a);
    // Capitals give the same codes as small letters, so Shift or Caps Lock does not change the
    // key.
    if (keysym >= XK_A && keysym <= XK_Z) return Offset(key_code::a, keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9) return Offset(key_code::digit_0, keysym - XK_0);
    if (keysym >= XK_F1 && keysym <= XK_F24) return Offset(key_code::f1, keysym - XK_F1);
    // Keypad digits keep codes apart from the main row. With Num Lock off the same keys send
    // XK_KP_Home and the like, which the switch joins with the ordinary navigation keys.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return Offset(key_code::keypad_0, keysym - XK_KP_0);
    // clang-format off
    switch (keysym) {
        case XK_BackSpace: return key_code::backspace;
        case XK_Tab:
        // Common layouts send this keysym for Shift+Tab, which would otherwise end as none.
        case XK_ISO_Left_Tab: return key_code::tab;
        case XK_Return:
        case XK_KP_Enter: return key_code::enter;
        // Left and right modifiers become one code, so the side is lost here.
        case XK_Shift_L:
        case XK_Shift_R: return key_code::shift;
        case XK_Control_L:
        case XK_Control_R: return key_code::control;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R: return key_code::alt;
        case XK_Pause: return key_code::pause;
        case XK_Caps_Lock: return key_code::caps_lock;
        case XK_Escape: return key_code::escape;
        case XK_space: return key_code::space;
        case XK_Prior:
        case XK_KP_Prior: return key_code::page_up;
        case XK_Next:
        case XK_KP_Next: return key_code::page_down;
        case XK_End:
        case XK_KP_End: return key_code::end;
        case XK_Home:
        case XK_KP_Home: return key_code::home;
        case XK_Left:
        case XK_KP_Left: return key_code::left;
        case XK_Up:
        case XK_KP_Up: return key_code::up;
        case XK_Right:
        case XK_KP_Right: return key_code::right;
        case XK_Down:
        case XK_KP_Down: return key_code::down;
        case XK_Print: return key_code::print_screen;
        case XK_Insert:
        case XK_KP_Insert: return key_code::insert;
        case XK_Delete:
        case XK_KP_Delete: return key_code::delete_key;
        case XK_Super_L:
        case XK_Super_R: return key_code::super;
        case XK_Menu: return key_code::menu;
        case XK_KP_Multiply: return key_code::keypad_multiply;
        case XK_KP_Add: return key_code::keypad_add;
        case XK_KP_Subtract: return key_code::keypad_subtract;
        case XK_KP_Decimal:
        // Some layouts put a separator on the keypad's decimal key.
        case XK_KP_Separator: return key_code::keypad_decimal;
        case XK_KP_Divide: return key_code::keypad_divide;
        case XK_Num_Lock: return key_code::num_lock;
        case XK_Scroll_Lock: return key_code::scroll_lock;
        // Punctuation is matched by its unshifted symbol only: XK_colon, for one, falls through to
        // none.
        case XK_semicolon: return key_code::semicolon;
        case XK_equal: return key_code::equals;
        case XK_comma: return key_code::comma;
        case XK_minus: return key_code::minus;
        case XK_period: return key_code::period;
        case XK_slash: return key_code::slash;
        case XK_grave: return key_code::grave;
        case XK_bracketleft: return key_code::left_bracket;
        case XK_backslash: return key_code::backslash;
        case XK_bracketright: return key_code::right_bracket;
        case XK_apostrophe: return key_code::apostrophe;
        default: return key_code::none;
    }
    // clang-format on
}

}  // namespace nevrane
