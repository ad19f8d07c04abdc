/*
 * Stands in for windows, surfaces, contexts and drawing without touching the system: a platform
 * call usually goes through record, which counts it, may throw, writes it to log and runs the
 * before_call hook, and then the method answers from fields the test has set. Windows, surfaces,
 * contexts, faces and layered bitmaps draw their numbers from the one counter next_handle_, so a
 * number never means two of them. Quads, fans, colours and clears are copied into vectors for the
 * test to compare. Posted events wait in pending_events until dispatch_next_event runs the oldest.
 */
#include "canvas/tests/fake_platform.h"

#include "canvas/window/canvas_runtime.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace nevrane {

namespace {

// The cast gives std::to_string a plain integer, so one helper prints handles of different types.
// The first handle a fresh double makes prints as "1".
template <typename Handle>
std::string Number(Handle handle) {
    return std::to_string(static_cast<std::uintptr_t>(handle));
}

// A face that logs its drawing, and its destruction with the context current at that moment.
class fake_face : public text_face {
public:
    // The name joins height and weight, so 16 and 400 give "16/400" in the event lines. The face
    // takes a handle of its own, which lets a test match its creation in made with its release.
    fake_face(fake_platform& platform, int pixel_height, int weight, bool usable)
        : platform_(platform),
          name_(std::to_string(pixel_height) + "/" + std::to_string(weight)),
          usable_(usable),
          handle_(platform.make_handle()) {}
    // Writes to face_log directly instead of through record, so throw_at_step can't raise an
    // exception inside a destructor. The platform is held by reference and must outlive the face.
    ~fake_face() override {
        platform_.face_log.events.push_back("destroy " + name_ + " current=" + Number(platform_.bound.context));
        platform_.note_release(handle_);
    }
    bool usable() const override { return usable_; }
    void set_pen(float x, float baseline_y) override {
        // The casts drop the fraction, so a pen at 12.7 is logged as 12.
        platform_.face_log.events.push_back("pen " + name_ + " " + std::to_string(static_cast<int>(x)) + " " +
                                            std::to_string(static_cast<int>(baseline_y)));
    }
    // The length comes from count, so the bytes need no terminating zero.
    void draw_run(const unsigned char* bytes, std::size_t count) override {
        platform_.face_log.events.push_back("run " + name_ + " " +
                                            std::string(reinterpret_cast<const char*>(bytes), count));
    }

private:
    fake_platform& platform_;
    std::string name_;
    bool usable_;
    std::uintptr_t handle_;
};

}  // namespace

// Unit tests never reach a real window system.
std::unique_ptr<canvas_platform> create_native_platform() { return std::make_unique<fake_platform>(); }

void fake_platform::step() {
    // The counter rises before the comparison, so the first call is 1 and the default of 0 never
    // matches. It goes on rising after a throw: with throw_at_step at 3, the third call throws and
    // the fourth works again.
    if (++steps == throw_at_step) throw std::bad_alloc();
}

void fake_platform::record(std::string line) {
    // A call that throws has done nothing, so it is not logged.
    step();
    log.push_back(std::move(line));
    // The parameter was moved from above, so the hook gets the stored line. If the hook throws,
    // the line stays in the log but the calling method does no more of its work.
    if (before_call) before_call(log.back());
}

std::uintptr_t fake_platform::make_handle() {
    made.push_back(next_handle_);
    return next_handle_++;
}

// Counting per handle as well as listing makes a second release of the same handle show up as 2.
void fake_platform::note_release(std::uintptr_t handle) {
    released.push_back(handle);
    ++release_count[handle];
}

// Like the other plain queries that call step alone, this can be made to throw but leaves no log
// line, so tests that compare the log aren't disturbed by it.
std::uint32_t fake_platform::window_dpi(native_window) {
    step();
    return dpi;
}

native_monitor fake_platform::nearest_monitor(native_window) {
    step();
    return monitor;
}

current_binding fake_platform::current() {
    step();
    return bound;
}

// A line shorter than the prefix doesn't match, and an empty prefix counts the whole log. Numbers
// match by prefix too: "destroy_window 1" also counts "destroy_window 12", so use logged for an
// exact line.
int fake_platform::count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; }));
}

