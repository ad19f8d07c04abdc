// Pixel formats and OpenGL contexts on EGL. A format number is an EGL config id; the classic
// attribute names the shared code speaks are mapped onto EGL config attributes here. EGL has no
// sRGB-capable config attribute: a window surface asks for the sRGB colourspace when the driver
// offers EGL_KHR_gl_colorspace, and the shared verification reads pixels back either way.
#include "canvas/platform/wayland/wayland_platform.h"

#include "canvas/platform/opengl/extension_names.h"
#include "canvas/window/pixel_format.h"

#include <cstring>
#include <vector>

namespace nevrane {

namespace {

// The channel sizes a config must match exactly (EGL sorts larger ones first).
constexpr EGLint kExactSizes[] = {EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE};

}  // namespace

// Brings EGL up on first use and answers from the stored display afterwards. The first attempt is
// final: a failure, even one caused by display_ still being null, is not retried, and egl_display_
// then stays EGL_NO_DISPLAY.
bool wayland_platform::egl_usable() {
    if (egl_tried_) return egl_display_ != EGL_NO_DISPLAY;
    egl_tried_ = true;
    if (display_ == nullptr) return false;
    EGLDisplay egl = eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_KHR, display_, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (egl == EGL_NO_DISPLAY || eglInitialize(egl, &major, &minor) != EGL_TRUE) return false;
    // EGL binds OpenGL ES by default, so without this call eglCreateContext would not produce
    // desktop OpenGL contexts. The binding belongs to the calling thread.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        eglTerminate(egl);
        return false;
    }
    // The display is stored after initialisation and API binding have both succeeded, so a stored
    // display means EGL is ready for use.
    egl_display_ = egl;
    // The extension string belongs to the initialised display. The two flags taken from it decide
    // later which surface attributes set_format asks for and whether swap_buffers fills alpha
    // itself.
    const char* extensions = eglQueryString(egl, EGL_EXTENSIONS);
    colourspace_extension_ = HasExtension(extensions, "EGL_KHR_gl_colorspace");
    present_opaque_extension_ = HasExtension(extensions, "EGL_EXT_present_opaque");
    return true;
}

// Reads one attribute of a config. A failed query gives 0, which callers cannot tell from a real
// 0.
int wayland_platform::config_attribute(EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    if (eglGetConfigAttrib(egl_display_, config, attribute, &value) != EGL_TRUE) return 0;
    return value;
}

