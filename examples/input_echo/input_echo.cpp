// input_echo: opens a canvas window, draws the input it receives and prints one line for each
// change ("typed <text>", "composition <0|1> <text>", "pointer <kind> <type> <x> <y> <pressure>",
// "drop <count> <path>"). L toggles the pointer lock and prints "motion <dx> <dy>" for the raw
// motion taken each frame while locked; C offers the text "nevrane clipboard" and prints
// "clipboard <last event> <render count>" on each change of the offer; each lifecycle
// notification prints "lifecycle <kind> <parameter> <flag>". Escape or closing the window ends it
// with status 0; `input_echo --frames N` ends by itself after N frames, and
// `input_echo --clipboard-repeat N` offers the clipboard text repeated N times (large offers for
// tests of the clipboard's transfers).
//
// Every source of input is watched once a frame and adds a report line for each change, so a
// new kind of input is one more watch.
#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace nevrane {

// Adds the report lines of what changed since the last poll.
using input_watch = std::function<void(std::vector<std::string>& lines)>;

namespace {

constexpr const char* kTitle = "Nevrane / Input echo";
constexpr std::size_t kShownLines = 24;

std::string Number(std::int64_t value) { return std::to_string(value); }

input_watch TypedTextWatch() {
    return [](std::vector<std::string>& lines) {
        const typed_text_read read = ReadTypedText();
        if (read.dropped_characters != 0) {
            std::fprintf(stderr, "input_echo: %llu typed characters did not fit between two frames\n",
                         static_cast<unsigned long long>(read.dropped_characters));
        }
        if (!read.text.empty()) lines.push_back("typed " + read.text);
    };
}

input_watch CompositionWatch() {
    return [revision = std::uint64_t{0}](std::vector<std::string>& lines) mutable {
        const composition_read composition = Composition();
        if (composition.revision == revision) return;
        revision = composition.revision;
        lines.push_back(std::string("composition ") + (composition.composing ? "1 " : "0 ") + composition.text);
    };
}

std::string PointerLine(std::uint64_t kind, std::int64_t type, std::int64_t x, std::int64_t y, std::int64_t pressure) {
    return "pointer " + Number(static_cast<std::int64_t>(kind)) + " " + Number(type) + " " + Number(x) + " " +
           Number(y) + " " + Number(pressure);
}

// The last pointer event; a press followed by other events within one frame is reported first,
// from the pointer-down snapshot.
input_watch PointerWatch() {
    return [sequence = std::uint64_t{0}, down_sequence = std::uint64_t{0}](std::vector<std::string>& lines) mutable {
        const pointer_event event = LastPointerEvent();
        const pointer_down_event down = PointerDownSnapshot();
        if (down.sequence != down_sequence && down.sequence != event.sequence) {
            lines.push_back(PointerLine(pointer_kind_down, down.type, down.client_x, down.client_y, down.pressure));
        }
        down_sequence = down.sequence;
        if (event.sequence == sequence) return;
        sequence = event.sequence;
        lines.push_back(PointerLine(event.kind, event.type, event.client_x, event.client_y, event.pressure));
    };
}

input_watch DropWatch() {
    return [sequence = std::uint64_t{0}](std::vector<std::string>& lines) mutable {
        const file_drop drop = LastFileDrop();
        if (drop.sequence == sequence) return;
        sequence = drop.sequence;
        lines.push_back("drop " + Number(static_cast<std::int64_t>(drop.count)) + " " + drop.path);
    };
}

// L requests or releases the pointer lock; while locked, the raw motion of each frame.
input_watch PointerLockWatch() {
    return [locked = false](std::vector<std::string>& lines) mutable {
        if (KeyPressed("l")) {
            locked = !locked;
            if (locked) {
                RequestPointerLock();
            } else {
                ReleasePointerLock();
            }
        }
        if (!locked) return;
        const raw_motion_sums motion = TakeRawMotion();
        if (motion.dx == 0 && motion.dy == 0) return;
        lines.push_back("motion " + Number(motion.dx) + " " + Number(motion.dy));
    };
}

// C offers the clipboard text; every change of the offer's last event or render count.
input_watch ClipboardWatch(std::string text) {
    return [text = std::move(text), events = std::uint64_t{0},
            rendered = std::uint64_t{0}](std::vector<std::string>& lines) mutable {
        if (KeyPressed("c")) OfferClipboardText(text);
        const clipboard_offer_state offer = ReadClipboardOffer();
        if (offer.events == events && offer.rendered == rendered) return;
        events = offer.events;
        rendered = offer.rendered;
        lines.push_back("clipboard " + Number(static_cast<std::int64_t>(offer.last_event)) + " " +
                        Number(static_cast<std::int64_t>(offer.rendered)));
    };
}

input_watch LifecycleWatch() {
    return [count = std::uint64_t{0}](std::vector<std::string>& lines) mutable {
        const lifecycle_state record = ReadLifecycleRecord();
        if (record.count == count) return;
        count = record.count;
        lines.push_back("lifecycle " + Number(record.kind) + " " + Number(static_cast<std::int64_t>(record.parameter)) +
                        " " + (record.flag ? "1" : "0"));
    };
}

void DrawFrame(const std::vector<std::string>& shown) {
    BeginFrame(16, 18, 22);
    DrawTextStyled("Input echo: type, compose, point or drop files here. L locks, C copies, Escape ends.", 24, 20, 330,
                   230, 232, 236);
    int y = 70;
    for (const std::string& line : shown) {
        DrawTextStyled(line, 24, y, 0, 180, 200, 220);
        y += 24;
    }
    EndFrame();
}

}  // namespace