bool fake_platform::logged(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
}

void fake_platform::post(std::function<void()> event) { pending_events.push_back(std::move(event)); }

// The key is captured by value because the event runs later, when the caller's record may be gone.
// The pointer version does the same.
void fake_platform::post_key(native_window window, const key_input& key) {
    post([window, key] { OnKey(window, key); });
}

void fake_platform::post_pointer(native_window window, const pointer_input& pointer) {
    post([window, pointer] { OnPointer(window, pointer); });
}

void fake_platform::post_text(native_window window, char32_t code_point) {
    post([window, code_point] { OnText(window, code_point); });
}

void fake_platform::register_window_classes() { record("register_window_classes"); }

native_window fake_platform::create_window(const window_creation& creation) {
    record("create_window");
    creations.push_back(creation);
    // The attempt is already in log and creations here, so a test can inspect a refused request.
    // No handle is made for it, and so none is owed a release.
    if (create_window_fails) return native_window::none;
    const auto window = static_cast<native_window>(make_handle());
    alive[window] = true;
    return window;
}

void fake_platform::destroy_window(native_window window) {
    record("destroy_window " + Number(window));
    note_release(static_cast<std::uintptr_t>(window));
    // As on the real systems, the shared code hears of it before the call returns.
    OnWindowDestroyed(window);
    // Cleared after the callback, so code run by OnWindowDestroyed still finds the window marked
    // alive, although its release has been counted.
    alive[window] = false;
}

void fake_platform::show_window(native_window window, show_command command) {
    record("show_window " + Number(window) + " " + std::to_string(static_cast<int>(command)));
}

void fake_platform::update_window(native_window window) { record("update_window " + Number(window)); }
void fake_platform::accept_dropped_files(native_window window) { record("accept_dropped_files " + Number(window)); }
void fake_platform::register_touch_window(native_window window) { record("register_touch " + Number(window)); }
void fake_platform::register_session_notifications(native_window window) {
    record("register_session " + Number(window));
}
void fake_platform::unregister_session_notifications(native_window window) {
    record("unregister_session " + Number(window));
}
void fake_platform::apply_caption_colours(native_window window, std::uint32_t caption, std::uint32_t border,
                                          std::uint32_t text) {
    record("caption " + Number(window) + " " + std::to_string(caption) + " " + std::to_string(border) + " " +
           std::to_string(text));
}

native_surface fake_platform::acquire_surface(native_window window) {
    record("acquire_surface " + Number(window));
    if (acquire_surface_fails) return native_surface::none;
    return static_cast<native_surface>(make_handle());
}

void fake_platform::release_surface(native_window window, native_surface surface) {
    record("release_surface " + Number(window) + " " + Number(surface));
    note_release(static_cast<std::uintptr_t>(surface));
}

bool fake_platform::begin_format_probe() {
    record("begin_format_probe");
    return probe_available;
}

void fake_platform::end_format_probe() { record("end_format_probe"); }

strict_format_choice fake_platform::choose_strict_format(native_surface surface, const int* attributes) {
    record("choose_strict_format " + Number(surface));
    // The list must be the strict one: twelve pairs ending in 0.
    int pairs = 0;
    while (attributes[pairs * 2] != 0) ++pairs;
    // The loop looks only at the even slots, the names, so a value of 0 inside a pair doesn't end
    // the count. A list of another length gets an empty choice whatever strict_choice holds.
    if (pairs != 12) return {};
    return strict_choice;
}

bool fake_platform::query_format_attributes(native_surface, int format, const int*, int count, int* values) {
    record("query_format_attributes " + std::to_string(format));
    // The count check also bounds the copy below, which writes as many values as the test has set.
    // The names are ignored, so the values must stand in the order the caller asks for them.
    if (!attribute_query_works || count != static_cast<int>(strict_attribute_values.size())) return false;
    std::copy(strict_attribute_values.begin(), strict_attribute_values.end(), values);
    return true;
}

int fake_platform::choose_legacy_format(native_surface, const pixel_format_descriptor& descriptor) {
    record("choose_legacy_format " + std::to_string(descriptor.colour_bits));
    return legacy_format;
}

