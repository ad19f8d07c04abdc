/*
 * Turns a line of UTF-8 into code points, glyphs, clusters and a total width, and remembers the
 * result by text, size and weight. One static state holds both the engine and the remembered
 * lines, since a line holds good just for the engine that shaped it. A lookup that misses goes
 * through Shape, which asks TextShaping for the engine and so creates it on first need.
 */
#include "canvas/text/shaped_line.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace nevrane {

namespace {

// Lines longer than this are shaped anew each time; the memory holds at most this much text.
constexpr std::size_t kLongestKeptLine = 64 * 1024;
constexpr std::size_t kKeptTextBytes = 4 * 1024 * 1024;
constexpr std::size_t kKeptLines = 2048;

struct shaping_state {
    std::unique_ptr<text_shaping> engine;
    std::unordered_map<std::string, std::shared_ptr<const shaped_line>> kept;
    // Sum of the key sizes; glyphs and clusters are not counted in it.
    std::size_t kept_bytes = 0;
};

shaping_state& State() {
    static shaping_state state;
    return state;
}

// The tail has a fixed length, so keys of different texts cannot run into each other. The size
// goes in as raw bytes, so sizes match bit for bit.
std::string KeyOf(std::string_view utf8, const text_font& font) {
    std::string key(utf8);
    char tail[sizeof(float) + 1];
    std::memcpy(tail, &font.size, sizeof(float));
    tail[sizeof(float)] = font.weight == text_weight::bold ? 'b' : 'r';
    key.append(tail, sizeof(tail));
    return key;
}

std::shared_ptr<const shaped_line> Shape(std::string_view utf8, const text_font& font) {
    auto line = std::make_shared<shaped_line>();
    line->decoded = decode_utf8(utf8);
    line->glyphs = TextShaping().shape(line->decoded.code_points, font.size, font.weight == text_weight::bold);
    line->clusters = clusters_in_logical_order(line->glyphs, line->decoded.code_points.size());
    for (const shaped_glyph& glyph : line->glyphs) line->width += glyph.advance;
    return line;
}

}  // namespace

bool text_size_accepted(float size) { return size >= kSmallestTextSize && size <= kLargestTextSize; }

text_shaping& TextShaping() {
    shaping_state& state = State();
    if (!state.engine) state.engine = create_native_text_shaping();
    return *state.engine;
}

// The swap leaves the old engine in the parameter, which is null if none was made yet. Installing
// null makes the next TextShaping call create the native engine.
std::unique_ptr<text_shaping> install_text_shaping(std::unique_ptr<text_shaping> engine) {
    shaping_state& state = State();
    state.kept.clear();
    state.kept_bytes = 0;
    std::swap(state.engine, engine);
    return engine;
}

std::shared_ptr<const shaped_line> shape_line(std::string_view utf8, const text_font& font) {
    if (utf8.size() > kLongestKeptLine) return Shape(utf8, font);
    shaping_state& state = State();
    std::string key = KeyOf(utf8, font);
    const auto found = state.kept.find(key);
    if (found != state.kept.end()) return found->second;
    std::shared_ptr<const shaped_line> line = Shape(utf8, font);
    // Lines already handed out survive the clearing, because callers share ownership of them.
    if (state.kept.size() >= kKeptLines || state.kept_bytes + key.size() > kKeptTextBytes) {
        state.kept.clear();
        state.kept_bytes = 0;
    }
    // The size is taken before the key is moved from.
    state.kept_bytes += key.size();
    state.kept.emplace(std::move(key), line);
    return line;
}

}  // namespace nevrane