// The watches of typed text, composition, pointer events, drops, the pointer lock, the clipboard
// offer (of `clipboard_text`) and lifecycle notifications, in that order.
std::vector<input_watch> StandardInputWatches(const std::string& clipboard_text) {
    return {TypedTextWatch(),   CompositionWatch(),            PointerWatch(),  DropWatch(),
            PointerLockWatch(), ClipboardWatch(clipboard_text), LifecycleWatch()};
}

// Polls every watch once; the lines go to standard output at once and into `shown`, which keeps
// the last `keep` lines for the window.
void PollInputWatches(std::vector<input_watch>& watches, std::vector<std::string>& shown, std::size_t keep) {
    std::vector<std::string> lines;
    for (input_watch& watch : watches) watch(lines);
    for (std::string& line : lines) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        shown.push_back(std::move(line));
        if (shown.size() > keep) shown.erase(shown.begin());
    }
    if (!lines.empty()) std::fflush(stdout);
}

// Runs the window until Escape, its close or the frame limit (none when negative).
int RunInputEcho(long frames, long clipboard_repeat) {
    OpenWindow(kTitle, 0);
    std::string clipboard_text;
    for (long i = 0; i < clipboard_repeat; ++i) clipboard_text += "nevrane clipboard";
    std::vector<input_watch> watches = StandardInputWatches(clipboard_text);
    std::vector<std::string> shown;
    try {
        for (long frame = 0; (frames < 0 || frame < frames) && CurrentWindowStillOpen(); ++frame) {
            PollInputWatches(watches, shown, kShownLines);
            if (KeyPressed("escape")) break;
            DrawFrame(shown);
            SleepCancellable(16);
        }
    } catch (const kelm_runtime_exception&) {
        // The window was closed in the middle of a frame: that is the normal end.
        if (CurrentWindowStillOpen()) throw;
    }
    CloseAllWindows();
    return 0;
}

}  // namespace nevrane

namespace {

// The number given with the option ("--frames N"), or `otherwise`.
long NumberOption(int argc, char** argv, const char* option, long otherwise) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return std::strtol(argv[i + 1], nullptr, 10);
    }
    return otherwise;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return nevrane::RunInputEcho(NumberOption(argc, argv, "--frames", -1),
                                     NumberOption(argc, argv, "--clipboard-repeat", 1));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
