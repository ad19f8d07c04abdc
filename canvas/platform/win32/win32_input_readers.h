#pragma once
// The system calls that read touch and pointer input. They came after the oldest system the
// program declares (and Wine lacks some), so they are loaded by name; tests replace them to feed
// crafted input, as neither Wine nor a machine without a touch screen or pen produces any.
#include "canvas/platform/win32/win32_platform.h"

#include <cstdint>

namespace nevrane {

// One touch input as the system hands it out (48 bytes on 64-bit systems).
struct win32_touch_input {
    LONG x;  // hundredths of a screen pixel
    LONG y;
    HANDLE source;
    DWORD id;
    DWORD flags;
    DWORD mask;
    DWORD time;
    ULONG_PTR extra_information;
    DWORD contact_width;
    DWORD contact_height;
};

// The pointer information that begins every pointer record.
struct win32_pointer_info {
    DWORD type;
    UINT32 id;
    UINT32 frame_id;
    UINT32 flags;
    HANDLE source_device;
    HWND target;
    POINT pixel_location;
    POINT himetric_location;
    POINT pixel_location_raw;
    POINT himetric_location_raw;
    DWORD time;
    UINT32 history_count;
    INT32 input_data;
    DWORD key_states;
    UINT64 performance_count;
    DWORD button_change_type;
};

// A pen's pointer record.
struct win32_pen_info {
    win32_pointer_info pointer;
    UINT32 pen_flags;
    UINT32 pen_mask;  // bit 0: pressure is valid
    UINT32 pressure;  // 0..1024
    UINT32 rotation;
    INT32 tilt_x;
    INT32 tilt_y;
};

// System pointer types.
inline constexpr DWORD win32_pointer_touch = 2;
inline constexpr DWORD win32_pointer_pen = 3;
inline constexpr DWORD win32_pointer_mouse = 4;

struct win32_input_readers {
    BOOL(WINAPI* get_touch_input_info)(HANDLE, UINT, win32_touch_input*, int) = nullptr;
    BOOL(WINAPI* close_touch_input_handle)(HANDLE) = nullptr;
    BOOL(WINAPI* get_pointer_type)(UINT32, DWORD*) = nullptr;
    BOOL(WINAPI* get_pointer_pen_info)(UINT32, win32_pen_info*) = nullptr;
};

// The readers the backend calls: the system's, looked up on first use, or a test's.
win32_input_readers& Win32InputReaders();

}  // namespace nevrane
