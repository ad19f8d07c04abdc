// text_showcase: shaped text in several scripts and sizes: Latin with kerning and ligatures,
// Arabic and Hebrew right to left inside a left-to-right line, Devanagari clusters, a paragraph
// wrapped to the window's width, and a caret that follows the pointer along a mixed line.
//
// Ends on Escape or when the window is closed. `text_showcase --frames N` ends by itself after
// N frames; with `--save FILE.png` it saves its last frame as a PNG file first.
#include <nevrane/canvas/canvas.h>
#include <nevrane/canvas/drawing.h>
#include <nevrane/canvas/text.h>
#include <nevrane/runtime/runtime_error.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using nevrane::rgba_colour;
using nevrane::text_font;
using nevrane::text_weight;

const char* option(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    }
    return fallback;
}

constexpr rgba_colour kInk{232, 234, 240, 255};
constexpr rgba_colour kDim{150, 158, 176, 255};

const char* const kParagraph =
    "Text is shaped before it is drawn: the office's \"ffi\" becomes one glyph where the face has "
    "it, AVATAR and Tokyo are kerned, and a line wraps at spaces to the width it is given. "
    "A word too long for the line, like Donaudampfschifffahrtsgesellschaftskapitän, is broken "
    "where it must be.";

// A line with words of both directions: its caret stops go in logical order.
const char* const kMixedLine = "Caret: abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def";

void draw_samples(float width) {
    float y = 16;
    nevrane::FillText("Text in every script and size", 24, y, {30.0f, text_weight::bold}, kInk);
    y += nevrane::FontMetrics({30.0f, text_weight::bold}).line_height + 8;

    // One line per script; the direction of each run is found from its letters.
    const char* const samples[] = {
        "Latin: office, AVATAR, Tokyo \xE2\x80\x94 ffi fl",
        "Arabic: \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
        "Hindi: \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 "
        "\xE0\xA4\xA6\xE0\xA5\x81\xE0\xA4\xA8\xE0\xA4\xBF\xE0\xA4\xAF\xE0\xA4\xBE",
        "Hebrew in a line: see \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D here",
        "Greek and Cyrillic: \xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1, "
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
    };
    for (const char* sample : samples) {
        nevrane::FillText(sample, 24, y, {22.0f}, kInk);
        y += nevrane::FontMetrics({22.0f}).line_height;
    }

    // Sizes from small print to a headline, regular and bold.
    float x = 24;
    for (const float size : {8.0f, 11.0f, 14.0f, 20.0f, 32.0f, 56.0f}) {
        nevrane::FillText("Ag", x, y + 56 - size, {size}, kDim);
        x += nevrane::MeasureText("Ag", {size}).width + 12;
        nevrane::FillText("Ag", x, y + 56 - size, {size, text_weight::bold}, kInk);
        x += nevrane::MeasureText("Ag", {size, text_weight::bold}).width + 24;
    }
    nevrane::FillText("translucent", x, y + 16, {32.0f, text_weight::bold}, {120, 190, 255, 128});
    y += 80;

    // A paragraph wrapped to a column (a third of the window), one FillText a line; the column's
    // right edge is marked.
    const text_font body{16.0f};
    const float column = width / 3;
    const nevrane::text_layout layout = nevrane::LayoutText(kParagraph, body, column);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const nevrane::text_line& line = layout.lines[i];
        const std::string text = std::string(kParagraph).substr(line.begin, line.end - line.begin);
        nevrane::FillText(text, 24, y + i * layout.metrics.line_height, body, kInk);
    }
    const float height = layout.lines.size() * layout.metrics.line_height;
    nevrane::FillRect(24 + column, y, 1, height, {90, 100, 120, 255});
    y += height + 16;

    // The caret stop nearest the pointer, on a line that mixes both directions.
    const text_font caret_font{24.0f};
    nevrane::FillText(kMixedLine, 24, y, caret_font, kInk);
    const std::vector<nevrane::caret_stop> stops = nevrane::CaretStops(kMixedLine, caret_font);
    const int pointer_x = nevrane::MouseX();
    const std::size_t at = nevrane::CaretIndexAt(kMixedLine, caret_font, pointer_x >= 0 ? pointer_x - 24.0f : 1e9f);
    const float line_height = nevrane::FontMetrics(caret_font).line_height;
    nevrane::FillRect(24 + stops[at].x - 1, y, 2, line_height, {255, 200, 80, 255});
    nevrane::FillText("caret before byte " + std::to_string(stops[at].byte), 24, y + line_height, {14.0f}, kDim);
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = std::strtol(option(argc, argv, "--frames", "-1"), nullptr, 10);
    const char* save = option(argc, argv, "--save", nullptr);
    try {
        nevrane::OpenWindow("text showcase", 0);
    } catch (const nevrane::kelm_runtime_exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    int status = 0;
    try {
        for (long frame = 0; frames < 0 || frame < frames; ++frame) {
            nevrane::PumpMessages();
            if (!nevrane::CurrentWindowStillOpen()) break;
            nevrane::BeginFrame(24, 27, 34);
            draw_samples(static_cast<float>(nevrane::FrameSize().width));
            const bool last = frames >= 0 && frame + 1 == frames;
            if (last && save != nullptr) nevrane::SaveFramePng(save);
            nevrane::EndFrame();
            if (nevrane::KeyPressed("ESCAPE")) break;
            nevrane::SleepCancellable(16);
        }
    } catch (const nevrane::kelm_runtime_exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    nevrane::CloseAllWindows();
    return status;
}
