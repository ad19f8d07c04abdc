// notes: a small text editor in a resizable window. The text wraps to the window's width; a click
// or the arrows, Home and End place the caret; Backspace, Delete and Enter edit; an input
// method's composition shows in place at the caret; Ctrl+A selects everything, Ctrl+C copies the
// selection, Ctrl+V pastes at the caret; F11 switches fullscreen; Escape (or closing the window)
// ends.
//
//   notes [--size WxH] [--print-on-exit] [--frames N]
//
// --size sets the client area (default 800x600); --print-on-exit prints the final text on
// standard output; --frames N ends by itself after N frames.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"
#include "nevrane/canvas/events.h"
#include "nevrane/canvas/text.h"
#include "nevrane/canvas/window.h"
#include "nevrane/runtime/runtime_error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

namespace {

using namespace nevrane;

// Blank border in pixels on the sides of the text. Layout subtracts it twice from the width, Draw
// adds it to each position, and PlaceCaretAt subtracts it from the pointer, so all three must use
// the same value.
constexpr float kMargin = 16.0f;
constexpr text_font kFont{18.0f, text_weight::regular};
constexpr rgba_colour kBackground{250, 249, 246, 255};
constexpr rgba_colour kInk{30, 32, 36, 255};
constexpr rgba_colour kSelection{170, 200, 250, 255};
constexpr rgba_colour kCaret{20, 90, 200, 255};

// The text, the caret (a byte offset between characters) and whether everything is selected.
struct document {
    std::string text;
    std::size_t caret = 0;
    // The selection is all or nothing: there is no anchor or range, so an edit made while this is
    // set acts on the whole text.
    bool all_selected = false;
    // Kept out of `text`, so copying, caret movement and the text printed on exit don't include
    // it; Draw merges it into a temporary copy.
    std::string composition;  // the input method's text in progress, shown at the caret
};

// --- Editing ---

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Steps back one byte, then on over UTF-8 continuation bytes to the lead byte, so the caret never
// lands inside a code point. In "aé" (3 bytes), 3 goes to 2, a continuation byte, and then to 1.
// At 0 it stays at 0, which also keeps the unsigned offset from wrapping.
std::size_t PreviousCharacter(const std::string& text, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && IsContinuation(text[at])) --at;
    return at;
}

// Mirror of PreviousCharacter: in "aé", 1 goes to 2 and then past the continuation byte to 3. An
// offset at or past the end gives the text's size.
std::size_t NextCharacter(const std::string& text, std::size_t at) {
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && IsContinuation(text[at])) ++at;
    return at;
}

// Clears the whole text, because the only selection is everything. Call it only when all_selected
// is set.
void DeleteSelection(document& doc) {
    doc.text.clear();
    doc.caret = 0;
    doc.all_selected = false;
}

// Typed text, Enter and paste all come through here, so each replaces a selection in the same way.
// The caret moves by bytes, not characters, and ends just after the inserted text.
void Insert(document& doc, const std::string& utf8) {
    if (doc.all_selected) DeleteSelection(doc);
    doc.text.insert(doc.caret, utf8);
    doc.caret += utf8.size();
}

// Pasted text keeps its line breaks as "\n" only.
std::string WithoutCarriageReturns(std::string text) {
    // Drops each carriage return, not just those before a line feed: "a\r\nb" becomes "a\nb", and
    // a lone "\r" disappears.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// --- Layout: the text wrapped to the window, with the caret's line and position ---

struct laid_out {
    text_layout layout;
    float width = 0.0f;
};

// Wraps to the current frame's width less both margins, for example 800 - 32 = 768, and at least 1
// however narrow the window. Nothing is cached, so callers follow a resize on their next call.
// Line offsets refer to the string passed in and must not be used with another one.
laid_out Layout(const std::string& text) {
    const canvas_size size = FrameSize();
    const float width = std::max(1.0f, static_cast<float>(size.width) - 2 * kMargin);
    return {LayoutText(text, kFont, width), width};
}

std::string LineText(const std::string& text, const text_line& line) {
    return text.substr(line.begin, line.end - line.begin);
}

// The line the caret stands on: the last line that starts at or before it.
std::size_t LineOf(const text_layout& layout, std::size_t caret) {
    std::size_t found = 0;
    // Lines are in ascending order, so the last match wins. Where one line ends at the very byte
    // the next one begins, the caret belongs to the later line.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].begin <= caret) found = i;
    }
    return found;
}