// Only the result is scripted; the caller's descriptor is left as it was, even on success.
bool fake_platform::describe_format(native_surface, int format, pixel_format_descriptor&) {
    record("describe_format " + std::to_string(format));
    return !describe_fails;
}

bool fake_platform::set_format(native_surface surface, int format, const pixel_format_descriptor&) {
    record("set_format " + Number(surface) + " " + std::to_string(format));
    // A refused format isn't stored, so current_format goes on reporting the earlier one.
    if (set_format_fails) return false;
    formats_[surface] = format;
    return true;
}

// Answers 0 for a surface that has had no format set, using find so that asking adds no entry.
int fake_platform::current_format(native_surface surface) {
    step();
    const auto found = formats_.find(surface);
    return found == formats_.end() ? 0 : found->second;
}

native_context fake_platform::create_context(native_surface surface) {
    record("create_context " + Number(surface));
    if (create_context_fails) return native_context::none;
    return static_cast<native_context>(make_handle());
}

bool fake_platform::make_current(native_surface surface, native_context context) {
    record("make_current " + Number(surface) + " " + Number(context));
    // The scripted failures apply only to a real context, so unbinding with none still succeeds
    // while make_current_fails is set. On failure bound keeps the previous pair.
    if (context != native_context::none && (make_current_fails || context == unrestorable_context)) return false;
    bound = {surface, context};
    return true;
}

void fake_platform::delete_context(native_context context) {
    record("delete_context " + Number(context));
    note_release(static_cast<std::uintptr_t>(context));
}
void fake_platform::swap_buffers(native_surface surface) { record("swap_buffers " + Number(surface)); }

namespace {
// Does nothing; it gives the loader a non-null pointer to return, and reset_frame_state keeps the
// pointer it receives in last_blend.
void FakeBlendFuncSeparate(unsigned, unsigned, unsigned, unsigned) {}
}  // namespace

blend_func_separate_fn fake_platform::load_blend_func_separate() {
    step();
    return &FakeBlendFuncSeparate;
}

bool fake_platform::dispatch_next_event() {
    if (pending_events.empty()) return false;
    // The event leaves the queue before it runs, so it may post further events or pump the queue
    // itself without meeting itself again.
    const std::function<void()> event = std::move(pending_events.front());
    pending_events.pop_front();
    ++delivered_events;
    event();
    return true;
}

bool fake_platform::cursor_position(screen_point& point) {
    if (!cursor_known) return false;
    point = cursor;
    return true;
}

// Subtracts the client origin in place: with the origin at (108, 131), screen point (150, 200)
// becomes (42, 69).
bool fake_platform::screen_to_client(native_window, screen_point& point) {
    point.x -= client_origin.x;
    point.y -= client_origin.y;
    return true;
}

// The log line includes the context bound at creation. With faces_usable off the caller still gets
// a face, one whose usable() answers false.
std::unique_ptr<text_face> fake_platform::create_text_face(int pixel_height, int weight) {
    record("create_text_face " + std::to_string(pixel_height) + " " + std::to_string(weight) +
           " current=" + Number(bound.context));
    return std::make_unique<fake_face>(*this, pixel_height, weight, faces_usable);
}

native_memory_surface fake_platform::create_layered_memory_surface() {
    record("create_layered_memory_surface");
    if (memory_surface_fails) return native_memory_surface::none;
    // Taken from the counter directly, so memory surfaces and layered bitmaps don't appear in
    // made; bitmaps lists the live bitmaps instead.
    const auto surface = static_cast<native_memory_surface>(next_handle_++);
    selected_[surface] = static_cast<native_bitmap>(999999);  // the stock bitmap
    return surface;
}

void fake_platform::delete_layered_memory_surface(native_memory_surface surface) {
    record("delete_layered_memory_surface " + Number(surface));
    selected_.erase(surface);
}

