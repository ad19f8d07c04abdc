// Device contexts, pixel formats and OpenGL contexts on WGL. A format number is the system's
// pixel-format index; the extension entry points are looked up by name on the current context.
#include "canvas/platform/win32/win32_platform.h"

#include "canvas/window/pixel_format.h"

#include <vector>

namespace nevrane {

namespace {

using choose_pixel_format_fn = BOOL(WINAPI*)(HDC, const int*, const FLOAT*, UINT, int*, UINT*);
using get_pixel_format_attributes_fn = BOOL(WINAPI*)(HDC, int, int, UINT, const int*, int*);

// The extension's numbers of the canvas's attribute names and pixel types; 0 for none.
int WglAttribute(int name) {
    namespace fa = format_attribute;
    switch (name) {
        case fa::draw_to_window:
            return 0x2001;
        case fa::support_opengl:
            return 0x2010;
        case fa::double_buffer:
            return 0x2011;
        case fa::pixel_type:
            return 0x2013;
        case fa::colour_bits:
            return 0x2014;
        case fa::red_bits:
            return 0x2015;
        case fa::green_bits:
            return 0x2017;
        case fa::blue_bits:
            return 0x2019;
        case fa::alpha_bits:
            return 0x201B;
        case fa::depth_bits:
            return 0x2022;
        case fa::stencil_bits:
            return 0x2023;
        case fa::framebuffer_srgb_capable:
            return 0x20A9;
        default:
            // Zero can stand for "none" because it also ends a list, so no real attribute has that
            // number. Both callers test for it and refuse the request.
            return 0;
    }
}
constexpr int kWglTypeRgba = 0x202B;
constexpr int kWglTypeColourIndex = 0x202C;

// Anything other than RGBA maps to colour index. CanvasPixelType is the reverse, applied to values
// that come back from a query.
int WglPixelType(int type) { return type == format_attribute::pixel_type_rgba ? kWglTypeRgba : kWglTypeColourIndex; }
int CanvasPixelType(int type) {
    return type == kWglTypeRgba ? format_attribute::pixel_type_rgba : format_attribute::pixel_type_colour_index;
}

// A name/value list ending in 0 in the extension's numbers; empty when a name has none.
std::vector<int> WglAttributeList(const int* attributes) {
    std::vector<int> wgl;
    // Walks the list in pairs. For example, {double_buffer, 1, colour_bits, 24, 0} becomes
    // {0x2011, 1, 0x2014, 24, 0}. A null list skips the loop and gives just the final 0, so an
    // absent list still differs from the empty vector that reports an unknown name.
    for (; attributes != nullptr && attributes[0] != 0; attributes += 2) {
        const int name = WglAttribute(attributes[0]);
        // One unknown name rejects the whole list; skipping it would quietly drop a requirement
        // the caller asked for.
        if (name == 0) return {};
        wgl.push_back(name);
        // The pixel type is the one attribute whose value needs translating too; the other values
        // pass through unchanged.
        wgl.push_back(attributes[0] == format_attribute::pixel_type ? WglPixelType(attributes[1]) : attributes[1]);
    }
    wgl.push_back(0);
    return wgl;
}

// Fields the canvas descriptor is not asked for, such as shifts and the accumulation buffer, stay
// zero from the initialisation. The size comes from the native structure, not from
// descriptor.size, since the system reads it to recognise the layout.
PIXELFORMATDESCRIPTOR NativeDescriptor(const pixel_format_descriptor& descriptor) {
    PIXELFORMATDESCRIPTOR native{};
    native.nSize = sizeof(native);
    native.nVersion = descriptor.version;
    native.dwFlags = descriptor.flags;
    native.iPixelType = descriptor.pixel_type;
    native.cColorBits = descriptor.colour_bits;
    native.cRedBits = descriptor.red_bits;
    native.cGreenBits = descriptor.green_bits;
    native.cBlueBits = descriptor.blue_bits;
    native.cAlphaBits = descriptor.alpha_bits;
    native.cDepthBits = descriptor.depth_bits;
    native.cStencilBits = descriptor.stencil_bits;
    native.iLayerType = descriptor.layer_type;
    return native;
}

pixel_format_descriptor RuntimeDescriptor(const PIXELFORMATDESCRIPTOR& native) {
    pixel_format_descriptor descriptor;
    descriptor.size = native.nSize;
    descriptor.version = native.nVersion;
    descriptor.flags = native.dwFlags;
    descriptor.pixel_type = native.iPixelType;
    descriptor.colour_bits = native.cColorBits;
    descriptor.red_bits = native.cRedBits;
    descriptor.green_bits = native.cGreenBits;
    descriptor.blue_bits = native.cBlueBits;
    descriptor.alpha_bits = native.cAlphaBits;
    descriptor.depth_bits = native.cDepthBits;
    descriptor.stencil_bits = native.cStencilBits;
    descriptor.layer_type = native.iLayerType;
    return descriptor;
}

}  // namespace

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the classic descriptor is 40 bytes");

// Opaque windows have a device context of their own (CS_OWNDC), so repeated calls give the same
// one. Translucent windows borrow a shared one, which has to go back through release_surface.
native_surface win32_platform::acquire_surface(native_window window) { return AsNativeSurface(GetDC(AsHwnd(window))); }

void win32_platform::release_surface(native_window window, native_surface surface) {
    ReleaseDC(AsHwnd(window), AsHdc(surface));
}

// WGL keeps the current context per thread, so the answer holds for the calling thread only.
current_binding win32_platform::current() {
    return {AsNativeSurface(wglGetCurrentDC()), AsNativeContext(wglGetCurrentContext())};
}

// Needs the opaque window class registered beforehand. A throwaway window is used because a
// window's pixel format can be set only once, and the real window's must wait for the strict
// choice. On success the probe context stays current until end_format_probe; on failure the steps
// already done are undone.
bool win32_platform::begin_format_probe() {
    // Closes a probe still open from an earlier call, whose handles would otherwise be overwritten
    // and lost.
    end_format_probe();
    probe_window_ = CreateWindowExW(0, kOpaqueWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (probe_window_ == nullptr) return false;
    probe_dc_ = GetDC(probe_window_);
    if (probe_dc_ == nullptr) {
        end_format_probe();
        return false;
    }
    const PIXELFORMATDESCRIPTOR descriptor = NativeDescriptor(LegacyPixelFormatDescriptor(24));
    const int format = ChoosePixelFormat(probe_dc_, &descriptor);
    // The format has to be set before wglCreateContext, which fails on a device context without
    // one.
    if (format == 0 || !SetPixelFormat(probe_dc_, format, &descriptor)) {
        end_format_probe();
        return false;
    }
    probe_context_ = wglCreateContext(probe_dc_);
    // wglGetProcAddress finds entry points only while a context is current, so creating the
    // context is not enough.
    if (probe_context_ == nullptr || !wglMakeCurrent(probe_dc_, probe_context_)) {
        end_format_probe();
        return false;
    }
    return true;
}

// Undoes the probe in reverse order: context, device context, window. Each handle is tested and
// then cleared, so this works on a half-built probe and does nothing when called again.
void win32_platform::end_format_probe() {
    if (probe_context_ != nullptr) {
        // This leaves the thread with no current context at all, so a caller that goes on drawing
        // must make its own context current again.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(probe_context_);
        probe_context_ = nullptr;
    }
    if (probe_dc_ != nullptr) {
        ReleaseDC(probe_window_, probe_dc_);
        probe_dc_ = nullptr;
    }
    if (probe_window_ != nullptr) {
        DestroyWindow(probe_window_);
        probe_window_ = nullptr;
    }
}

// Needs a current context for the lookup, normally the probe's. The result separates three cases:
// no entry point, an entry point but an attribute without a number (the call is not made), and a
// call whose result, format and count are filled in.
strict_format_choice win32_platform::choose_strict_format(native_surface surface, const int* attributes) {
    strict_format_choice choice;
    const auto choose = LoadGlEntryPoint<choose_pixel_format_fn>("wglChoosePixelFormatARB");
    if (choose == nullptr) return choice;
    choice.entry_point_present = true;
    const std::vector<int> wgl = WglAttributeList(attributes);
    if (wgl.empty()) return choice;
    int format = 0;
    UINT count = 0;
    // Room for one format is offered. The call can succeed and still find nothing, so a caller has
    // to check count as well as call_result before using format.
    choice.call_result = choose(AsHdc(surface), wgl.data(), nullptr, 1, &format, &count);
    choice.format = format;
    choice.count = count;
    return choice;
}

// Both names and values must hold count entries. An unknown name fails the whole query before the
// driver is asked, leaving values untouched.
bool win32_platform::query_format_attributes(native_surface surface, int format, const int* names, int count,
                                             int* values) {
    const auto query = LoadGlEntryPoint<get_pixel_format_attributes_fn>("wglGetPixelFormatAttribivARB");
    if (query == nullptr || count <= 0) return false;
    std::vector<int> wgl(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        wgl[static_cast<std::size_t>(i)] = WglAttribute(names[i]);
        if (wgl[static_cast<std::size_t>(i)] == 0) return false;
    }
    if (query(AsHdc(surface), format, 0, static_cast<UINT>(count), wgl.data(), values) != 1) return false;
    for (int i = 0; i < count; ++i) {
        // Pixel types come back in the extension's numbers and are translated in place; other
        // values are already plain.
        if (names[i] == format_attribute::pixel_type) values[i] = CanvasPixelType(values[i]);
    }
    return true;
}

// The system answers with its nearest match, which may lack something that was asked for;
// describe_format tells what the number really offers. Zero means failure.
int win32_platform::choose_legacy_format(native_surface surface, const pixel_format_descriptor& descriptor) {
    const PIXELFORMATDESCRIPTOR native = NativeDescriptor(descriptor);
    return ChoosePixelFormat(AsHdc(surface), &native);
}

// The caller's descriptor is written only on success.
bool win32_platform::describe_format(native_surface surface, int format, pixel_format_descriptor& descriptor) {
    PIXELFORMATDESCRIPTOR native{};
    if (DescribePixelFormat(AsHdc(surface), format, sizeof(native), &native) == 0) return false;
    descriptor = RuntimeDescriptor(native);
    return true;
}

// The format number decides what is set, not the descriptor. A window accepts this once, so a
// wrong choice calls for a new window.
bool win32_platform::set_format(native_surface surface, int format, const pixel_format_descriptor& descriptor) {
    const PIXELFORMATDESCRIPTOR native = NativeDescriptor(descriptor);
    return SetPixelFormat(AsHdc(surface), format, &native) != FALSE;
}

int win32_platform::current_format(native_surface surface) { return GetPixelFormat(AsHdc(surface)); }

// The surface must already have its pixel format, or the result is a null context.
native_context win32_platform::create_context(native_surface surface) {
    return AsNativeContext(wglCreateContext(AsHdc(surface)));
}

bool win32_platform::make_current(native_surface surface, native_context context) {
    // Every drawing call makes its window current; asking first is far cheaper than switching.
    if (context != native_context::none && wglGetCurrentContext() == AsHglrc(context) &&
        wglGetCurrentDC() == AsHdc(surface)) {
        // Both halves have to match: the same context may be current on another window's surface,
        // and drawing would then land there.
        return true;
    }
    return wglMakeCurrent(AsHdc(surface), AsHglrc(context)) != FALSE;
}

void win32_platform::delete_context(native_context context) {
    if (context != native_context::none) wglDeleteContext(AsHglrc(context));
}

void win32_platform::swap_buffers(native_surface surface) { SwapBuffers(AsHdc(surface)); }

// Must be called with a context current, and the pointer belongs with that context's driver.
blend_func_separate_fn win32_platform::load_blend_func_separate() {
    // 64-bit Windows has one calling convention, so the driver's entry point has the runtime's type.
    return LoadGlEntryPoint<blend_func_separate_fn>("glBlendFuncSeparate");
}

}  // namespace nevrane