// Gives x relative to the line's left edge, without the margin. Stops count bytes from the start
// of the line, so line.begin is added before comparing: with begin 10 and caret 12, the stop at
// byte 2 answers. A caret between two stops takes the next one; one past the last stop takes the
// line's full width.
float CaretX(const std::string& text, const text_line& line, std::size_t caret) {
    const std::string line_text = LineText(text, line);
    for (const caret_stop& stop : CaretStops(line_text, kFont)) {
        if (line.begin + stop.byte >= caret) return stop.x;
    }
    return MeasureText(line_text, kFont).width;
}

// The byte of the caret stop on the line nearest to x.
std::size_t ByteAt(const std::string& text, const text_line& line, float x) {
    const std::string line_text = LineText(text, line);
    const auto stops = CaretStops(line_text, kFont);
    const std::size_t index = CaretIndexAt(line_text, kFont, x);
    // An index beyond the stops falls back to the end of the line; line.begin turns the line's
    // byte back into an offset in the whole text.
    return line.begin + (index < stops.size() ? stops[index].byte : line_text.size());
}

// Keeps the caret's horizontal position by turning it into x on the current line and looking up
// the nearest stop on the neighbouring one. On the first line going up, or the last going down,
// the caret stays put. The x is not remembered between calls, so passing through a short line
// shifts the column.
void MoveVertically(document& doc, int direction) {
    const laid_out shown = Layout(doc.text);
    const auto& lines = shown.layout.lines;
    const std::size_t line = LineOf(shown.layout, doc.caret);
    if ((direction < 0 && line == 0) || (direction > 0 && line + 1 >= lines.size())) return;
    const float x = CaretX(doc.text, lines[line], doc.caret);
    doc.caret = ByteAt(doc.text, lines[direction < 0 ? line - 1 : line + 1], x);
}

void MoveToLineEdge(document& doc, bool end) {
    const laid_out shown = Layout(doc.text);
    const text_line& line = shown.layout.lines[LineOf(shown.layout, doc.caret)];
    doc.caret = end ? line.end : line.begin;
}

void PlaceCaretAt(document& doc, int x, int y) {
    const laid_out shown = Layout(doc.text);
    // At least 1, so the division below can't be by zero.
    const float line_height = std::max(shown.layout.metrics.line_height, 1.0f);
    const float row = std::floor((static_cast<float>(y) - kMargin) / line_height);
    const auto last = static_cast<float>(shown.layout.lines.size() - 1);
    // Clamped while still a float, since converting a negative value to size_t is undefined. With
    // a line height of 24, y = 60 gives 44 / 24, row 1; clicks above or below the text go to the
    // first or last line. The layout must hold at least one line.
    const auto index = static_cast<std::size_t>(std::clamp(row, 0.0f, last));
    doc.caret = ByteAt(doc.text, shown.layout.lines[index], static_cast<float>(x) - kMargin);
    doc.all_selected = false;
}

// --- Input ---

struct session {
    document doc;
    bool ended = false;
};

void CopySelection(const document& doc) {
    if (doc.all_selected) OfferClipboardText(doc.text);
}

void Paste(document& doc) {
    const clipboard_text read = ReadClipboardText();
    if (read.available) {
        Insert(doc, WithoutCarriageReturns(read.utf8));
    } else {
        std::fprintf(stderr, "notes: nothing pasted (%s)\n", read.reason.c_str());
    }
}

