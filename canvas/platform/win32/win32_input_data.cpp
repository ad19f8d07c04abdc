// Touch, pointer, pen, input-method and drop data of the message being dispatched, read through
// the system's calls for the shared window procedure.
#include "canvas/platform/win32/win32_input_readers.h"

#include <imm.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace nevrane {

// Copies what the system holds behind a message into the canvas's own types. Touch and pointer
// reads go through the table of Win32InputReaders and fail when an entry is null; input-method and
// drop reads call the system directly. Strings and paths take two steps, first the size and then
// the content into the caller's buffer. Touch data and drops stay open across reads until
// close_touch_data or finish_drop ends them. The assertion guards the touch record's layout, which
// must match what the system writes.
static_assert(sizeof(win32_touch_input) == 48, "touch inputs are 48 bytes");

// Filled once, on the first call, then shared by reference, so a replaced entry is used by later
// reads. Callers test an entry for null before calling it.
win32_input_readers& Win32InputReaders() {
    static win32_input_readers readers = [] {
        win32_input_readers loaded;
        // Only looks up the loaded module and takes no reference, so there is nothing to free.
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

namespace {

HANDLE AsHandle(message_lparam value) { return reinterpret_cast<HANDLE>(value); }
HDROP AsDrop(message_wparam value) { return reinterpret_cast<HDROP>(value); }

DWORD CompositionFlag(composition_part part) { return part == composition_part::result ? GCS_RESULTSTR : GCS_COMPSTR; }

}  // namespace

// The value belongs to the last message this thread retrieved, so it must be read while that
// message is being handled.
std::uintptr_t win32_platform::message_extra_information() {
    return static_cast<std::uintptr_t>(GetMessageExtraInfo());
}

// The caller provides room for count contacts; they are written only once the whole read has
// succeeded.
bool win32_platform::read_touch_contacts(message_lparam touch, touch_contact* contacts, std::size_t count) {
    const win32_input_readers& readers = Win32InputReaders();
    // A touch message carries its contact count in a 16-bit word, so a larger count cannot belong
    // to one.
    if (readers.get_touch_input_info == nullptr || count == 0 || count > 0xFFFF) return false;
    std::vector<win32_touch_input> inputs(count, win32_touch_input{});
    if (!readers.get_touch_input_info(AsHandle(touch), static_cast<UINT>(count), inputs.data(),
                                      static_cast<int>(sizeof(win32_touch_input)))) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Coordinates stay in hundredths of a pixel: an x of 12345 means 123.45 on the screen.
        contacts[i] = {inputs[i].x, inputs[i].y, inputs[i].id, inputs[i].flags};
    }
    return true;
}

// Reading does not close the data, so this call is needed after a failed read too.
void win32_platform::close_touch_data(message_lparam touch) {
    const win32_input_readers& readers = Win32InputReaders();
    if (readers.close_touch_input_handle != nullptr) readers.close_touch_input_handle(AsHandle(touch));
}

bool win32_platform::pointer_device_of(std::uint32_t pointer_id, pointer_device& device) {
    const win32_input_readers& readers = Win32InputReaders();
    DWORD type = 0;
    if (readers.get_pointer_type == nullptr || !readers.get_pointer_type(pointer_id, &type)) return false;
    switch (type) {
        case win32_pointer_mouse:
            device = pointer_device::mouse;
            break;
        case win32_pointer_touch:
            device = pointer_device::touch;
            break;
        case win32_pointer_pen:
            device = pointer_device::pen;
            break;
        default:
            // An unlisted type still counts as read; false is kept for a type that could not be
            // obtained.
            device = pointer_device::other;
            break;
    }
    return true;
}

bool win32_platform::read_pen(std::uint32_t pointer_id, pen_sample& pen) {
    const win32_input_readers& readers = Win32InputReaders();
    win32_pen_info info{};
    if (readers.get_pointer_pen_info == nullptr || !readers.get_pointer_pen_info(pointer_id, &info)) return false;
    // Pressure is copied even when this bit is clear, so has_pressure must be checked before using
    // it.
    pen.has_pressure = (info.pen_mask & 1u) != 0;
    pen.pressure = info.pressure;
    return true;
}

// Returns -1 without an input context. The system reports errors as negative sizes, which become
// 0, the same as an empty string. The size is in bytes: 6 means three UTF-16 units.
std::int64_t win32_platform::composition_string_bytes(native_window window, composition_part part) {
    const HWND hwnd = AsHwnd(window);
    const HIMC context = ImmGetContext(hwnd);
    if (context == nullptr) return -1;
    const LONG size = ImmGetCompositionStringW(context, CompositionFlag(part), nullptr, 0);
    ImmReleaseContext(hwnd, context);
    return std::max<LONG>(size, 0);
}

std::int64_t win32_platform::read_composition_string(native_window window, composition_part part, std::uint16_t* units,
                                                     std::size_t byte_limit) {
    const HWND hwnd = AsHwnd(window);
    const HIMC context = ImmGetContext(hwnd);
    if (context == nullptr) return 0;
    // The limit is in bytes and capped at the largest LONG, the type of the result. No terminator
    // is written, so the caller must go by the returned size.
    const LONG read = ImmGetCompositionStringW(context, CompositionFlag(part), units,
                                               static_cast<DWORD>(std::min<std::size_t>(byte_limit, 0x7FFFFFFF)));
    ImmReleaseContext(hwnd, context);
    return std::max<LONG>(read, 0);
}

void win32_platform::place_input_method_windows(native_window window, screen_point composition,
                                                screen_point candidate) {
    const HWND hwnd = AsHwnd(window);
    const HIMC context = ImmGetContext(hwnd);
    if (context == nullptr) return;
    COMPOSITIONFORM composition_form{};
    composition_form.dwStyle = CFS_POINT;
    composition_form.ptCurrentPos = {composition.x, composition.y};
    ImmSetCompositionWindow(context, &composition_form);
    // The candidate list opens below the caret and keeps out of its rectangle.
    CANDIDATEFORM candidate_form{};
    candidate_form.dwIndex = 0;
    candidate_form.dwStyle = CFS_EXCLUDE;
    candidate_form.ptCurrentPos = {candidate.x, candidate.y};
    // A strip one pixel wide, from the composition point down to the candidate point: (100, 40)
    // and (100, 60) give {100, 40, 101, 60}.
    candidate_form.rcArea = {composition.x, composition.y, composition.x + 1, candidate.y};
    ImmSetCandidateWindow(context, &candidate_form);
    ImmReleaseContext(hwnd, context);
}

std::uint32_t win32_platform::dropped_file_count(message_wparam drop) {
    // This index asks for the number of files instead of a path.
    return DragQueryFileW(AsDrop(drop), 0xFFFFFFFFu, nullptr, 0);
}

std::uint32_t win32_platform::dropped_path_length(message_wparam drop, std::uint32_t index) {
    return DragQueryFileW(AsDrop(drop), index, nullptr, 0);
}

// Capacity counts the terminator, which dropped_path_length leaves out: a path of 10 units needs a
// capacity of 11.
std::uint32_t win32_platform::read_dropped_path(message_wparam drop, std::uint32_t index, std::uint16_t* units,
                                                std::uint32_t capacity) {
    return DragQueryFileW(AsDrop(drop), index, reinterpret_cast<wchar_t*>(units), capacity);
}

// Frees the drop's memory, so counts and paths must be read before this. The flag is ignored.
void win32_platform::finish_drop(message_wparam drop, bool) { DragFinish(AsDrop(drop)); }

}  // namespace nevrane