// Turns a format number back into its config, or nullptr when the number is not positive, EGL is
// unavailable or no config has that id. Zero serves as "no format" throughout, so it is refused
// before EGL is asked.
EGLConfig wayland_platform::config_by_id(int format) {
    if (format <= 0 || !egl_usable()) return nullptr;
    // When EGL_CONFIG_ID is given, EGL ignores the other selection attributes, so this list finds
    // the config whatever its surface type or depth. Ids are unique within a display, hence room
    // for one result.
    const EGLint attributes[] = {EGL_CONFIG_ID, format, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(egl_display_, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        return nullptr;
    }
    return config;
}

// Returns the first config, in EGL's own order of preference, that has no multisampling and passes
// the exact size test below. The list must be name and value pairs closed by a single EGL_NONE;
// nullptr means nothing fitted.
EGLConfig wayland_platform::first_config(const std::vector<EGLint>& attributes) {
    // Without an output array eglChooseConfig reports just the number of matches, which sizes the
    // vector for the second call.
    EGLint count = 0;
    if (eglChooseConfig(egl_display_, attributes.data(), nullptr, 0, &count) != EGL_TRUE || count <= 0) {
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (eglChooseConfig(egl_display_, attributes.data(), configs.data(), count, &count) != EGL_TRUE) return nullptr;
    // The second call writes back how many configs it stored; trimming to that number keeps
    // unfilled null entries out of the loop.
    configs.resize(static_cast<std::size_t>(count));
    for (EGLConfig config : configs) {
        // Multisampled configs would blur the exact pixel geometry of the shapes.
        if (config_attribute(config, EGL_SAMPLES) != 0 || config_attribute(config, EGL_SAMPLE_BUFFERS) != 0) continue;
        bool exact = true;
        // Steps over whole pairs. The closing EGL_NONE makes the length odd, and the i + 1 bound
        // leaves it out: with 7 elements, i takes 0, 2 and 4.
        for (std::size_t i = 0; i + 1 < attributes.size(); i += 2) {
            for (const EGLint size : kExactSizes) {
                // Sizes of 8 and 0 are taken exactly; smaller ones are minimums, as in the classic choice.
                const bool exact_size = attributes[i + 1] == 0 || attributes[i + 1] >= 8;
                // EGL treats sizes as minimums, so a request for red 8 also matches a 10-bit
                // config, which is rejected here. Alpha 0 likewise rejects a config with 8 alpha
                // bits, while a request for red 1 accepts 8. Depth and stencil are not in
                // kExactSizes and stay minimums.
                if (attributes[i] == size && exact_size && config_attribute(config, size) != attributes[i + 1]) {
                    exact = false;
                }
            }
        }
        if (exact) return config;
    }
    return nullptr;
}

// Wayland needs no throw-away context to reach its config choice; the sRGB request needs the
// colourspace extension.
bool wayland_platform::begin_format_probe() { return egl_usable() && colourspace_extension(); }

// Rewrites a zero-terminated list of classic name and value pairs as an EGL list, replacing
// whatever egl held. False means the request cannot be met on EGL; the list is then left without
// its terminator and must not be used.
bool wayland_platform::translate_format_attributes(const int* attributes, std::vector<EGLint>& egl) {
    egl = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER};
    for (const int* at = attributes; at[0] != 0; at += 2) {
        const int value = at[1];
        switch (at[0]) {
            case format_attribute::draw_to_window:
                // A zero value adds no condition, so configs with and without window support both
                // remain candidates.
                if (value != 0) egl.insert(egl.end(), {EGL_SURFACE_TYPE, EGL_WINDOW_BIT});
                break;
            case format_attribute::pixel_type:
                if (value != format_attribute::pixel_type_rgba) return false;  // EGL has no colour index
                break;
            case format_attribute::red_bits:
                egl.insert(egl.end(), {EGL_RED_SIZE, value});
                break;
            case format_attribute::green_bits:
                egl.insert(egl.end(), {EGL_GREEN_SIZE, value});
                break;
            case format_attribute::blue_bits:
                egl.insert(egl.end(), {EGL_BLUE_SIZE, value});
                break;
            case format_attribute::alpha_bits:
                egl.insert(egl.end(), {EGL_ALPHA_SIZE, value});
                break;
            case format_attribute::depth_bits:
                egl.insert(egl.end(), {EGL_DEPTH_SIZE, value});
                break;
            case format_attribute::stencil_bits:
                egl.insert(egl.end(), {EGL_STENCIL_SIZE, value});
                break;
            case format_attribute::framebuffer_srgb_capable:
                // There is no config attribute to add for this, so the request is settled by the
                // extension alone; set_format asks for the colourspace when it creates the
                // surface.
                if (value != 0 && !colourspace_extension()) return false;
                break;
            default:  // window surfaces are double-buffered; colour bits follow from the channels
                break;
        }
    }
    egl.push_back(EGL_NONE);
    return true;
}

// Runs the translated request through first_config. A call_result of 1 with a count of 0 means the
// request was understood but no config fitted; without EGL, or with an untranslatable request, a
// default result is returned.
strict_format_choice wayland_platform::choose_strict_format(native_surface, const int* attributes) {
    strict_format_choice choice;
    if (!egl_usable()) return choice;
    choice.entry_point_present = true;
    std::vector<EGLint> egl;
    if (!translate_format_attributes(attributes, egl)) return {};
    choice.call_result = 1;
    if (EGLConfig config = first_config(egl)) {
        choice.count = 1;
        choice.format = config_attribute(config, EGL_CONFIG_ID);
    }
    return choice;
}

// Answers each name in order into the same position of values. An unknown format fails before
// anything is written, but an unknown name fails midway, with the entries before it already filled
// in.
bool wayland_platform::query_format_attributes(native_surface, int format, const int* names, int count,
                                               int* values) {
    EGLConfig config = config_by_id(format);
    if (config == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        switch (names[i]) {
            case format_attribute::draw_to_window:
                // EGL_SURFACE_TYPE is a bit mask that may also carry pbuffer or pixmap bits, so
                // the window bit is tested alone and reduced to 1 or 0.
                value = (config_attribute(config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) != 0 ? 1 : 0;
                break;
            case format_attribute::support_opengl:
                value = (config_attribute(config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) != 0 ? 1 : 0;
                break;
            case format_attribute::double_buffer:
                value = 1;
                break;
            case format_attribute::pixel_type:
                value = config_attribute(config, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER
                            ? format_attribute::pixel_type_rgba
                            : format_attribute::pixel_type_colour_index;
                break;
            case format_attribute::colour_bits:
                // Alpha is left out of this sum: a config with 8 bits in each of four channels
                // gives 24 here, whereas describe_format adds alpha and gives 32.
                value = config_attribute(config, EGL_RED_SIZE) + config_attribute(config, EGL_GREEN_SIZE) +
                        config_attribute(config, EGL_BLUE_SIZE);
                break;
            case format_attribute::red_bits:
                value = config_attribute(config, EGL_RED_SIZE);
                break;
            case format_attribute::green_bits:
                value = config_attribute(config, EGL_GREEN_SIZE);
                break;
            case format_attribute::blue_bits:
                value = config_attribute(config, EGL_BLUE_SIZE);
                break;
            case format_attribute::alpha_bits:
                value = config_attribute(config, EGL_ALPHA_SIZE);
                break;
            case format_attribute::depth_bits:
                value = config_attribute(config, EGL_DEPTH_SIZE);
                break;
            case format_attribute::stencil_bits:
                value = config_attribute(config, EGL_STENCIL_SIZE);
                break;
            case format_attribute::framebuffer_srgb_capable:
                // The answer depends on the display, not on the config, so it is the same for each
                // valid format.
                value = colourspace_extension() ? 1 : 0;
                break;
            default:
                return false;
        }
        values[i] = value;
    }
    return true;
}

// Picks a format from a classic descriptor, returning 0 when EGL is unavailable or nothing fits.
// Of the flags, just draw_to_window affects the choice.
int wayland_platform::choose_legacy_format(native_surface, const pixel_format_descriptor& descriptor) {
    if (!egl_usable()) return 0;
    // 24 or more colour bits ask for exactly 8 per channel, since first_config takes sizes from 8
    // up literally. Fewer, such as 16, ask for at least 1, which leaves the channel depth to EGL's
    // ordering.
    const EGLint channel = descriptor.colour_bits >= 24 ? 8 : 1;
    std::vector<EGLint> egl = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER};
    if ((descriptor.flags & pixel_format_descriptor::draw_to_window) != 0) {
        egl.insert(egl.end(), {EGL_SURFACE_TYPE, EGL_WINDOW_BIT});
    }
    egl.insert(egl.end(), {EGL_RED_SIZE, channel, EGL_GREEN_SIZE, channel, EGL_BLUE_SIZE, channel, EGL_ALPHA_SIZE,
                           descriptor.alpha_bits, EGL_DEPTH_SIZE, descriptor.depth_bits, EGL_STENCIL_SIZE,
                           descriptor.stencil_bits, EGL_NONE});
    EGLConfig config = first_config(egl);
    return config != nullptr ? config_attribute(config, EGL_CONFIG_ID) : 0;
}

bool wayland_platform::describe_format(native_surface, int format, pixel_format_descriptor& descriptor) {
    EGLConfig config = config_by_id(format);
    if (config == nullptr) return false;
    // Resetting the descriptor first clears anything the caller left in it, which matters because
    // the flags below are added with |=.
    descriptor = pixel_format_descriptor{};
    if ((config_attribute(config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) != 0) {
        descriptor.flags |= pixel_format_descriptor::draw_to_window;
    }
    descriptor.flags |= pixel_format_descriptor::support_opengl | pixel_format_descriptor::double_buffer;
    descriptor.pixel_type = config_attribute(config, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER ? 0 : 1;
    descriptor.red_bits = static_cast<std::uint8_t>(config_attribute(config, EGL_RED_SIZE));
    descriptor.green_bits = static_cast<std::uint8_t>(config_attribute(config, EGL_GREEN_SIZE));
    descriptor.blue_bits = static_cast<std::uint8_t>(config_attribute(config, EGL_BLUE_SIZE));
    descriptor.alpha_bits = static_cast<std::uint8_t>(config_attribute(config, EGL_ALPHA_SIZE));
    descriptor.colour_bits = static_cast<std::uint8_t>(descriptor.red_bits + descriptor.green_bits +
                                                       descriptor.blue_bits + descriptor.alpha_bits);
    descriptor.depth_bits = static_cast<std::uint8_t>(config_attribute(config, EGL_DEPTH_SIZE));
    descriptor.stencil_bits = static_cast<std::uint8_t>(config_attribute(config, EGL_STENCIL_SIZE));
    return true;
}

// Makes the window's wl_egl_window on first use, at the current frame size, and reuses it
// afterwards. set_format refuses a window for which this has not succeeded.
native_surface wayland_platform::acquire_surface(native_window window) {
    wayland_window_state* state = state_of(window);
    if (state == nullptr) return native_surface::none;
    if (state->egl_window == nullptr) {
        state->egl_window = wl_egl_window_create(state->surface, state->frame_width, state->frame_height);
        if (state->egl_window == nullptr) return native_surface::none;
    }
    // The surface is named by its window.
    return static_cast<native_surface>(window);
}

// Creates the EGL surface for a window and ties it to one config. It must follow acquire_surface
// and precede create_context, which takes its config from the state stored here. Repeating the
// same format succeeds without doing anything; a different one is refused.
bool wayland_platform::set_format(native_surface surface, int format, const pixel_format_descriptor&) {
    wayland_window_state* state = state_of(surface);
    if (state == nullptr || state->egl_window == nullptr) return false;
    // Like the classic interface, a window's format is set once.
    if (state->format != 0) return state->format == format;
    EGLConfig config = config_by_id(format);
    if (config == nullptr) return false;
    const auto native = reinterpret_cast<EGLNativeWindowType>(state->egl_window);
    // An opaque window's alpha channel is the blending's business, not the compositor's: blended
    // edges leave alpha below 1, which the compositor would show through. Where the driver can
    // present the buffer as opaque, it does.
    std::vector<EGLint> attributes;
    if (colourspace_extension()) attributes.insert(attributes.end(), {EGL_GL_COLORSPACE_KHR, EGL_GL_COLORSPACE_SRGB_KHR});
    if (state->kind == window_kind::opaque && present_opaque_extension_) {
        attributes.insert(attributes.end(), {EGL_PRESENT_OPAQUE_EXT, EGL_TRUE});
    }
    attributes.push_back(EGL_NONE);
    EGLSurface egl_surface = eglCreateWindowSurface(egl_display_, config, native, attributes.data());
    // A driver may reject the optional attributes for this config, so the second try goes without
    // them rather than leaving the window with no surface.
    if (egl_surface == EGL_NO_SURFACE) egl_surface = eglCreateWindowSurface(egl_display_, config, native, nullptr);
    if (egl_surface == EGL_NO_SURFACE) return false;
    // State is written after the surface exists, so a failed attempt leaves format at 0 and
    // another format can still be tried.
    state->egl_surface = egl_surface;
    state->config = config;
    state->format = format;
    return true;
}

// Gives 0 both for an unknown surface and for one whose format has not been set.
int wayland_platform::current_format(native_surface surface) {
    const wayland_window_state* state = state_of(surface);
    return state != nullptr ? state->format : 0;
}

// Finds the window whose EGL surface is being drawn to. If the current surface belongs to none of
// them, the surface is none, yet the thread's current context is still reported.
current_binding wayland_platform::current() {
    if (egl_display_ == EGL_NO_DISPLAY) return {};
    EGLSurface drawing = eglGetCurrentSurface(EGL_DRAW);
    native_surface surface = native_surface::none;
    for (const auto& entry : windows_) {
        if (drawing != EGL_NO_SURFACE && entry.second.egl_surface == drawing) {
            surface = static_cast<native_surface>(entry.first);
        }
    }
    return {surface, static_cast<native_context>(reinterpret_cast<std::uintptr_t>(eglGetCurrentContext()))};
}

// Creates an unshared context for the surface's config, so set_format must have succeeded first.
native_context wayland_platform::create_context(native_surface surface) {
    const wayland_window_state* state = state_of(surface);
    if (state == nullptr || state->config == nullptr) return native_context::none;
    // The default OpenGL context of EGL is a compatibility one: OpenGL 1.1 drawing works.
    EGLContext context = eglCreateContext(egl_display_, state->config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return native_context::none;
    // The set records the contexts created here. make_current refuses handles missing from it, and
    // delete_context ignores them.
    contexts_.insert(context);
    return static_cast<native_context>(reinterpret_cast<std::uintptr_t>(context));
}

bool wayland_platform::make_current(native_surface surface, native_context handle) {
    auto* context = reinterpret_cast<EGLContext>(static_cast<std::uintptr_t>(handle));
    // A null handle releases the current context and surfaces. If EGL was never brought up there
    // is nothing to release, which counts as success.
    if (context == EGL_NO_CONTEXT) {
        return egl_display_ == EGL_NO_DISPLAY ||
               eglMakeCurrent(egl_display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    const wayland_window_state* state = state_of(surface);
    if (state == nullptr || state->egl_surface == EGL_NO_SURFACE || contexts_.count(context) == 0) return false;
    // Binding the same pair again would change nothing, so the driver call is skipped;
    // eglMakeCurrent can cost a flush.
    if (eglGetCurrentContext() == context && eglGetCurrentSurface(EGL_DRAW) == state->egl_surface) {
        return true;
    }
    if (eglMakeCurrent(egl_display_, state->egl_surface, state->egl_surface, context) != EGL_TRUE) return false;
    // EGL never waits in a swap: a hidden window would never be called back. The backend paces
    // swaps itself (wayland_frame_pacing.cpp).
    eglSwapInterval(egl_display_, 0);
    return true;
}

// Destroys a context made by create_context. Erasing it from the set first makes a second delete
// of the same handle do nothing.
void wayland_platform::delete_context(native_context handle) {
    auto* context = reinterpret_cast<EGLContext>(static_cast<std::uintptr_t>(handle));
    if (contexts_.erase(context) == 0) return;
    // EGL postpones destroying a context that is still current, so it is released from this thread
    // beforehand.
    if (eglGetCurrentContext() == context) {
        eglMakeCurrent(egl_display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(egl_display_, context);
}

// Presents the back buffer, paced by the compositor's frame callbacks instead of by EGL.
void wayland_platform::swap_buffers(native_surface surface) {
    const auto window = static_cast<native_window>(surface);
    wayland_window_state* state = state_of(window);
    // An unmapped surface takes no buffer until the compositor configured it again.
    if (state == nullptr || state->egl_surface == EGL_NO_SURFACE || !state->configured) return;
    // The order matters: wait for the earlier frame, then request the next callback, then swap. A
    // frame request takes effect with the surface's next commit, and eglSwapBuffers makes that
    // commit.
    await_frame(window);
    request_frame(*state);
    // Without EGL_EXT_present_opaque the compositor would blend by the buffer's alpha, so it is
    // filled just before presenting. Drawing reaches the current surface, so the fill is skipped
    // when another one is bound.
    if (state->kind == window_kind::opaque && !present_opaque_extension_ &&
        eglGetCurrentSurface(EGL_DRAW) == state->egl_surface) {
        fill_opaque_alpha();
    }
    eglSwapBuffers(egl_display_, state->egl_surface);
}

// Returns null without a Wayland connection. The lookup itself does not need a current context.
blend_func_separate_fn wayland_platform::load_blend_func_separate() {
    if (display_ == nullptr) return nullptr;
    return reinterpret_cast<blend_func_separate_fn>(eglGetProcAddress("glBlendFuncSeparate"));
}

}  // namespace nevrane
