/*
 * Answers the canvas operations from one shared record instead of a real window. An operation
 * first goes through enter, which counts the call, may close the window and may log the call.
 * Drawing calls and mouse position queries then insist on an open window, while the other queries
 * simply answer false once it is closed. A test resets the record, sets up its script, runs the
 * code under test and reads the log afterwards.
 */
#include "app/tests/fake_canvas.h"

#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

#include <algorithm>
#include <cctype>

namespace nevrane::fake {

canvas_record& canvas() {
    static canvas_record record;
    return record;
}

// Assigns into the same static object, so references obtained from canvas() stay valid but see the
// defaults, and an earlier script is lost.
void reset() { canvas() = canvas_record{}; }

void press(const std::string& key_name, int times) {
    std::string key = key_name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    // Presses add up under the lower-case name, so "ESCAPE" and "escape" share one count.
    canvas().script.pending_keys[key] += times;
}

std::vector<canvas_call> calls_named(const std::string& name) {
    std::vector<canvas_call> found;
    for (const auto& call : canvas().calls)
        if (call.name == name) found.push_back(call);
    return found;
}

namespace {

// Every operation pumps messages first, which is where a close from the user lands.
void enter(const char* name, std::vector<int> numbers = {}, const std::string& text = {}) {
    canvas_record& record = canvas();
    record.call_count += 1;
    // The count rises even with recording off, and the close lands before the operation's own
    // check: if call 5 is BeginFrame, that same call already raises the not-open error.
    if (record.call_count == record.script.close_during_call) record.window_open = false;
    if (record.script.record) record.calls.push_back({name, std::move(numbers), text});
}

// The runtime's window check for drawing calls and mouse position queries.
void require_open(const std::string& operation) {
    canvas_record& record = canvas();
    canvas_require(record.window_open, "window/canvas runtime window is not open for " + operation);
    canvas_require(record.script.failing_operation != operation, "a runtime failure in " + operation);
}

}  // namespace
}  // namespace nevrane::fake

namespace nevrane {

using fake::canvas;
using fake::enter;
using fake::require_open;

void OpenWindow(const std::string& title, std::int32_t parent_id) {
    enter("OpenWindow", {parent_id}, title);
    canvas_require(!canvas().script.open_fails, "failed to create window/canvas window");
    // This overrides a close scripted for the opening call itself, so such a close takes effect
    // from call 2 onwards.
    canvas().window_open = true;
}

void CloseAllWindows() {
    enter("CloseAllWindows");
    canvas().window_open = false;
}

void PumpMessages() { enter("PumpMessages"); }

void BeginFrame(int r, int g, int b) {
    enter("BeginFrame", {r, g, b});
    require_open("BeginFrame");
}

void EndFrame() {
    enter("EndFrame");
    require_open("EndFrame");
}

void SleepCancellable(int milliseconds) { enter("SleepCancellable", {milliseconds}); }

void DrawLineRgba(int x1, int y1, int x2, int y2, int thickness, int r, int g, int b, int a) {
    enter("DrawLineRgba", {x1, y1, x2, y2, thickness, r, g, b, a});
    require_open("DrawLineRgba");
}

void DrawRectRgba(int x, int y, int width, int height, int r, int g, int b) {
    enter("DrawRectRgba", {x, y, width, height, r, g, b});
    require_open("DrawRectRgba");
}

void DrawRoundedRectRgba(int x, int y, int width, int r, int g, int b) {
    enter("DrawRoundedRectRgba", {x, y, width, r, g, b});
    require_open("DrawRoundedRectRgba");
}

void DrawTextStyled(const std::string& text, int x, int y, int size, int r, int g, int b) {
    enter("DrawTextStyled", {x, y, size, r, g, b}, text);
    require_open("DrawTextStyled");
}

bool AnyWindowForeground() {
    enter("AnyWindowForeground");
    return canvas().window_open && canvas().script.foreground;
}

std::int32_t MouseX() {
    enter("MouseX");
    require_open("MouseX");
    return canvas().script.foreground ? canvas().script.mouse_x : -1;
}

std::int32_t MouseY() {
    enter("MouseY");
    require_open("MouseY");
    return canvas().script.foreground ? canvas().script.mouse_y : -1;
}

bool MouseDown(const std::string& name) {
    enter("MouseDown", {}, name);
    return canvas().window_open && canvas().script.foreground && canvas().script.left_down;
}

bool KeyPressed(const std::string& name) {
    enter("KeyPressed", {}, name);
    // Returns before touching the count, so presses stay pending while the window is in the
    // background.
    if (!canvas().window_open || !canvas().script.foreground) return false;
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    // An unknown key gets an entry of 0 here. Each successful query takes one press: two pending
    // presses answer true, true, then false.
    auto& pending = canvas().script.pending_keys[key];
    if (pending == 0) return false;
    pending -= 1;
    return true;
}

bool CurrentWindowStillOpen() {
    enter("CurrentWindowStillOpen");
    return canvas().window_open;
}

}  // namespace nevrane
