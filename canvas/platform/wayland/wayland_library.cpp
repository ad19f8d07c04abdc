/*
 * Loads the Wayland client, EGL and xkbcommon libraries at run time and keeps one pointer per
 * function. load_wayland_library runs Load a single time and gives later callers the stored
 * result; Load resolves those libraries first and the OpenGL functions last, through GlFunction.
 * The cursor library has a loader and a result of its own, so its absence does not fail the
 * backend. A pointer stays null until its loader has run.
 */
#include "canvas/platform/wayland/wayland_library.h"

#include "canvas/platform/loading/runtime_library.h"
#include "canvas/platform/opengl/gl_functions.h"
#include "nevrane/runtime/runtime_error.h"

#include <mutex>

namespace nevrane {

// The global declaration is named with :: because the plain name means this pointer here; decltype
// does not evaluate it, so no link-time dependency arises.
#define NEVRANE_DEFINE_WAYLAND_FUNCTION(name) decltype(&::name) name = nullptr;
NEVRANE_WAYLAND_CLIENT_FUNCTIONS(NEVRANE_DEFINE_WAYLAND_FUNCTION)
NEVRANE_WAYLAND_EGL_FUNCTIONS(NEVRANE_DEFINE_WAYLAND_FUNCTION)
NEVRANE_EGL_FUNCTIONS(NEVRANE_DEFINE_WAYLAND_FUNCTION)
NEVRANE_XKBCOMMON_FUNCTIONS(NEVRANE_DEFINE_WAYLAND_FUNCTION)
NEVRANE_WAYLAND_CURSOR_FUNCTIONS(NEVRANE_DEFINE_WAYLAND_FUNCTION)
#undef NEVRANE_DEFINE_WAYLAND_FUNCTION
PFNEGLGETPLATFORMDISPLAYEXTPROC eglGetPlatformDisplayEXT = nullptr;

namespace {

bool loaded = false;
std::string load_failure;

// Fills `slot` from `library`. The first library or function missing is the failure: the
// backend tells a missing library apart from an unusable one only by the text, and then tries
// X11, so nothing is raised.
template <typename Function>
void Fill(Function*& slot, const runtime_library& library, const char* name, std::string& failure) {
    slot = reinterpret_cast<Function*>(library.symbol(name));
    // Only the first failure is kept, but later calls still fill their slots.
    if (slot != nullptr || !failure.empty()) return;
    failure = library.loaded() ? library.name() + " lacks " + name : library.name() + " could not be loaded";
}

// The OpenGL functions of an EGL context come from the window-system-neutral OpenGL library;
// EGL's lookup finds what a driver adds.
void* GlFunction(const char* name) {
    static const runtime_library opengl{"libOpenGL.so.0"};
    if (void* address = opengl.symbol(name)) return address;
    // EGL may return an address even for a function the driver lacks, so a non-null result does
    // not prove support.
    return eglGetProcAddress != nullptr ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

void Load() {
    std::string failure;
    // Static, so the libraries outlive this call as the pointers taken from them do.
    static const runtime_library client{"libwayland-client.so.0"};
    static const runtime_library egl_window{"libwayland-egl.so.1"};
    static const runtime_library egl{"libEGL.so.1"};
    static const runtime_library xkb{"libxkbcommon.so.0"};
#define NEVRANE_FILL_CLIENT(name) Fill(name, client, #name, failure);
#define NEVRANE_FILL_EGL_WINDOW(name) Fill(name, egl_window, #name, failure);
#define NEVRANE_FILL_EGL(name) Fill(name, egl, #name, failure);
#define NEVRANE_FILL_XKB(name) Fill(name, xkb, #name, failure);
    NEVRANE_WAYLAND_CLIENT_FUNCTIONS(NEVRANE_FILL_CLIENT)
    NEVRANE_WAYLAND_EGL_FUNCTIONS(NEVRANE_FILL_EGL_WINDOW)
    NEVRANE_EGL_FUNCTIONS(NEVRANE_FILL_EGL)
    if (eglGetProcAddress != nullptr) {
        // An extension function is fetched through EGL itself, so this has to follow the fill of
        // eglGetProcAddress.
        eglGetPlatformDisplayEXT =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (eglGetPlatformDisplayEXT == nullptr && failure.empty()) failure = "EGL has no platform displays";
    }
    NEVRANE_XKBCOMMON_FUNCTIONS(NEVRANE_FILL_XKB)
#undef NEVRANE_FILL_CLIENT
#undef NEVRANE_FILL_EGL_WINDOW
#undef NEVRANE_FILL_EGL
#undef NEVRANE_FILL_XKB

    if (failure.empty()) {
        // GlFunction relies on the EGL pointers, hence the wait for a load without failure.
        try {
            load_gl_functions(GlFunction, "libOpenGL.so.0");
        } catch (const kelm_runtime_exception& error) {
            failure = error.what();
        }
    }
    load_failure = failure;
    loaded = failure.empty();
}

}  // namespace

bool load_wayland_library(std::string& why) {
    static std::once_flag once;
    std::call_once(once, Load);
    if (!loaded) why = load_failure;
    return loaded;
}

bool load_wayland_cursor_library() {
    static const bool loaded_once = [] {
        // A failed load can leave some cursor pointers filled, so callers must go by the result,
        // not by one pointer.
        static const runtime_library cursor{"libwayland-cursor.so.0"};
        std::string failure;
#define NEVRANE_FILL_CURSOR(name) Fill(name, cursor, #name, failure);
        NEVRANE_WAYLAND_CURSOR_FUNCTIONS(NEVRANE_FILL_CURSOR)
#undef NEVRANE_FILL_CURSOR
        return failure.empty();
    }();
    return loaded_once;
}

}  // namespace nevrane
