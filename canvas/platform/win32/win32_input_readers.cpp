// The system's touch and pointer readers, looked up by name on first use.
#include "canvas/platform/win32/win32_input_readers.h"

namespace nevrane {

// Fills the table of touch and pointer calls from user32 on the first call and then hands every
// caller the same modifiable object, so a replaced entry affects later reads. The assertion checks
// the hand-declared touch record against the size the table's users rely on.
static_assert(sizeof(win32_touch_input) == 48, "touch inputs are 48 bytes");

win32_input_readers& Win32InputReaders() {
    static win32_input_readers readers = [] {
        win32_input_readers loaded;
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        loaded.get_touch_input_info = LoadByName<decltype(loaded.get_touch_input_info)>(user32, "GetTouchInputInfo");
        loaded.close_touch_input_handle =
            LoadByName<decltype(loaded.close_touch_input_handle)>(user32, "CloseTouchInputHandle");
        loaded.get_pointer_type = LoadByName<decltype(loaded.get_pointer_type)>(user32, "GetPointerType");
        loaded.get_pointer_pen_info = LoadByName<decltype(loaded.get_pointer_pen_info)>(user32, "GetPointerPenInfo");
        return loaded;
    }();
    return readers;
}

}  // namespace nevrane