void OnKey(session& s, const event::key& key) {
    if (!key.down) return;
    document& doc = s.doc;
    const bool control = (key.modifiers & modifier_control) != 0;
    if (control) {
        // Empty text is never marked as selected.
        if (key.name == "a") doc.all_selected = !doc.text.empty();
        if (key.name == "c") CopySelection(doc);
        if (key.name == "v") Paste(doc);
        // Returns for each key held with Control, so Control with an arrow or Backspace does
        // nothing here.
        return;
    }
    if (key.name == "f11") {
        SetFullscreen(!IsFullscreen());
    } else if (key.name == "escape") {
        s.ended = true;
    } else if (key.name == "enter") {
        Insert(doc, "\n");
    } else if (key.name == "backspace" || key.name == "delete") {
        // A selection is deleted whole by either key; otherwise Backspace removes the code point
        // before the caret and Delete the one after it, leaving the caret where it is.
        if (doc.all_selected) {
            DeleteSelection(doc);
        } else if (key.name == "backspace" && doc.caret > 0) {
            const std::size_t from = PreviousCharacter(doc.text, doc.caret);
            doc.text.erase(from, doc.caret - from);
            doc.caret = from;
        } else if (key.name == "delete" && doc.caret < doc.text.size()) {
            doc.text.erase(doc.caret, NextCharacter(doc.text, doc.caret) - doc.caret);
        }
        return;
    }
    const bool moves = key.name == "left" || key.name == "right" || key.name == "up" || key.name == "down" ||
                       key.name == "home" || key.name == "end";
    if (!moves) return;
    // A movement key drops the selection first, then moves from the caret's stored position, not
    // from an edge of the selection.
    doc.all_selected = false;
    if (key.name == "left") doc.caret = PreviousCharacter(doc.text, doc.caret);
    if (key.name == "right") doc.caret = NextCharacter(doc.text, doc.caret);
    if (key.name == "up") MoveVertically(doc, -1);
    if (key.name == "down") MoveVertically(doc, 1);
    if (key.name == "home") MoveToLineEdge(doc, false);
    if (key.name == "end") MoveToLineEdge(doc, true);
}

void OnPointer(session& s, const event::pointer& pointer) {
    const canvas_size size = FrameSize();
    const bool over_text = pointer.x >= kMargin / 2 && pointer.x < size.width - kMargin / 2 && pointer.y >= 0 &&
                           pointer.y < size.height;
    SetCursorShape(over_text ? cursor_kind::text : cursor_kind::arrow);
    // Checks the button that changed, so pressing another one while the left is held doesn't move
    // the caret.
    if (pointer.action == pointer_action::down && pointer.changed == pointer_button_left) {
        PlaceCaretAt(s.doc, pointer.x, pointer.y);
    }
}

void TakeEvents(session& s) {
    // Drains the queue before each frame is drawn. Events behind an Escape or close are still
    // handled, so text already queued reaches the final output.
    while (const std::optional<canvas_event> next = NextEvent()) {
        if (const auto* key = std::get_if<event::key>(&*next)) OnKey(s, *key);
        if (const auto* text = std::get_if<event::text>(&*next)) Insert(s.doc, text->utf8);
        if (const auto* composition = std::get_if<event::composition>(&*next)) s.doc.composition = composition->utf8;
        if (const auto* pointer = std::get_if<event::pointer>(&*next)) OnPointer(s, *pointer);
        if (std::holds_alternative<event::close>(*next)) s.ended = true;
    }
}

// --- Drawing ---

