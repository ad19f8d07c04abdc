#pragma once
// Text in any script and size: shaped (kerning, ligatures, joining scripts, clusters), laid out
// in both directions, measured, hit-tested and wrapped. These sit beside DrawTextStyled, which
// keeps its three sizes and its ASCII rules.
//
// Text is UTF-8. Bytes that are not valid UTF-8 are shown as U+FFFD (one per maximal invalid
// sequence) and never read past the string's end. A character the default face lacks is taken
// from a fallback face of the system that has it; a character no face has shows the face's
// "missing" glyph.
//
// Sizes are the em in pixels, from kSmallestTextSize to kLargestTextSize. A size outside that
// range, or not a number, is refused, not clamped: nothing is drawn, and every measure answers
// zero (no width, no metrics, a single caret stop at x = 0, one empty line).
//
// Measuring, caret stops, hit-testing and wrapping need no window; FillText draws into the
// window the program opened last, between BeginFrame and EndFrame, and throws
// kelm_runtime_exception ("window/canvas runtime window is not open for FillText") without one.
// When no font at all can be loaded, FillText draws nothing and the measures answer zero.
#include "nevrane/canvas/drawing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace nevrane {

inline constexpr float kSmallestTextSize = 4.0f;
inline constexpr float kLargestTextSize = 400.0f;

enum class text_weight { regular, bold };

// Size and weight of a piece of text.
struct text_font {
    float size = 16.0f;  // em in pixels
    text_weight weight = text_weight::regular;
};

// Vertical metrics of a font (the default face at that size and weight): distances in pixels,
// all positive. A line of text occupies line_height; its baseline lies ascent below the line's
// top.
struct font_metrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;  // ascent + descent + the face's line gap
};
font_metrics FontMetrics(const text_font& font);

// One line of text, measured: its advance width (how far the next text would start) and the
// metrics of its font.
struct text_extent {
    float width = 0.0f;
    font_metrics metrics;
};
text_extent MeasureText(const std::string& utf8, const text_font& font);

// Draws one line of text with the top of its line at y (the baseline at y + ascent) and its left
// edge at x, in the colour with its alpha. Right-to-left runs are laid out in visual order; the
// line's direction is that of its first strong character (left to right when there is none).
// Line breaks and tabs are not interpreted (they show as the face draws them): use LayoutText
// for several lines. Placed by the current transform and clip; blended in linear light.
void FillText(const std::string& utf8, float x, float y, const text_font& font, rgba_colour colour);

// Caret stops of a line: one for each place a caret can stand, in logical order (by byte),
// from the start of the text (byte 0) to its end (byte = size). A stop lies between grapheme
// clusters, never inside one (an "ffi" ligature or a Devanagari cluster is one unit).
// x is measured from the line's left edge as FillText draws it: the leading edge of the
// character that starts at `byte` (its left side when it runs left to right, its right side
// when it runs right to left); the stop at the end is the trailing edge of the last character.
struct caret_stop {
    std::size_t byte = 0;
    float x = 0.0f;
};
std::vector<caret_stop> CaretStops(const std::string& utf8, const text_font& font);

// The caret stop (an index into CaretStops' answer) nearest to x on the line; x before the text
// or beyond it gives the stop nearest to that end.
std::size_t CaretIndexAt(const std::string& utf8, const text_font& font, float x);

// A paragraph wrapped to a width, greedily: each line takes as many words as fit, breaking after
// spaces; a word wider than the width is broken between clusters where it must be (at least one
// cluster a line). A line break ("\n") always ends a line.
struct text_line {
    std::size_t begin = 0;  // the line's bytes are [begin, end) of the paragraph
    std::size_t end = 0;    // the spaces a wrap broke after belong to the line; a "\n" to none
    float width = 0.0f;     // advance width without the spaces at its end
};
struct text_layout {
    std::vector<text_line> lines;  // at least one (empty text: one empty line)
    font_metrics metrics;          // line i has its top at i * metrics.line_height
};
// Lines no wider than max_width (a width of 0 or less puts one cluster on each line).
text_layout LayoutText(const std::string& utf8, const text_font& font, float max_width);

}  // namespace nevrane
