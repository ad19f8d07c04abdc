// Opens a window with options from its arguments (`--size WxH`, `--min WxH`, `--fullscreen`,
// `--fixed`, `--swap N`, `--busy` (no pause between frames), `--commands FIFO`, `--pattern` (one-
// pixel stripes at the top left: white on even columns of the first 64 x 64 pixels, on even rows
// of the 64 x 64 beside them), `--report` (prints "scale S W H" when ContentScale() changes, with
// FrameSize(), "resize W H" for each resize event and "press X Y" for each button press)) titled
// "options probe", draws frames until the window is closed, and obeys the lines it reads from the
// FIFO:
// `title TEXT`, `fullscreen 0|1`, `size` (prints "size W H"), `frames` (prints "frames N", the
// frames presented so far), `reopen` (closes the window, opens it again, prints "reopened"),
// `offer TEXT` (offers it as the clipboard's text, prints
// "offer 1" or "offer 0"), `read PATH` (writes the clipboard's text to PATH and prints
// "read OK BYTES MS", or prints "read NO REASON MS"). Prints "ready W H" once its first frame is
// presented.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/canvas/events.h"
#include "nevrane/canvas/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

namespace {

bool ParseSize(const char* text, std::int32_t& width, std::int32_t& height) {
    return std::sscanf(text, "%dx%d", &width, &height) == 2;
}

// One command line when one is waiting. A FIFO without a writer reads as its end: more may come.
bool NextCommand(int fd, std::string& pending, std::string& line) {
    for (;;) {
        char buffer[4096];
        const ssize_t got = fd >= 0 ? read(fd, buffer, sizeof buffer) : -1;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t end = pending.find('\n');
    if (end == std::string::npos) return false;
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

void Obey(const std::string& line, long long frames, const nevrane::window_options& options) {
    using namespace nevrane;
    if (line == "frames") {
        std::printf("frames %lld\n", frames);
    } else if (line == "reopen") {
        CloseAllWindows();
        OpenWindowWithOptions(options);
        std::printf("reopened\n");
    } else if (line.rfind("title ", 0) == 0) {
        SetWindowTitle(line.substr(6));
    } else if (line == "fullscreen 1" || line == "fullscreen 0") {
        SetFullscreen(line.back() == '1');
    } else if (line.rfind("offer ", 0) == 0) {
        std::printf("offer %d\n", OfferClipboardText(line.substr(6)) ? 1 : 0);
    } else if (line == "size") {
        const canvas_size size = FrameSize();
        std::printf("size %d %d\n", size.width, size.height);
    } else if (line.rfind("read ", 0) == 0) {
        const auto start = std::chrono::steady_clock::now();
        const clipboard_text text = ReadClipboardText();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (text.available) {
            if (std::FILE* out = std::fopen(line.substr(5).c_str(), "wb")) {
                std::fwrite(text.utf8.data(), 1, text.utf8.size(), out);
                std::fclose(out);
            }
            std::printf("read OK %zu %lld\n", text.utf8.size(), static_cast<long long>(took.count()));
        } else {
            std::printf("read NO %s %lld\n", text.reason.c_str(), static_cast<long long>(took.count()));
        }
    }
    std::fflush(stdout);
}

// Stripes one physical pixel wide: a buffer drawn at the logical size and scaled up shows them
// two pixels wide.
void DrawPattern() {
    using namespace nevrane;
    constexpr rgba_colour kBlack{0, 0, 0, 255};
    constexpr rgba_colour kWhite{255, 255, 255, 255};
    FillRect(0, 0, 128, 64, kBlack);
    for (int i = 0; i < 64; i += 2) {
        FillRect(static_cast<float>(i), 0, 1, 64, kWhite);
        FillRect(64, static_cast<float>(i), 64, 1, kWhite);
    }
}

// What a scaled window tells the program: its scale, its resizes and where presses land.
void Report(float& scale) {
    using namespace nevrane;
    while (const std::optional<canvas_event> event = NextEvent()) {
        if (const auto* resize = std::get_if<event::resize>(&*event)) {
            std::printf("resize %d %d\n", resize->width, resize->height);
        } else if (const auto* pointer = std::get_if<event::pointer>(&*event)) {
            if (pointer->action == pointer_action::down) std::printf("press %d %d\n", pointer->x, pointer->y);
        }
    }
    const float now = ContentScale();
    if (now != scale) {
        scale = now;
        const canvas_size size = FrameSize();
        std::printf("scale %.2f %d %d\n", static_cast<double>(now), size.width, size.height);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nevrane;
    try {
        window_options options;
        options.title = "options probe";
        options.swap_interval = 0;
        int commands = -1;
        bool busy = false;
        bool pattern = false;
        bool report = false;
        float scale = 0.0f;
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--size" && i + 1 < argc) ParseSize(argv[++i], options.width, options.height);
            if (argument == "--min" && i + 1 < argc) ParseSize(argv[++i], options.min_width, options.min_height);
            if (argument == "--fullscreen") options.start_fullscreen = true;
            if (argument == "--fixed") options.resizable = false;
            if (argument == "--busy") busy = true;
            if (argument == "--pattern") pattern = true;
            if (argument == "--report") report = true;
            if (argument == "--swap" && i + 1 < argc) options.swap_interval = std::stoi(argv[++i]);
            if (argument == "--commands" && i + 1 < argc) commands = open(argv[++i], O_RDONLY | O_NONBLOCK);
        }
        OpenWindowWithOptions(options);
        std::string pending;
        std::string line;
        bool announced = false;
        long long frames = 0;
        while (CurrentWindowStillOpen()) {
            PumpMessages();
            while (NextCommand(commands, pending, line)) Obey(line, frames, options);
            if (report) Report(scale);
            BeginFrame(30, 60, 90);
            if (pattern) DrawPattern();
            EndFrame();
            ++frames;
            if (!announced) {
                const canvas_size size = FrameSize();
                std::printf("ready %d %d\n", size.width, size.height);
                std::fflush(stdout);
                announced = true;
            }
            if (!busy) SleepCancellable(16);
        }
        CloseAllWindows();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
