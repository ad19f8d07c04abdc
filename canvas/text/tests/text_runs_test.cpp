/*
 * Checks how text bytes are split into printable runs and question marks, how long a UTF-8
 * sequence is taken to be, and which face a size selects. A fake face stands in for the font:
 * draw_text_runs asks whether it is usable, sets its pen and hands it runs, and the fake records
 * these calls for comparison. No window or OpenGL context is needed.
 */
#include "canvas/text/text_runs.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace nevrane {
namespace {

// Records what the byte rules ask a face to draw.
class recording_face : public text_face {
public:
    // Tests clear this to act as a face that failed to load.
    bool is_usable = true;
    int pen_calls = 0;
    float pen_x = 0;
    float pen_baseline = 0;
    std::vector<std::string> runs;

    bool usable() const override { return is_usable; }
    void set_pen(float x, float baseline_y) override {
        ++pen_calls;
        pen_x = x;
        pen_baseline = baseline_y;
    }
    void draw_run(const unsigned char* bytes, std::size_t count) override {
        // Copies the bytes by count, so the record outlives the caller's buffer and would keep a
        // zero byte too.
        runs.emplace_back(reinterpret_cast<const char*>(bytes), count);
    }

    std::string joined() const {
        std::string out;
        for (const auto& run : runs) out += (out.empty() ? "" : "|") + run;
        return out;
    }
};

// Takes ints because byte values above 0x7F may not narrow to a signed char inside braces. It also
// lets a zero byte into the text, where a plain literal would end.
std::string bytes_of(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text.push_back(static_cast<char>(v));
    return text;
}

struct run_case {
    const char* name;
    std::string text;
    const char* drawn;  // runs joined by "|"
};

TEST(DrawTextRuns, DrawsPrintableRunsAndOneQuestionMarkPerSequence) {
    // A malformed sequence costs one mark for its first byte, and scanning goes on at the very
    // next byte. After 0xE0 the second byte must be at least 0xA0, so E0 9F BF gives a mark for E0
    // and one each for the two stray continuations. The pairs of cases on either side of a limit,
    // such as ED 9F and ED A0, pin down where it lies.
    const run_case cases[] = {
        {"printable text is one run", "Hello, World! ~", "Hello, World! ~"},
        {"two-byte sequence", bytes_of({0x61, 0xC3, 0xA9, 0x62}), "a|?|b"},
        {"lone lead byte", bytes_of({0x61, 0xC3, 0x62}), "a|?|b"},
        {"tab and newline", "a\tb\n", "a|?|b|?"},
        {"nul and delete", bytes_of({'x', 0x00, 0x7F, 'y'}), "x|?|?|y"},
        {"stray continuation, C0, C1, F5, FF", bytes_of({0x80, 0xC0, 0xAF, 0xC1, 0xF5, 0xFF}), "?|?|?|?|?|?"},
        {"three-byte sequence", bytes_of({'a', 0xE2, 0x82, 0xAC, 'b'}), "a|?|b"},
        {"smallest three-byte", bytes_of({0xE0, 0xA0, 0x80}), "?"},
        {"overlong three-byte", bytes_of({0xE0, 0x9F, 0xBF}), "?|?|?"},
        {"last before surrogates", bytes_of({0xED, 0x9F, 0xBF}), "?"},
        {"encoded surrogate", bytes_of({0xED, 0xA0, 0x80}), "?|?|?"},
        {"four-byte sequence", bytes_of({0xF0, 0x9F, 0x98, 0x80, '!'}), "?|!"},
        {"overlong four-byte", bytes_of({0xF0, 0x8F, 0xBF, 0xBF}), "?|?|?|?"},
        {"U+10FFFF", bytes_of({0xF4, 0x8F, 0xBF, 0xBF}), "?"},
        {"beyond U+10FFFF", bytes_of({0xF4, 0x90, 0x80, 0x80}), "?|?|?|?"},
        {"continuation replaced by ASCII", bytes_of({0xE2, 0x82, 'x'}), "?|?|x"},
        {"truncated two-byte at end", bytes_of({'a', 0xC3}), "a|?"},
        {"truncated three-byte at end", bytes_of({'a', 0xE2, 0x82}), "a|?|?"},
        {"truncated four-byte at end", bytes_of({'a', 0xF0, 0x9F, 0x98}), "a|?|?|?"},
    };
    for (const auto& c : cases) {
        recording_face face;
        draw_text_runs(face, 7, 112, c.text);
        EXPECT_EQ(face.joined(), c.drawn) << c.name;
        // The pen is set once however many runs follow, and draw_run gets no position, so a face
        // has to move its own pen on from run to run.
        EXPECT_EQ(face.pen_calls, 1) << c.name;
    }
}

TEST(DrawTextRuns, SetsThePenOnceAtTheGivenBaseline) {
    recording_face face;
    // The literal is split so that the b is not taken as another digit of the hex escape.
    draw_text_runs(face, 40.0f, 112.0f,
                   "a\xC3\xA9"
                   "b");
    EXPECT_EQ(face.pen_calls, 1);
    EXPECT_EQ(face.pen_x, 40.0f);
    EXPECT_EQ(face.pen_baseline, 112.0f);
}

TEST(DrawTextRuns, EmptyTextOrUnusableFaceDrawsNothing) {
    recording_face empty_text;
    draw_text_runs(empty_text, 0, 0, "");
    // The pen must stay untouched too, not just the runs.
    EXPECT_EQ(empty_text.pen_calls, 0);
    EXPECT_TRUE(empty_text.runs.empty());

    recording_face unusable;
    unusable.is_usable = false;
    draw_text_runs(unusable, 0, 0, "abc");
    EXPECT_EQ(unusable.pen_calls, 0);
    EXPECT_TRUE(unusable.runs.empty());
}

TEST(Utf8SequenceLength, MeasuresInsideTheTextAndNeverReadsPastItsEnd) {
    const std::string text = bytes_of({'a', 0xE2, 0x82, 0xAC, 0xC3, 0xA9});
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // The arguments after the bytes are a position and the end of the text, both counted from its
    // start; the last is not the number of bytes left.
    EXPECT_EQ(utf8_sequence_length(bytes, 1, text.size()), 3u);
    EXPECT_EQ(utf8_sequence_length(bytes, 4, text.size()), 2u);
    // A length that cuts the sequence short makes it malformed, whatever follows in memory.
    EXPECT_EQ(utf8_sequence_length(bytes, 1, 3), 1u);
    EXPECT_EQ(utf8_sequence_length(bytes, 4, 5), 1u);
    // Position 6 is the end of the text, and the answer is still 1, not 0.
    EXPECT_EQ(utf8_sequence_length(bytes, 6, text.size()), 1u);
}

TEST(TextSizeClass, PicksTheFaceAndBaselineForEverySize) {
    struct size_case {
        int size;
        int face_pixels;
        int baseline_offset;
    };
    // 249 and 250 mark a threshold, but 330 is an exact match: 329 and 331 on either side both
    // give the 20-pixel face. Negative and extreme sizes fall into the outer classes instead of
    // being refused.
    const size_case cases[] = {
        {INT_MIN, 15, 12}, {-1, 15, 12},  {0, 15, 12},   {100, 15, 12}, {150, 15, 12}, {249, 15, 12},
        {250, 20, 16},     {300, 20, 16}, {329, 20, 16}, {330, 28, 23}, {331, 20, 16}, {INT_MAX, 20, 16},
    };
    for (const auto& c : cases) {
        const text_size_class chosen = text_size_class_for(c.size);
        EXPECT_EQ(chosen.face_pixels, c.face_pixels) << c.size;
        EXPECT_EQ(chosen.baseline_offset, c.baseline_offset) << c.size;
    }
}

}  // namespace
}  // namespace nevrane