void Draw(const document& doc) {
    // The composition is drawn as part of the text, at the caret, underlined.
    std::string shown_text = doc.text;
    // Works on a copy, so line offsets below refer to shown_text, not doc.text.
    shown_text.insert(doc.caret, doc.composition);
    const std::size_t composed_end = doc.caret + doc.composition.size();
    const laid_out shown = Layout(shown_text);
    const float line_height = shown.layout.metrics.line_height;

    BeginFrame(kBackground.r, kBackground.g, kBackground.b);
    for (std::size_t i = 0; i < shown.layout.lines.size(); ++i) {
        const text_line& line = shown.layout.lines[i];
        const float top = kMargin + static_cast<float>(i) * line_height;
        // At least 4 wide, so blank lines show as selected too.
        if (doc.all_selected) FillRect(kMargin, top, std::max(line.width, 4.0f), line_height, kSelection);
        FillText(LineText(shown_text, line), kMargin, top, kFont, kInk);
        if (!doc.composition.empty() && line.begin < composed_end && doc.caret <= line.end) {
            const float from = CaretX(shown_text, line, std::max(doc.caret, line.begin));
            const float to = CaretX(shown_text, line, std::min(composed_end, line.end));
            FillRect(kMargin + from, top + line_height - 2.0f, std::max(to - from, 1.0f), 1.5f, kInk);
        }
    }
    // The caret is drawn after the composition, although doc.caret stays before it.
    const std::size_t caret = composed_end;
    const std::size_t line = LineOf(shown.layout, caret);
    const float x = kMargin + CaretX(shown_text, shown.layout.lines[line], caret);
    const float y = kMargin + static_cast<float>(line) * line_height;
    FillRect(x, y, 2.0f, line_height, kCaret);
    // The input method's windows open at the caret.
    SetCaretRect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(line_height));
    EndFrame();
}

// --- Options ---

struct options {
    int width = 800;
    int height = 600;
    bool print_on_exit = false;
    // A negative value means no limit; 0 ends before the first frame.
    long frames = -1;  // until Escape
};

bool ParseSize(const char* text, options& parsed) {
    int width = 0;
    int height = 0;
    char tail = 0;
    // The trailing %c catches leftovers: "800x600" converts two fields and passes, "800x600a"
    // converts three and is refused. `parsed` is written only on success.
    if (std::sscanf(text, "%dx%d%c", &width, &height, &tail) != 2 || width <= 0 || height <= 0) return false;
    parsed.width = width;
    parsed.height = height;
    return true;
}

std::optional<options> ParseOptions(int argc, char** argv) {
    options parsed;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--print-on-exit") == 0) {
            parsed.print_on_exit = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && has_value) {
            if (!ParseSize(argv[++i], parsed)) return std::nullopt;
        } else if (std::strcmp(argv[i], "--frames") == 0 && has_value) {
            parsed.frames = std::strtol(argv[++i], nullptr, 10);
        } else {
            // Reached by unknown options and also by --size or --frames as the last argument, with
            // no value after it.
            return std::nullopt;
        }
    }
    return parsed;
}

int RunNotes(const options& chosen) {
    window_options window;
    window.title = "Nevrane / Notes";
    window.width = chosen.width;
    window.height = chosen.height;
    window.min_width = 200;
    window.min_height = 120;
    OpenWindowWithOptions(window);
    session s;
    for (long frame = 0; !s.ended && (chosen.frames < 0 || frame < chosen.frames) && CurrentWindowStillOpen();
         ++frame) {
        TakeEvents(s);
        // Skips drawing once the session has ended during this frame's events.
        if (s.ended) break;
        Draw(s.doc);
        SleepCancellable(8);
    }
    CloseAllWindows();
    // Written by length, with no newline added, so the output is exactly the text's bytes.
    if (chosen.print_on_exit) std::fwrite(s.doc.text.data(), 1, s.doc.text.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<options> chosen = ParseOptions(argc, argv);
    if (!chosen) {
        std::fprintf(stderr, "usage: notes [--size WxH] [--print-on-exit] [--frames N]\n");
        // Status 2 marks bad arguments, before a window opens; 1 marks a runtime error.
        return 2;
    }
    try {
        return RunNotes(*chosen);
    } catch (const kelm_runtime_exception& error) {
        std::fprintf(stderr, "notes: %s\n", error.what());
        return 1;
    }
}
