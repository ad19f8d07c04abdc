#include "canvas/text/line_wrap.h"

namespace nevrane {

namespace {

class line_sink {
public:
    line_sink(const std::vector<wrap_unit>& units, std::vector<text_line>& lines) : units_(units), lines_(lines) {}

    // Units [start, end) as one line, its width without the spaces at its end.
    void emit(std::size_t start, std::size_t end) {
        std::size_t visible = end;
        while (visible > start && units_[visible - 1].space) --visible;
        float width = 0.0f;
        for (std::size_t i = start; i < visible; ++i) width += units_[i].advance;
        lines_.push_back({units_[start].begin, units_[end - 1].end, width});
    }

    float width_of(std::size_t start, std::size_t end) const {
        float width = 0.0f;
        for (std::size_t i = start; i < end; ++i) width += units_[i].advance;
        return width;
    }

private:
    const std::vector<wrap_unit>& units_;
    std::vector<text_line>& lines_;
};

}  // namespace

std::vector<text_line> wrap_units(const std::vector<wrap_unit>& units, float max_width, std::size_t empty_at) {
    std::vector<text_line> lines;
    if (units.empty()) {
        lines.push_back({empty_at, empty_at, 0.0f});
        return lines;
    }
    line_sink sink(units, lines);
    std::size_t start = 0;
    std::size_t word_start = 0;  // the first unit after the line's last spaces; start when none
    float width = 0.0f;          // of units [start, i), spaces included
    for (std::size_t i = 0; i < units.size(); ++i) {
        const wrap_unit& unit = units[i];
        if (!unit.space) {
            if (i > start && units[i - 1].space) word_start = i;
            if (i > start && width + unit.advance > max_width) {
                // Back to the last break after spaces; without one the word is broken here.
                const std::size_t end = word_start > start ? word_start : i;
                sink.emit(start, end);
                start = end;
                word_start = start;
                width = sink.width_of(start, i);
                // The word so far alone is still too wide: break inside it.
                if (i > start && width + unit.advance > max_width) {
                    sink.emit(start, i);
                    start = i;
                    word_start = start;
                    width = 0.0f;
                }
            }
        }
        width += unit.advance;
    }
    sink.emit(start, units.size());
    return lines;
}

}  // namespace nevrane
