/*
 * Opens canvas windows and enters them in the runtime's registry. The public calls either make the
 * current window active again or fill in a request for MakeCanvasWindow, which acquires the native
 * objects step by step inside a window_build. Surface, pixel format, context and sRGB check must
 * follow in that order, since each relies on the one before. Once the record is complete it moves
 * into the registry, and only then is the window shown and its events pumped, so handlers can
 * already find it.
 */
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/window/pixel_format.h"
#include "nevrane/runtime/runtime_error.h"
#include "nevrane/runtime/unicode_text.h"

#include <memory>
#include <utility>

namespace nevrane {

namespace {

// The claim decides whether this call registers the classes, so each window creation can come
// through here.
void RegisterCanvasClasses(canvas_platform& platform) {
    if (claim_window_class_registration()) platform.register_window_classes();
}

// A window record under construction. Until commit() hands it over, destroying the build
// releases whatever native objects the record holds.
class window_build {
public:
    window_build() : record_(std::make_unique<canvas_window>()) {}
    // After commit() the pointer is null and nothing is released. Otherwise the session
    // notifications go first, while the record still holds the window handle they were registered
    // for.
    ~window_build() {
        if (!record_) return;
        if (session_registered) Platform().unregister_session_notifications(record_->window);
        ReleaseWindowObjects(*record_, context_activated);
    }
    window_build(const window_build&) = delete;
    window_build& operator=(const window_build&) = delete;

    canvas_window& record() { return *record_; }
    std::unique_ptr<canvas_window> commit() { return std::move(record_); }

