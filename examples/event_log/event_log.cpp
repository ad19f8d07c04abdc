// event_log: opens a canvas window and prints one line for every event it receives, in the order
// the events arrived, flushing each line:
//   key down <name> <repeat 0|1> <modifiers>      key up <name> <repeat 0|1> <modifiers>
//   text <utf-8 text>
//   pointer <move|down|up|cancel> <mouse|touch|pen> <id> <x> <y> <pressure> <buttons>
//   wheel <dx> <dy>
//   drop <count>, then one "drop-path <path>" line per file
//   resize <width> <height>      focus <0|1>      close
//   composition <0|1> <caret> <utf-8 text>      lifecycle <kind>      clipboard <event>
// Modifiers are the sum of shift 1, control 2 and alt 4; buttons the sum of left 1, right 2 and
// middle 4. Escape or the window's close ends it with status 0; `event_log --frames N` ends by
// itself after N frames. Events the queue had to drop are counted on standard error.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/events.h"
#include "nevrane/runtime/runtime_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nevrane {

namespace {

constexpr const char* kTitle = "Nevrane / Event log";
constexpr std::size_t kShownLines = 24;

std::string Number(std::int64_t value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "1" : "0"; }

const char* ActionName(pointer_action action) {
    switch (action) {
        case pointer_action::move:
            return "move";
        case pointer_action::down:
            return "down";
        case pointer_action::up:
            return "up";
        case pointer_action::cancel:
            return "cancel";
    }
    return "?";
}

const char* SourceName(pointer_source source) {
    switch (source) {
        case pointer_source::mouse:
            return "mouse";
        case pointer_source::touch:
            return "touch";
        case pointer_source::pen:
            return "pen";
    }
    return "?";
}

const char* LifecycleName(lifecycle_kind kind) {
    switch (kind) {
        case lifecycle_kind::activated:
            return "activated";
        case lifecycle_kind::deactivated:
            return "deactivated";
        case lifecycle_kind::suspend:
            return "suspend";
        case lifecycle_kind::resume:
            return "resume";
        case lifecycle_kind::power_changed:
            return "power-changed";
        case lifecycle_kind::lock:
            return "lock";
        case lifecycle_kind::unlock:
            return "unlock";
        case lifecycle_kind::log_on:
            return "log-on";
        case lifecycle_kind::log_off:
            return "log-off";
        case lifecycle_kind::session_changed:
            return "session-changed";
        case lifecycle_kind::session_ending_query:
            return "session-ending-query";
        case lifecycle_kind::session_ending:
            return "session-ending";
        case lifecycle_kind::session_end_cancelled:
            return "session-end-cancelled";
    }
    return "?";
}

const char* ClipboardName(clipboard_offer_kind kind) {
    switch (kind) {
        case clipboard_offer_kind::rendered:
            return "rendered";
        case clipboard_offer_kind::released:
            return "released";
        case clipboard_offer_kind::owner_destroyed:
            return "owner-destroyed";
    }
    return "?";
}

// The lines of one event: one for each kind, and one more per dropped file.
struct event_lines {
    std::vector<std::string> operator()(const event::key& key) const {
        return {std::string(key.down ? "key down " : "key up ") + key.name + " " + Flag(key.repeat) + " " +
                Number(key.modifiers)};
    }
    std::vector<std::string> operator()(const event::text& text) const { return {"text " + text.utf8}; }
    std::vector<std::string> operator()(const event::composition& composition) const {
        return {"composition " + Flag(composition.composing) + " " + Number(composition.caret) + " " +
                composition.utf8};
    }
    std::vector<std::string> operator()(const event::pointer& pointer) const {
        return {std::string("pointer ") + ActionName(pointer.action) + " " + SourceName(pointer.source) + " " +
                Number(pointer.id) + " " + Number(pointer.x) + " " + Number(pointer.y) + " " +
                Number(pointer.pressure) + " " + Number(pointer.buttons)};
    }
    std::vector<std::string> operator()(const event::wheel& wheel) const {
        return {"wheel " + Number(wheel.dx) + " " + Number(wheel.dy)};
    }
    std::vector<std::string> operator()(const event::drop& drop) const {
        std::vector<std::string> lines = {"drop " + Number(static_cast<std::int64_t>(drop.paths.size()))};
        for (const std::string& path : drop.paths) lines.push_back("drop-path " + path);
        return lines;
    }
    std::vector<std::string> operator()(const event::resize& resize) const {
        return {"resize " + Number(resize.width) + " " + Number(resize.height)};
    }
    std::vector<std::string> operator()(const event::focus& focus) const { return {"focus " + Flag(focus.focused)}; }
    std::vector<std::string> operator()(const event::close&) const { return {"close"}; }
    std::vector<std::string> operator()(const event::lifecycle& lifecycle) const {
        return {std::string("lifecycle ") + LifecycleName(lifecycle.kind)};
    }
    std::vector<std::string> operator()(const event::clipboard& clipboard) const {
        return {std::string("clipboard ") + ClipboardName(clipboard.kind)};
    }
};

// Escape pressed, or the window closed by the user or the window manager.
bool EndsTheLog(const canvas_event& event) {
    if (std::holds_alternative<event::close>(event)) return true;
    const auto* key = std::get_if<event::key>(&event);
    return key != nullptr && key->down && key->name == "escape";
}

// Prints the line at once (a reader sees each event as it comes) and keeps the last ones for the
// window.
void Print(const std::string& line, std::vector<std::string>& shown) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    shown.push_back(line);
    if (shown.size() > kShownLines) shown.erase(shown.begin());
}