native_bitmap fake_platform::create_layered_bitmap(int width, int height, void** pixels) {
    record("create_layered_bitmap " + std::to_string(width) + "x" + std::to_string(height));
    *pixels = nullptr;
    if (bitmap_fails) return native_bitmap::none;
    // Four bytes per pixel, zero-filled: 10x5 takes 200 bytes. Growing the outer vector moves the
    // inner ones without moving their pixels, so pointers handed out earlier stay valid.
    bitmap_storage_.emplace_back(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    *pixels = bitmap_storage_.back().data();
    const auto bitmap = static_cast<native_bitmap>(next_handle_++);
    bitmaps[bitmap] = width * height * 4;
    ++bitmaps_created;
    return bitmap;
}

// Removes only the size entry; the pixel storage lives as long as the double.
void fake_platform::delete_layered_bitmap(native_bitmap bitmap) {
    record("delete_layered_bitmap " + Number(bitmap));
    bitmaps.erase(bitmap);
}

native_bitmap fake_platform::select_layered_bitmap(native_memory_surface surface, native_bitmap bitmap) {
    record("select_layered_bitmap " + Number(surface) + " " + Number(bitmap));
    if (select_fails) return native_bitmap::none;
    // The caller needs the replaced bitmap to put it back later. A failed selection returns before
    // this and changes nothing.
    const native_bitmap previous = selected_[surface];
    selected_[surface] = bitmap;
    return previous;
}

bool fake_platform::present_layered(native_window window, native_memory_surface, int width, int height) {
    record("present_layered " + Number(window) + " " + std::to_string(width) + "x" + std::to_string(height));
    if (present_fails) return false;
    // Counts successes only, while the log also holds the failed attempts.
    ++presents;
    return true;
}

void fake_platform::set_pixel_projection(int width, int height) {
    // Stored ahead of record, so a before_call hook for this line already reads the new size.
    projection_width = width;
    projection_height = height;
    record("projection " + std::to_string(width) + "x" + std::to_string(height));
}

void fake_platform::reset_frame_state(blend_func_separate_fn blend_func_separate) {
    last_blend = blend_func_separate;
    record("reset_frame_state");
}

void fake_platform::clear_colour_and_stencil(float red, float green, float blue, float alpha) {
    clears.push_back({red, green, blue, alpha});
    record("clear_colour_and_stencil");
}

// Shares clears with clear_colour_and_stencil; the log line tells the two apart.
void fake_platform::clear_colour(float red, float green, float blue, float alpha) {
    clears.push_back({red, green, blue, alpha});
    record("clear_colour");
}

void fake_platform::restore_neutral_state() { record("restore_neutral_state"); }

void fake_platform::read_back_buffer(int width, int height, void* bgra_pixels) {
    record("read_back_buffer " + std::to_string(width) + "x" + std::to_string(height));
    auto* bytes = static_cast<std::uint8_t*>(bgra_pixels);
    // Fills tightly packed rows with one pixel value, so the caller's buffer must hold width *
    // height * 4 bytes, 24 for 2x3.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        std::memcpy(bytes + i * 4, back_buffer_pixel.data(), 4);
    }
}

void fake_platform::set_colour_floats(float red, float green, float blue, float alpha) {
    colours.push_back({red, green, blue, alpha});
    colour_forms.push_back("floats");
}

void fake_platform::set_colour_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    // Bytes are stored unscaled, so 255 becomes 255.0 and not 1.0. The entry at the same index in
    // colour_forms tells which scale applies, so the two vectors must grow together.
    colours.push_back(
        {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), static_cast<float>(alpha)});
    colour_forms.push_back("bytes");
}

// Reads exactly four points and copies them, so the caller may reuse its array.
void fake_platform::draw_quad(const canvas_point* corners) { quads.emplace_back(corners, corners + 4); }

void fake_platform::draw_triangle_fan(const canvas_point* points, std::size_t count) {
    fans.emplace_back(points, points + count);
}

bool fake_platform::enable_framebuffer_srgb() {
    record("enable_srgb");
    // When the test says enabling doesn't read back, the flag stays false, in line with the
    // returned result.
    srgb_enabled = srgb_enable_reads_back;
    return srgb_enable_reads_back;
}

void fake_platform::disable_framebuffer_srgb() {
    record("disable_srgb");
    srgb_enabled = false;
}

int fake_platform::probe_srgb_texture_format() {
    record("probe_texture");
    return srgb_texture_format;
}

}  // namespace nevrane
