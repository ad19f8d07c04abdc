/*
 * Opens a canvas window with its OpenGL context and enters it in the runtime, or reactivates the
 * current window if that is still open. Window, surface, pixel format and context are made in this
 * order because each builds on the one before. A failing step gives back what was already acquired
 * and then reports through canvas_require. The record joins the runtime only after all of them
 * succeeded, and messages are pumped last, when the record can be found.
 */
#include "nevrane/canvas/canvas.h"
#include "canvas/canvas_runtime.h"
#include "canvas/pixel_format.h"
#include "canvas/window_procedure.h"
#include "nevrane/runtime/runtime_error.h"
#include "nevrane/runtime/unicode_text.h"

#include <utility>

namespace nevrane {

namespace {

// Registration runs only when the claim succeeds, so this can be called for each window that is
// opened.
void RegisterCanvasClasses(canvas_platform& platform) {
    if (claim_window_class_registration()) platform.register_window_classes(&WindowProcedure);
}

// Caption colours as 0x00BBGGRR.
constexpr std::uint32_t kCaptionColour = 0x181412;
// Blue comes first in this layout: here blue is 0x36, green 0x2F and red 0x2B.
constexpr std::uint32_t kBorderColour = 0x362F2B;
constexpr std::uint32_t kCaptionTextColour = 0xE2E8E8;

}  // namespace

void OpenWindow(const std::string& title, std::int32_t parent_id) {
    OpenCanvasWindow(title, parent_id, window_kind::opaque);
}

void OpenCanvasWindow(const std::string& title, std::int32_t parent_id, window_kind kind) {
    canvas_runtime& runtime = Runtime();
    canvas_platform& platform = Platform();

    // With an open current window the title, parent and kind are ignored, and its context is made
    // current again. If that window has closed, a new one is created.
    if (runtime.current_window_id != 0) {
        canvas_window* current = FindWindow(runtime.current_window_id);
        if (current != nullptr && current->open) {
            runtime.active_window_id = runtime.current_window_id;
            platform.make_current(current->surface, current->context);
            return;
        }
    }
    // The limit applies to ids handed out and not to windows open now. Past it the call returns
    // without a window or an error.
    if (runtime.next_window_id > kMaxCanvasWindows) return;

    RegisterCanvasClasses(platform);

    window_creation creation;
    canvas_window* parent = FindWindow(parent_id);
    // A parent that is unknown or closed is ignored: the window gets no owner, and its record
    // stores parent 0.
    const bool owned = parent != nullptr && parent->open;
    if (owned) creation.owner = parent->window;
    creation.kind = kind;
    creation.client_width = kCanvasClientWidth;
    creation.client_height = kCanvasClientHeight;
    // Invalid UTF-8 gives an empty title rather than a mangled one.
    if (utf8_to_utf16(title).has_value()) creation.title = title;

    const native_window handle = platform.create_window(creation);
    canvas_require(handle != native_window::none, "failed to create window/canvas window");
    platform.accept_dropped_files(handle);

    const native_surface surface = platform.acquire_surface(handle);
    if (surface == native_surface::none) {
        platform.destroy_window(handle);
        canvas_require(false, "failed to acquire window/canvas device context");
    }

    // The pixel format has to be settled first, because the context is created for the surface's
    // format.
    const int strict_format = ChooseCanvasPixelFormat(handle, surface);

    const native_context context = platform.create_context(surface);
    bool active = context != native_context::none;
    // A context that cannot be made current is deleted here, which leaves the shared failure path
    // below with just the surface and the window to give back.
    if (active && !platform.make_current(surface, context)) {
        platform.delete_context(context);
        active = false;
    }
    if (!active) {
        platform.release_surface(handle, surface);
        platform.destroy_window(handle);
        canvas_require(false, "failed to activate window/canvas OpenGL context");
    }

    // Checked only now because querying the framebuffer needs a current context.
    const srgb_verification colour = VerifySrgbFramebuffer(surface, strict_format);

    platform.register_touch_window(handle);
    platform.register_session_notifications(handle);
    platform.apply_caption_colours(handle, kCaptionColour, kBorderColour, kCaptionTextColour);

    auto window = std::make_unique<canvas_window>();
    // The id is taken after the steps that can fail above, so a failed attempt uses none up.
    window->id = runtime.next_window_id++;
    window->window = handle;
    window->surface = surface;
    window->context = context;
    window->strict_srgb_format = colour.strict_srgb_format;
    window->srgb_framebuffer = colour.srgb_framebuffer;
    window->translucent = kind == window_kind::translucent;
    // Null for opaque windows, so code that uses it must check first.
    window->blend_func_separate = window->translucent ? platform.load_blend_func_separate() : nullptr;

    for (std::size_t i = 0; i < kTextFaceStyles.size(); ++i) {
        window->faces[i] = platform.create_text_face(kTextFaceStyles[i].pixel_height, kTextFaceStyles[i].weight);
    }

    window->client_width = kCanvasClientWidth;
    window->client_height = kCanvasClientHeight;
    window->open = true;
    // A translucent window shows itself with its first presented frame.
    window->visible = !window->translucent;
    window->parent_id = owned ? parent_id : 0;
    window->caption_buttons = true;
    window->custom_chrome = true;
    UpdateWindowScale(*window);

    const std::int32_t id = window->id;
    // The reference is taken before the move. Moving the unique_ptr hands over ownership without
    // relocating the record, so the reference stays valid while the local pointer becomes null.
    canvas_window& record = *window;
    runtime.windows[id] = std::move(window);
    runtime.current_window_id = id;
    runtime.active_window_id = id;
    StampWindow(record, 0);

    if (!record.translucent) platform.show_window(handle, show_command::normal);
    platform.update_window(handle);
    PumpMessages();
}

}  // namespace nevrane
