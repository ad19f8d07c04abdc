// Measuring, caret stops, hit-testing and wrapping: the text operations that need no window.
#include "nevrane/canvas/text.h"

#include "canvas/text/caret_stops.h"
#include "canvas/text/line_wrap.h"
#include "canvas/text/shaped_line.h"

#include <string_view>

namespace nevrane {

namespace {

// The size is checked first, so a refused size does not create the engine.
bool Measurable(const text_font& font) { return text_size_accepted(font.size) && TextShaping().available(); }

// The clusters of a line break after, one unit each, with bytes counted from `offset`.
std::vector<wrap_unit> WrapUnitsOf(const shaped_line& line, std::size_t offset) {
    std::vector<wrap_unit> units;
    units.reserve(line.clusters.size());
    const std::vector<std::size_t>& bytes = line.decoded.byte_offsets;
    for (const shaped_cluster& cluster : line.clusters) {
        // The offsets have one entry more than the code points, so the end of the last cluster can
        // be looked up as well. Just U+0020 at the start of a cluster makes it a space to break
        // after. For a line starting at byte 4, a cluster over bytes 0 to 2 becomes 4 to 6.
        units.push_back({offset + bytes[cluster.first], offset + bytes[cluster.end], cluster.advance,
                         line.decoded.code_points[cluster.first] == U' '});
    }
    return units;
}

}  // namespace

font_metrics FontMetrics(const text_font& font) {
    if (!Measurable(font)) return {};
    return TextShaping().metrics(font.size, font.weight == text_weight::bold);
}

text_extent MeasureText(const std::string& utf8, const text_font& font) {
    if (!Measurable(font)) return {};
    return {shape_line(utf8, font)->width, FontMetrics(font)};
}

std::vector<caret_stop> CaretStops(const std::string& utf8, const text_font& font) {
    // One default stop instead of none, so that CaretIndexAt has a stop to choose.
    if (!Measurable(font)) return {caret_stop{}};
    const auto line = shape_line(utf8, font);
    return caret_stops_of(line->clusters, line->decoded.byte_offsets);
}

std::size_t CaretIndexAt(const std::string& utf8, const text_font& font, float x) {
    return nearest_caret_stop(CaretStops(utf8, font), x);
}

text_layout LayoutText(const std::string& utf8, const text_font& font, float max_width) {
    text_layout layout;
    if (!Measurable(font)) {
        // Even without an engine the layout has one line, so callers may rely on a first line.
        layout.lines.push_back({});
        return layout;
    }
    layout.metrics = FontMetrics(font);
    const std::string_view text(utf8);
    std::size_t begin = 0;
    // Each stretch between newlines is shaped and wrapped alone, and the newline belongs to no
    // line. For "ab\ncd" the second round begins at byte 3. A text ending in a newline gets one
    // more round with begin at its size, where wrap_units returns an empty line at that position,
    // so "a\n" gives two lines.
    while (true) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const auto line = shape_line(text.substr(begin, end - begin), font);
        for (const text_line& wrapped : wrap_units(WrapUnitsOf(*line, begin), max_width, begin)) {
            layout.lines.push_back(wrapped);
        }
        if (newline == std::string_view::npos) break;
        begin = newline + 1;
    }
    return layout;
}

}  // namespace nevrane
