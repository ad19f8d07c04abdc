// Layered output on Win32: a bottom-up 32-bit section in a memory device context, handed to the
// window manager with per-pixel alpha.
#include "canvas/platform/win32/win32_platform.h"

namespace nevrane {

namespace {
// Keeps an off-screen image and shows it as the content of a layered window. A caller creates a
// surface and a bitmap, selects the bitmap into the surface, writes pixels through the returned
// pointer and calls present_layered. The bitmap that selection returns should be selected back
// before deletion, as GDI does not delete a bitmap still selected into a context.
HDC AsMemoryDc(native_memory_surface surface) { return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(surface)); }
HBITMAP AsBitmap(native_bitmap bitmap) { return reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(bitmap)); }
native_bitmap AsNativeBitmap(HGDIOBJ bitmap) {
    return static_cast<native_bitmap>(reinterpret_cast<std::uintptr_t>(bitmap));
}
}  // namespace

native_memory_surface win32_platform::create_layered_memory_surface() {
    return static_cast<native_memory_surface>(reinterpret_cast<std::uintptr_t>(CreateCompatibleDC(nullptr)));
}

void win32_platform::delete_layered_memory_surface(native_memory_surface surface) {
    if (surface != native_memory_surface::none) DeleteDC(AsMemoryDc(surface));
}

// The pixels belong to the bitmap and go away with it, so the pointer must not be used after
// delete_layered_bitmap.
native_bitmap win32_platform::create_layered_bitmap(int width, int height, void** pixels) {
    *pixels = nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom row first, as OpenGL reads it back
    info.bmiHeader.biPlanes = 1;
    // Four bytes per pixel leave rows without padding: a width of 100 gives rows of 400 bytes.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
    return AsNativeBitmap(bitmap);
}

void win32_platform::delete_layered_bitmap(native_bitmap bitmap) {
    if (bitmap != native_bitmap::none) DeleteObject(AsBitmap(bitmap));
}

native_bitmap win32_platform::select_layered_bitmap(native_memory_surface surface, native_bitmap bitmap) {
    HGDIOBJ previous = SelectObject(AsMemoryDc(surface), AsBitmap(bitmap));
    if (previous == nullptr || previous == HGDI_ERROR) return native_bitmap::none;
    return AsNativeBitmap(previous);
}

bool win32_platform::present_layered(native_window window, native_memory_surface surface, int width, int height) {
    HWND handle = AsHwnd(window);
    RECT rect{};
    // The window's present corner becomes the destination, so presenting can resize the window but
    // does not move it.
    if (!GetWindowRect(handle, &rect)) return false;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return false;
    POINT destination{rect.left, rect.top};
    SIZE size{width, height};
    POINT source{0, 0};
    // The constant alpha of 255 leaves each pixel's own alpha unscaled. AC_SRC_ALPHA expects
    // colours already multiplied by alpha: pure red at alpha 128 is stored as red 128.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL updated =
        UpdateLayeredWindow(handle, screen, &destination, &size, AsMemoryDc(surface), &source, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
    return updated != FALSE;
}

}  // namespace nevrane