    // Tells ReleaseWindowObjects whether the new context was ever made current.
    bool context_activated = false;
    // Set after the registration call returns, so a registration that throws is not undone.
    bool session_registered = false;

private:
    std::unique_ptr<canvas_window> record_;
};

// Caption colours as 0x00BBGGRR.
constexpr std::uint32_t kCaptionColour = 0x181412;
// Read by that layout, this is red 0x2B, green 0x2F and blue 0x36.
constexpr std::uint32_t kBorderColour = 0x362F2B;
constexpr std::uint32_t kCaptionTextColour = 0xE2E8E8;

}  // namespace

void OpenWindow(const std::string& title, std::int32_t parent_id) {
    OpenCanvasWindow(title, parent_id, window_kind::opaque);
}

// While the current window is open, title, parent_id and kind are ignored: its context is made
// current and no second window appears. A current id whose window has closed falls through to a
// new creation.
void OpenCanvasWindow(const std::string& title, std::int32_t parent_id, window_kind kind) {
    canvas_runtime& runtime = Runtime();
    if (runtime.current_window_id != 0) {
        canvas_window* current = FindWindow(runtime.current_window_id);
        if (current != nullptr && current->open) {
            runtime.active_window_id = runtime.current_window_id;
            Platform().make_current(current->surface, current->context);
            return;
        }
    }
    canvas_window_request request;
    request.creation.kind = kind;
    request.creation.title = title;
    request.creation.client_width = kCanvasClientWidth;
    request.creation.client_height = kCanvasClientHeight;
    request.parent_id = parent_id;
    request.custom_chrome = true;
    request.caption_colours = true;
    MakeCanvasWindow(request);
}

canvas_window* MakeCanvasWindow(const canvas_window_request& request) {
    canvas_runtime& runtime = Runtime();
    canvas_platform& platform = Platform();
    // Ids count upward and a closed window does not give its id back, so the limit covers windows
    // created, not windows open. The caller gets null and no exception.
    if (runtime.next_window_id > kMaxCanvasWindows) return nullptr;

    RegisterCanvasClasses(platform);

    window_creation creation = request.creation;
    canvas_window* parent = FindWindow(request.parent_id);
    // An unknown or closed parent is not an error: the window is created without an owner and its
    // parent_id is stored as 0.
    const bool owned = parent != nullptr && parent->open;
    creation.owner = owned ? parent->window : native_window::none;
    creation.canvas_chrome = request.custom_chrome;
    // Invalid UTF-8 gives an empty title rather than a mangled one.
    if (!utf8_to_utf16(creation.title).has_value()) creation.title.clear();

    // The record owns each native object from the moment it exists: a failure or an exception at
    // any later step releases exactly what was made, once, in reverse order.
    window_build build;
    canvas_window& window = build.record();
    window.window = platform.create_window(creation);
    canvas_require(window.window != native_window::none, "failed to create window/canvas window");
    const native_window handle = window.window;
    platform.accept_dropped_files(handle);

    window.surface = platform.acquire_surface(handle);
    canvas_require(window.surface != native_surface::none, "failed to acquire window/canvas device context");
    const native_surface surface = window.surface;

    // This must come before create_context, because an OpenGL context takes on the pixel format of
    // its surface.
    const int strict_format = ChooseCanvasPixelFormat(surface);

    // The context is stored before it is made current, so the build also deletes it when
    // activation fails.
    window.context = platform.create_context(surface);
    canvas_require(window.context != native_context::none, "failed to activate window/canvas OpenGL context");
    build.context_activated = platform.make_current(surface, window.context);
    canvas_require(build.context_activated, "failed to activate window/canvas OpenGL context");

    // The check talks to OpenGL and needs the new context current. Its results, not the format
    // choice alone, set the two sRGB fields below.
    const srgb_verification colour = VerifySrgbFramebuffer(surface, strict_format);
    if (request.swap_interval) platform.set_swap_interval(surface, *request.swap_interval);

    platform.register_touch_window(handle);
    platform.register_session_notifications(handle);
    build.session_registered = true;
    if (request.caption_colours) {
        platform.apply_caption_colours(handle, kCaptionColour, kBorderColour, kCaptionTextColour);
    }

    window.strict_srgb_format = colour.strict_srgb_format;
    window.srgb_framebuffer = colour.srgb_framebuffer;
    window.translucent = creation.kind == window_kind::translucent;
    window.blend_func_separate = window.translucent ? platform.load_blend_func_separate() : nullptr;

    // Faces are built while this window's context is current, and their index follows
    // kTextFaceStyles.
    for (std::size_t i = 0; i < kTextFaceStyles.size(); ++i) {
        window.faces[i] = platform.create_text_face(kTextFaceStyles[i].pixel_height, kTextFaceStyles[i].weight);
    }

    window.client_width = creation.client_width;
    window.client_height = creation.client_height;
    window.open = true;
    // A translucent window shows itself with its first presented frame.
    window.visible = !window.translucent;
    window.parent_id = owned ? request.parent_id : 0;
    window.caption_buttons = request.custom_chrome;
    window.custom_chrome = request.custom_chrome;
    window.chrome_keeps_presses = request.chrome_keeps_presses;
    window.resizable = creation.resizable;
    window.min_width = creation.min_width;
    window.min_height = creation.min_height;
    window.max_width = creation.max_width;
    window.max_height = creation.max_height;
    UpdateWindowScale(window);

    // The id is taken only once nothing can fail any more, so a failed creation uses none.
    const std::int32_t id = runtime.next_window_id;
    window.id = id;
    // Inserting the map slot may still throw. It therefore comes before the id counter moves and
    // before the build gives up the record.
    auto& slot = runtime.windows[id];
    runtime.next_window_id = id + 1;
    slot = build.commit();
    canvas_window& record = *slot;
    runtime.current_window_id = id;
    runtime.active_window_id = id;
    StampWindow(record, 0);

    // An exception from here on, including a callback failure raised by PumpMessages, leaves the
    // window open and registered, to be released by closing it.
    if (!record.translucent) platform.show_window(handle, show_command::normal);
    platform.update_window(handle);
    PumpMessages();
    return &record;
}

}  // namespace nevrane
