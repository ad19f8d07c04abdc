/*
 * Defines the function pointers through which the backend calls Xlib, its extensions, GLX and the
 * session libraries, and fills them from shared libraries opened at run time. The pointers start
 * null, so a loader must succeed before its group is called. load_x11_libraries binds the
 * window-system groups and then the OpenGL functions, while load_session_manager_libraries handles
 * SM and ICE independently and reports failure by its result.
 */
#include "canvas/platform/x11/x11_libraries.h"

#include "canvas/platform/loading/runtime_library.h"
#include "canvas/platform/opengl/gl_functions.h"
#include "nevrane/runtime/runtime_error.h"

namespace nevrane {

// The :: picks the header's prototype, giving the pointer the exact type of the function it
// shadows inside the namespace.
#define NEVRANE_DEFINE_X11_FUNCTION(name) decltype(&::name) name = nullptr;
NEVRANE_XLIB_FUNCTIONS(NEVRANE_DEFINE_X11_FUNCTION)
NEVRANE_XRANDR_FUNCTIONS(NEVRANE_DEFINE_X11_FUNCTION)
NEVRANE_XI_FUNCTIONS(NEVRANE_DEFINE_X11_FUNCTION)
NEVRANE_SM_FUNCTIONS(NEVRANE_DEFINE_X11_FUNCTION)
NEVRANE_ICE_FUNCTIONS(NEVRANE_DEFINE_X11_FUNCTION)
NEVRANE_GLX_FUNCTIONS(NEVRANE_DEFINE_X11_FUNCTION)
#undef NEVRANE_DEFINE_X11_FUNCTION

namespace {

// libGL holds GLX and, on every Linux OpenGL, the OpenGL 1.1 functions too.
const runtime_library& GlLibrary() {
    // Static, so the library object outlives the pointers bound from it.
    static const runtime_library library{"libGL.so.1"};
    return library;
}

// The OpenGL 1.1 functions are exported by libGL; GLX's lookup finds what a driver adds.
void* GlFunction(const char* name) {
    // The fallback itself calls through a bound pointer, so the GLX group must be filled before
    // this function is used.
    if (void* address = GlLibrary().symbol(name)) return address;
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool loaded = false;

}  // namespace

void load_x11_libraries() {
    if (loaded) return;
    static const runtime_library xlib{"libX11.so.6"};
    static const runtime_library xrandr{"libXrandr.so.2"};
    static const runtime_library xi{"libXi.so.6"};
#define NEVRANE_FILL_XLIB(name) xlib.bind(name, #name);
#define NEVRANE_FILL_XRANDR(name) xrandr.bind(name, #name);
#define NEVRANE_FILL_XI(name) xi.bind(name, #name);
#define NEVRANE_FILL_GLX(name) GlLibrary().bind(name, #name);
    NEVRANE_XLIB_FUNCTIONS(NEVRANE_FILL_XLIB)
    NEVRANE_XRANDR_FUNCTIONS(NEVRANE_FILL_XRANDR)
    NEVRANE_XI_FUNCTIONS(NEVRANE_FILL_XI)
    NEVRANE_GLX_FUNCTIONS(NEVRANE_FILL_GLX)
#undef NEVRANE_FILL_XLIB
#undef NEVRANE_FILL_XRANDR
#undef NEVRANE_FILL_XI
#undef NEVRANE_FILL_GLX
    load_gl_functions(GlFunction, GlLibrary().name());
    // Set last: an exception from any step above leaves it false, and the next call starts over.
    loaded = true;
}

bool load_session_manager_libraries() {
    // The static keeps the first result, so a false is remembered too and later calls do not
    // retry.
    static const bool loaded_once = [] {
        static const runtime_library sm{"libSM.so.6"};
        static const runtime_library ice{"libICE.so.6"};
        try {
#define NEVRANE_FILL_SM(name) sm.bind(name, #name);
#define NEVRANE_FILL_ICE(name) ice.bind(name, #name);
            NEVRANE_SM_FUNCTIONS(NEVRANE_FILL_SM)
            NEVRANE_ICE_FUNCTIONS(NEVRANE_FILL_ICE)
#undef NEVRANE_FILL_SM
#undef NEVRANE_FILL_ICE
        } catch (const kelm_runtime_exception&) {
            // Pointers bound before the failure stay filled, so callers must go by the result, not
            // by testing a pointer.
            return false;
        }
        return true;
    }();
    return loaded_once;
}

}  // namespace nevrane