// Prints every event that arrived since the last call, oldest first; true when one of them ends
// the log (the events after it are left unread).
bool PrintWaitingEvents(std::vector<std::string>& shown) {
    while (std::optional<canvas_event> event = NextEvent()) {
        for (const std::string& line : std::visit(event_lines{}, *event)) Print(line, shown);
        if (EndsTheLog(*event)) return true;
    }
    return false;
}

void DrawFrame(const std::vector<std::string>& shown) {
    BeginFrame(16, 18, 22);
    DrawTextStyled("Event log: every key, character, pointer and window event, in order. Escape ends.", 24, 20, 330,
                   230, 232, 236);
    int y = 70;
    for (const std::string& line : shown) {
        DrawTextStyled(line, 24, y, 0, 180, 200, 220);
        y += 24;
    }
    EndFrame();
}

}  // namespace

// Runs the window until Escape, its close or the frame limit (none when negative).
int RunEventLog(long frames) {
    OpenWindow(kTitle, 0);
    std::vector<std::string> shown;
    std::uint64_t dropped = 0;
    try {
        for (long frame = 0; frames < 0 || frame < frames; ++frame) {
            const bool ended = PrintWaitingEvents(shown);
            // Overflow drops the oldest events; the count says how many were lost.
            if (DroppedEventCount() != dropped) {
                dropped = DroppedEventCount();
                std::fprintf(stderr, "event_log: %llu events dropped, the queue was full\n",
                             static_cast<unsigned long long>(dropped));
            }
            if (ended || !CurrentWindowStillOpen()) break;
            DrawFrame(shown);
            SleepCancellable(16);
        }
    } catch (const kelm_runtime_exception&) {
        // The window was closed in the middle of a frame: that is the normal end. The queue
        // outlives the window, so its last events (the close among them) are still printed.
        if (CurrentWindowStillOpen()) throw;
        PrintWaitingEvents(shown);
    }
    CloseAllWindows();
    return 0;
}

}  // namespace nevrane

namespace {

// The frame limit asked for with "--frames N", or -1 for none.
long FrameLimit(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) return std::strtol(argv[i + 1], nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return nevrane::RunEventLog(FrameLimit(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
