// Pixel formats and OpenGL contexts on GLX. A format number is a GLX config id; the classic
// attribute names the shared code speaks are mapped onto GLX config attributes here.
#include "canvas/platform/x11/x11_platform.h"

#include "canvas/platform/opengl/extension_names.h"
#include "canvas/window/pixel_format.h"

#include <GL/glxext.h>
#include <X11/Xutil.h>

#include <cstring>

namespace nevrane {

// Framebuffer configs arrived with GLX 1.3, and the rest of this code picks formats and makes
// contexts through them, so 1.2 is refused while 1.3, 1.4 and 2.0 pass. Callers test this before
// they go through connection_, because a missing display ends here as false.
bool x11_platform::glx_usable() {
    Display* dpy = display();
    if (dpy == nullptr) return false;
    int major = 0;
    int minor = 0;
    return glXQueryVersion(dpy, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
}

// Either name is enough: the ARB and EXT extensions use the same value for the config attribute,
// so the ARB constant works with both.
bool x11_platform::srgb_extension() {
    Display* dpy = display();
    if (dpy == nullptr) return false;
    const char* extensions = glXQueryExtensionsString(dpy, connection_->screen());
    return HasExtension(extensions, "GLX_ARB_framebuffer_sRGB") || HasExtension(extensions, "GLX_EXT_framebuffer_sRGB");
}

// A failed query and a genuine zero look alike to the callers, which read 0 as false, absent or no
// bits.
int x11_platform::config_attribute(GLXFBConfig config, int attribute) {
    int value = 0;
    if (glXGetFBConfigAttrib(connection_->display(), config, attribute, &value) != Success) return 0;
    return value;
}

// Turns a format number back into its config. Zero and below are refused at once, since 0 stands
// for no format in the window records and in the results of the choosing methods.
GLXFBConfig x11_platform::config_by_id(int format) {
    if (format <= 0 || !glx_usable()) return nullptr;
    // GLX ignores all other attributes once a config id is given, so the list names nothing else
    // and at most one config comes back.
    const int attributes[] = {GLX_FBCONFIG_ID, format, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(connection_->display(), connection_->screen(), attributes, &count);
    GLXFBConfig config = configs != nullptr && count > 0 ? configs[0] : nullptr;
    // This frees just the array; the config handle copied out of it stays usable while the display
    // is open.
    if (configs != nullptr) XFree(configs);
    return config;
}

// Returns the first single-sampled config, in GLX's own order of preference, that has an X visual
// and meets both filters. A required_visual or preferred_depth of 0 accepts anything. The visual
// is a hard condition, the depth only a wish: with 32 preferred and visuals of depth 24, 24 and 32
// the third config wins, and without that third one the first 24-bit config is returned.
GLXFBConfig x11_platform::first_config(const std::vector<int>& attributes, VisualID required_visual,
                                       int preferred_depth) {
    Display* dpy = connection_->display();
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, connection_->screen(), attributes.data(), &count);
    GLXFBConfig chosen = nullptr;
    GLXFBConfig fallback = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i) {
        // Multisampled configs would blur the exact pixel geometry of the shapes.
        if (config_attribute(configs[i], GLX_SAMPLE_BUFFERS) != 0 || config_attribute(configs[i], GLX_SAMPLES) != 0) {
            continue;
        }
        XVisualInfo* info = glXGetVisualFromFBConfig(dpy, configs[i]);
        // Configs that cannot be drawn to a window, such as those for pbuffers only, have no X
        // visual and are passed over.
        if (info == nullptr) continue;
        const bool visual_matches = required_visual == 0 || info->visualid == required_visual;
        const int depth = info->depth;
        // The id and depth were copied out above because the visual info is released here on every
        // path.
        XFree(info);
        if (!visual_matches) continue;
        if (preferred_depth == 0 || depth == preferred_depth) {
            chosen = configs[i];
        } else if (fallback == nullptr) {
            // Only the first config of another depth is kept, as GLX sorts the better matches to
            // the front.
            fallback = configs[i];
        }
    }
    if (configs != nullptr) XFree(configs);
    return chosen != nullptr ? chosen : fallback;
}

// Only windows on record get a surface; other handles yield none.
native_surface x11_platform::acquire_surface(native_window handle) {
    if (state_of(static_cast<Window>(handle)) == nullptr) return native_surface::none;
    // An X window is its own GLX drawable.
    return static_cast<native_surface>(handle);
}

// Reads the real binding from GLX and refreshes the cache that make_current() compares against. It
// may belong to other code in the process, so its display is remembered too: passing the returned
// pair to make_current() later can then restore a context that is not in contexts_.
current_binding x11_platform::current() {
    remembered_display_ = glXGetCurrentDisplay();
    bound_drawable_ = glXGetCurrentDrawable();
    bound_context_ = glXGetCurrentContext();
    bound_known_ = true;
    return {static_cast<native_surface>(bound_drawable_),
            static_cast<native_context>(reinterpret_cast<std::uintptr_t>(bound_context_))};
}

// GLX needs no throw-away context to reach its config choice; the sRGB attribute needs the
// extension.
bool x11_platform::begin_format_probe() { return glx_usable() && srgb_extension(); }

// Turns a zero-terminated list of name and value pairs into a None-terminated GLX list. For
// example double_buffer 1, alpha_bits 8, 0 becomes GLX_X_RENDERABLE True, GLX_DOUBLEBUFFER True,
// GLX_ALPHA_SIZE 8, None. On false the output is partly filled and has no terminator, so it must
// not be handed to GLX.
bool x11_platform::translate_format_attributes(const int* attributes, std::vector<int>& glx) {
    glx = {GLX_X_RENDERABLE, True};
    for (const int* at = attributes; at[0] != 0; at += 2) {
        const int value = at[1];
        switch (at[0]) {
            case format_attribute::draw_to_window:
                // A zero adds nothing, and GLX then falls back to its default drawable type, which
                // is the window bit as well.
                if (value != 0) glx.insert(glx.end(), {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT});
                break;
            case format_attribute::double_buffer:
                // False is written out too, because leaving the attribute away would mean either
                // kind is welcome.
                glx.insert(glx.end(), {GLX_DOUBLEBUFFER, value != 0 ? True : False});
                break;
            case format_attribute::pixel_type:
                glx.insert(
                    glx.end(),
                    {GLX_RENDER_TYPE, value == format_attribute::pixel_type_rgba ? GLX_RGBA_BIT : GLX_COLOR_INDEX_BIT});
                break;
            case format_attribute::red_bits:
                // GLX treats the channel, depth and stencil sizes as minimums, so asking for 8 red
                // bits also admits a config with 10.
                glx.insert(glx.end(), {GLX_RED_SIZE, value});
                break;
            case format_attribute::green_bits:
                glx.insert(glx.end(), {GLX_GREEN_SIZE, value});
                break;
            case format_attribute::blue_bits:
                glx.insert(glx.end(), {GLX_BLUE_SIZE, value});
                break;
            case format_attribute::alpha_bits:
                glx.insert(glx.end(), {GLX_ALPHA_SIZE, value});
                break;
            case format_attribute::depth_bits:
                glx.insert(glx.end(), {GLX_DEPTH_SIZE, value});
                break;
            case format_attribute::stencil_bits:
                glx.insert(glx.end(), {GLX_STENCIL_SIZE, value});
                break;
            case format_attribute::framebuffer_srgb_capable:
                if (!srgb_extension()) return false;  // the attribute is unknown to this server
                glx.insert(glx.end(), {GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB, value != 0 ? True : False});
                break;
            default:  // support for OpenGL is implied; colour bits follow from the channel sizes
                break;
        }
    }
    // GLX reads the list up to None and would run past the vector's end without it.
    glx.push_back(None);
    return true;
}

// Builds the GLX list for the older descriptor. It never asks for sRGB, so unlike
// translate_format_attributes() it cannot fail, which makes it the second try when the strict list
// finds nothing.
std::vector<int> x11_platform::legacy_config_attributes(const pixel_format_descriptor& descriptor) {
    std::vector<int> glx = {GLX_X_RENDERABLE, True, GLX_RENDER_TYPE, GLX_RGBA_BIT};
    if ((descriptor.flags & pixel_format_descriptor::draw_to_window) != 0) {
        glx.insert(glx.end(), {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT});
    }
    glx.insert(glx.end(), {GLX_DOUBLEBUFFER, (descriptor.flags & pixel_format_descriptor::double_buffer) != 0});
    // A colour depth of 24 or 32 asks for 8 bits in each channel. Anything lower, such as 16, asks
    // for at least 1, which lets a 5-6-5 config match.
    const int channel = descriptor.colour_bits >= 24 ? 8 : 1;
    glx.insert(glx.end(), {GLX_RED_SIZE, channel, GLX_GREEN_SIZE, channel, GLX_BLUE_SIZE, channel});
    glx.insert(glx.end(), {GLX_ALPHA_SIZE, descriptor.alpha_bits, GLX_DEPTH_SIZE, descriptor.depth_bits,
                           GLX_STENCIL_SIZE, descriptor.stencil_bits, None});
    return glx;
}

// Fills in the visual and depth that create_window() builds the colormap and window from. It tries
// the strict attributes, then the legacy ones; without a config, a translucent window takes a
// plain 32-bit TrueColor visual and an opaque one keeps the default. set_format() later accepts
// only configs with the visual chosen here.
void x11_platform::choose_window_visual(window_kind kind, x11_window_state& state) {
    Display* dpy = connection_->display();
    // The defaults go in first so that each failed search still leaves a usable pair. Visual and
    // depth must be replaced together, since the server refuses a window whose depth does not fit
    // its visual.
    state.visual = DefaultVisual(dpy, connection_->screen());
    state.depth = DefaultDepth(dpy, connection_->screen());
    // An X window's visual is fixed when it is made: take the one of the config the format
    // choice will find, so setting that format later succeeds. Translucent windows want alpha
    // in the visual itself.
    const int preferred_depth = kind == window_kind::translucent ? 32 : 24;
    GLXFBConfig config = nullptr;
    if (glx_usable()) {
        std::vector<int> strict;
        if (translate_format_attributes(kStrictFormatAttributes.data(), strict)) {
            // No visual is required yet, for the window does not exist and its visual is what this
            // search decides.
            config = first_config(strict, 0, preferred_depth);
        }
        if (config == nullptr) {
            config = first_config(legacy_config_attributes(LegacyPixelFormatDescriptor(32)), 0, preferred_depth);
        }
    }
    if (config != nullptr) {
        if (XVisualInfo* info = glXGetVisualFromFBConfig(dpy, config)) {
            // The visual belongs to the display and not to the info record, so the pointer
            // outlives the XFree below.
            state.visual = info->visual;
            state.depth = info->depth;
            XFree(info);
        }
    } else if (kind == window_kind::translucent) {
        // Xlib fills this local record in place, so there is nothing to free.
        XVisualInfo info{};
        if (XMatchVisualInfo(dpy, connection_->screen(), 32, TrueColor, &info)) {
            state.visual = info.visual;
            state.depth = info.depth;
        }
    }
}

// Without GLX the choice stays as constructed. With GLX, entry_point_present is set, and a search
// that finds no config still counts as a successful call, only with no format. If the attributes
// cannot be translated, a fresh choice is returned, which drops the entry point flag so the result
// looks the same as without GLX.
strict_format_choice x11_platform::choose_strict_format(native_surface surface, const int* attributes) {
    strict_format_choice choice;
    if (!glx_usable()) return choice;
    choice.entry_point_present = true;
    std::vector<int> glx;
    if (!translate_format_attributes(attributes, glx)) return {};
    const x11_window_state* state = state_of(surface);
    // The window's visual can no longer change, so only configs sharing it are useful. A surface
    // without a record passes 0 and accepts any visual.
    const VisualID visual = state != nullptr ? XVisualIDFromVisual(state->visual) : 0;
    choice.call_result = 1;
    if (GLXFBConfig config = first_config(glx, visual, 0)) {
        choice.count = 1;
        choice.format = config_attribute(config, GLX_FBCONFIG_ID);
    }
    return choice;
}

// Answers count names into values, which must have room for them. An unknown name ends the call
// with false, and by then the values before it have already been written.
bool x11_platform::query_format_attributes(native_surface, int format, const int* names, int count, int* values) {
    GLXFBConfig config = config_by_id(format);
    if (config == nullptr) return false;
    // Looked up once for the whole loop; without the extension the sRGB answer is 0 and GLX is not
    // asked.
    const bool srgb = srgb_extension();
    for (int i = 0; i < count; ++i) {
        int value = 0;
        switch (names[i]) {
            case format_attribute::draw_to_window:
                value = (config_attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0 ? 1 : 0;
                break;
            case format_attribute::support_opengl:
                value = config_attribute(config, GLX_X_RENDERABLE) != 0 ? 1 : 0;
                break;
            case format_attribute::double_buffer:
                value = config_attribute(config, GLX_DOUBLEBUFFER);
                break;
            case format_attribute::pixel_type:
                value = (config_attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0
                            ? format_attribute::pixel_type_rgba
                            : format_attribute::pixel_type_colour_index;
                break;
            case format_attribute::colour_bits:
                // Alpha is not counted here, so a config with four 8-bit channels reports 24,
                // while describe_format() reports 32 for the same config.
                value = config_attribute(config, GLX_RED_SIZE) + config_attribute(config, GLX_GREEN_SIZE) +
                        config_attribute(config, GLX_BLUE_SIZE);
                break;
            case format_attribute::red_bits:
                value = config_attribute(config, GLX_RED_SIZE);
                break;
            case format_attribute::green_bits:
                value = config_attribute(config, GLX_GREEN_SIZE);
                break;
            case format_attribute::blue_bits:
                value = config_attribute(config, GLX_BLUE_SIZE);
                break;
            case format_attribute::alpha_bits:
                value = config_attribute(config, GLX_ALPHA_SIZE);
                break;
            case format_attribute::depth_bits:
                value = config_attribute(config, GLX_DEPTH_SIZE);
                break;
            case format_attribute::stencil_bits:
                value = config_attribute(config, GLX_STENCIL_SIZE);
                break;
            case format_attribute::framebuffer_srgb_capable:
                value = srgb ? config_attribute(config, GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB) : 0;
                break;
            default:
                return false;
        }
        values[i] = value;
    }
    return true;
}

// Picks a config that fits the visual the window was made with and returns its id, or 0 when GLX
// or a match is missing.
int x11_platform::choose_legacy_format(native_surface surface, const pixel_format_descriptor& descriptor) {
    if (!glx_usable()) return 0;
    const x11_window_state* state = state_of(surface);
    const VisualID visual = state != nullptr ? XVisualIDFromVisual(state->visual) : 0;
    GLXFBConfig config = first_config(legacy_config_attributes(descriptor), visual, 0);
    return config != nullptr ? config_attribute(config, GLX_FBCONFIG_ID) : 0;
}

// Reads the config back into a descriptor, which is reset first so no old field survives. If the
// format is unknown the caller's descriptor stays as it was.
bool x11_platform::describe_format(native_surface, int format, pixel_format_descriptor& descriptor) {
    GLXFBConfig config = config_by_id(format);
    if (config == nullptr) return false;
    descriptor = pixel_format_descriptor{};
    if ((config_attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0) {
        descriptor.flags |= pixel_format_descriptor::draw_to_window;
    }
    descriptor.flags |= pixel_format_descriptor::support_opengl;
    if (config_attribute(config, GLX_DOUBLEBUFFER) != 0) descriptor.flags |= pixel_format_descriptor::double_buffer;
    descriptor.pixel_type = (config_attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0 ? 0 : 1;
    descriptor.red_bits = static_cast<std::uint8_t>(config_attribute(config, GLX_RED_SIZE));
    descriptor.green_bits = static_cast<std::uint8_t>(config_attribute(config, GLX_GREEN_SIZE));
    descriptor.blue_bits = static_cast<std::uint8_t>(config_attribute(config, GLX_BLUE_SIZE));
    descriptor.alpha_bits = static_cast<std::uint8_t>(config_attribute(config, GLX_ALPHA_SIZE));
    // Alpha is included, so 8 bits in each of the four channels give 32.
    descriptor.colour_bits = static_cast<std::uint8_t>(descriptor.red_bits + descriptor.green_bits +
                                                       descriptor.blue_bits + descriptor.alpha_bits);
    descriptor.depth_bits = static_cast<std::uint8_t>(config_attribute(config, GLX_DEPTH_SIZE));
    descriptor.stencil_bits = static_cast<std::uint8_t>(config_attribute(config, GLX_STENCIL_SIZE));
    return true;
}

// Ties a config to the window, which create_context() needs beforehand. Setting the same number
// again succeeds without asking the server, and a different one is refused. The descriptor plays
// no part, as the number alone identifies the config.
bool x11_platform::set_format(native_surface surface, int format, const pixel_format_descriptor&) {
    x11_window_state* state = state_of(surface);
    if (state == nullptr) return false;
    // Like the classic interface, a window's format is set once.
    if (state->format != 0) return state->format == format;
    GLXFBConfig config = config_by_id(format);
    if (config == nullptr) return false;
    XVisualInfo* info = glXGetVisualFromFBConfig(connection_->display(), config);
    // A context made from a config with another visual could not be bound to this window, so the
    // mismatch is refused here, before anything is recorded.
    const bool compatible = info != nullptr && info->visualid == XVisualIDFromVisual(state->visual);
    if (info != nullptr) XFree(info);
    if (!compatible) return false;
    state->config = config;
    state->format = format;
    return true;
}

int x11_platform::current_format(native_surface surface) {
    const x11_window_state* state = state_of(surface);
    return state != nullptr ? state->format : 0;
}

// Needs an earlier successful set_format(), which stores the config. The new context goes into
// contexts_, by which make_current() and delete_context() tell their own contexts from foreign
// ones.
native_context x11_platform::create_context(native_surface surface) {
    const x11_window_state* state = state_of(surface);
    if (state == nullptr || state->config == nullptr) return native_context::none;
    Display* dpy = connection_->display();
    x11_error_trap trap(dpy);
    // The context shares no objects with another one, and the last argument asks for direct
    // rendering.
    GLXContext context = glXCreateNewContext(dpy, state->config, GLX_RGBA_TYPE, nullptr, True);
    if (!trap.succeeded() || context == nullptr) {
        // Xlib can return a handle although the server reported an error, so it is released before
        // giving up.
        if (context != nullptr) glXDestroyContext(dpy, context);
        return native_context::none;
    }
    contexts_.insert(context);
    return static_cast<native_context>(reinterpret_cast<std::uintptr_t>(context));
}

// Binds the context, or releases the current one when the handle is null. A pair equal to the
// cached one returns at once without a GLX call, so a binding changed elsewhere is noticed only
// after current() has read it again.
bool x11_platform::make_current(native_surface surface, native_context handle) {
    auto* context = reinterpret_cast<GLXContext>(static_cast<std::uintptr_t>(handle));
    const auto drawable = static_cast<GLXDrawable>(surface);
    if (bound_known_ && bound_context_ == context && bound_drawable_ == drawable) return true;
    bool made = false;
    if (context == nullptr) {
        Display* bound = glXGetCurrentDisplay();
        // The release goes to whichever display holds the binding, which need not be this
        // connection. If nothing is current the work is already done.
        made = bound == nullptr || glXMakeCurrent(bound, None, nullptr) == True;
    } else {
        // A context of someone else's connection (remembered by current()) goes back to that one.
        Display* dpy = contexts_.count(context) != 0 ? display() : remembered_display_;
        if (dpy != nullptr) {
            x11_error_trap trap(dpy);
            made = glXMakeCurrent(dpy, drawable, context) == True;
            made = trap.succeeded() && made;
        }
    }
    // After a failure the cache is marked unknown, so the next call goes to GLX instead of
    // trusting a stale pair.
    bound_known_ = made;
    bound_drawable_ = made ? drawable : 0;
    bound_context_ = made ? context : nullptr;
    return made;
}

// Deletes only contexts that create_context() made. A foreign or already deleted handle is not in
// contexts_, so erase returns 0 and nothing happens.
void x11_platform::delete_context(native_context handle) {
    auto* context = reinterpret_cast<GLXContext>(static_cast<std::uintptr_t>(handle));
    if (contexts_.erase(context) == 0) return;
    // A later context could get the same handle value, and make_current() would then wrongly take
    // it for bound.
    if (context == bound_context_) bound_known_ = false;
    glXDestroyContext(connection_->display(), context);
}

void x11_platform::swap_buffers(native_surface surface) {
    if (state_of(surface) == nullptr) return;
    glXSwapBuffers(connection_->display(), static_cast<GLXDrawable>(surface));
}

// GLX may return a pointer even for a function the context does not support, so a non-null result
// alone proves nothing.
blend_func_separate_fn x11_platform::load_blend_func_separate() {
    auto* entry = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBlendFuncSeparate"));
    return reinterpret_cast<blend_func_separate_fn>(entry);
}

}  // namespace nevrane

namespace nevrane {

// Returns true only when one of the two extensions accepted the interval. The MESA way acts on the
// current context, so the surface's context must be bound before the call.
bool x11_platform::set_swap_interval(native_surface surface, int interval) {
    if (state_of(surface) == nullptr) return false;
    Display* dpy = connection_->display();
    const char* extensions = glXQueryExtensionsString(dpy, connection_->screen());
    const auto has = [&](const char* name) { return HasExtension(extensions, name); };
    // The drawable's own interval where the server offers it, else the current context's.
    if (has("GLX_EXT_swap_control")) {
        using swap_interval_ext_fn = void (*)(Display*, GLXDrawable, int);
        const auto entry = reinterpret_cast<swap_interval_ext_fn>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (entry != nullptr) {
            // This function returns nothing and reports failure as an X error, so the trap
            // supplies the result. A refusal is final and the MESA way is not tried after it.
            x11_error_trap trap(dpy);
            entry(dpy, static_cast<GLXDrawable>(surface), interval);
            return trap.succeeded();
        }
    }
    if (has("GLX_MESA_swap_control")) {
        using swap_interval_mesa_fn = int (*)(unsigned int);
        const auto entry = reinterpret_cast<swap_interval_mesa_fn>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        // The MESA function reports success as 0.
        if (entry != nullptr) return entry(static_cast<unsigned int>(interval)) == 0;
    }
    return false;
}

}  // namespace nevrane
