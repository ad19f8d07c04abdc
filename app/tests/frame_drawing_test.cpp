// The frame's drawing routines and the whole frame, checked call by call on the recording canvas.
#include "app/frame_drawing.h"
#include "app/tests/fake_canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace nevrane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The window is marked open directly rather than through OpenWindow, so the drawing calls pass
// their window check while the log still starts empty.
class FrameDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        fake::canvas().window_open = true;
    }
};

// The run-length signature of the call names: "DrawRectRgba x576" and so on.
std::vector<std::string> call_signature() {
    std::vector<std::string> signature;
    std::string last;
    int count = 0;
    // A count of 0 means no run has started, which keeps the first change of name from adding an
    // empty entry. The calls A, B, B become "A" and "B x2".
    auto flush = [&] {
        if (count) signature.push_back(count == 1 ? last : last + " x" + std::to_string(count));
    };
    for (const auto& call : fake::canvas().calls) {
        if (call.name == last) {
            ++count;
            continue;
        }
        flush();
        last = call.name;
        count = 1;
    }
    // The loop only writes a run when the next name differs, so the last run has to be written
    // here.
    flush();
    return signature;
}

// Besides halves, the table fixes the inputs that a plain cast to int could not handle: NaN gives
// 0, and values beyond the range of int stop at INT_MAX or INT_MIN.
TEST(Nearest, RoundsHalvesAwayFromZero) {
    const struct {
        float value;
        int expected;
    } cases[] = {{0.0f, 0},        {0.49f, 0},        {0.5f, 1},
                 {-0.5f, -1},      {1.5f, 2},         {-2.5f, -3},
                 {2.4999f, 2},     {82.5f, 83},       {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {std::numeric_limits<float>::infinity(), INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(nearest(c.value), c.expected) << c.value;
}

// The pair 149 and 150 pins the threshold of the label's last argument: 149 draws at size 250 and
// 150 at size 330. Captions take no such argument and expect size 150 in their own colour.
TEST_F(FrameDrawing, LabelsAndCaptionsChooseTheirFaceAndColour) {
    DrawLabel("a", 1, 2, 149);
    DrawLabel("b", 3, 4, 150);
    DrawCaption("c", 5, 6);
    const auto texts = fake::calls_named("DrawTextStyled");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_THAT(texts[0].numbers, ElementsAre(1, 2, 250, 221, 233, 230));
    EXPECT_THAT(texts[1].numbers, ElementsAre(3, 4, 330, 221, 233, 230));
    EXPECT_THAT(texts[2].numbers, ElementsAre(5, 6, 150, 139, 169, 169));
}

TEST_F(FrameDrawing, DiscIsMadeOfRoundedRows) {
    FillDisc(10, 20, 2, 1, 2, 3);
    const auto rows = fake::calls_named("DrawRectRgba");
    ASSERT_EQ(rows.size(), 5u);
    // half widths: round(sqrt(0)), round(sqrt(3)) = 2, 2, 2, 0
    EXPECT_THAT(rows[0].numbers, ElementsAre(10, 18, 1, 1, 1, 2, 3));
    // A row starts at the centre minus its half width and is twice the half width plus one wide.
    // One row above the centre, sqrt(4 - 1) rounds to 2, so x is 10 - 2 = 8 and the width is 5.
    EXPECT_THAT(rows[1].numbers, ElementsAre(8, 19, 5, 1, 1, 2, 3));
    EXPECT_THAT(rows[2].numbers, ElementsAre(8, 20, 5, 1, 1, 2, 3));
    EXPECT_THAT(rows[3].numbers, ElementsAre(8, 21, 5, 1, 1, 2, 3));
    EXPECT_THAT(rows[4].numbers, ElementsAre(10, 22, 1, 1, 1, 2, 3));
}

// The expected thicknesses agree with one plus the rounded magnitude, stopping at 5: 1.49 gives 1
// + 1 = 2, -4.2 gives 4 + 1 = 5, and 100 also gives 5. Negative zero must take the positive
// colour, so the sign has to come from a comparison with zero, not from the sign bit.
TEST_F(FrameDrawing, WeightEdgeColourAndThicknessFollowTheWeight) {
    const struct {
        float weight;
        int thickness;
        int r, g, b;
    } cases[] = {{0.0f, 1, 103, 213, 183},  {-0.0f, 1, 103, 213, 183}, {0.5f, 2, 103, 213, 183},
                 {-4.2f, 5, 229, 124, 168}, {1.49f, 2, 103, 213, 183}, {-0.3f, 1, 229, 124, 168},
                 {100.0f, 5, 103, 213, 183}};
    for (const auto& c : cases) {
        // Only the log is cleared between cases; the window stays open and the script stays as it
        // was.
        fake::canvas().calls.clear();
        DrawWeightEdge(1, 2, 3, 4, c.weight);
        ASSERT_EQ(fake::canvas().calls.size(), 1u);
        EXPECT_THAT(fake::canvas().calls[0].numbers, ElementsAre(1, 2, 3, 4, c.thickness, c.r, c.g, c.b, 150))
            << c.weight;
    }
}

// The expected queries spell out the order of the tests: left edge, right edge, top edge, bottom
// edge, with a new mouse query for each. For the button at 10, 10 with width 100, x = 110 passes
// the first test and fails the second, so two MouseX calls are expected and MouseY is not asked.
// Caching the position would change the logged sequence.
TEST_F(FrameDrawing, PointerOverAsksFreshlyAndStopsAtTheFirstFailure) {
    const struct {
        int mouse_x, mouse_y;
        bool inside;
        std::vector<std::string> queries;
    } cases[] = {
        {-1, -1, false, {"MouseX"}},
        {110, 50, false, {"MouseX", "MouseX"}},  // x + width is outside
        {109, 9, false, {"MouseX", "MouseX", "MouseY"}},
        {109, 54, false, {"MouseX", "MouseX", "MouseY", "MouseY"}},  // y + 44 is outside
        {10, 10, true, {"MouseX", "MouseX", "MouseY", "MouseY"}},
        {109, 53, true, {"MouseX", "MouseX", "MouseY", "MouseY"}},
    };
    for (const auto& c : cases) {
        fake::canvas().calls.clear();
        fake::canvas().script.mouse_x = c.mouse_x;
        fake::canvas().script.mouse_y = c.mouse_y;
        EXPECT_EQ(PointerOver(10, 10, 100), c.inside) << c.mouse_x << "," << c.mouse_y;
        std::vector<std::string> names;
        for (const auto& call : fake::canvas().calls) names.push_back(call.name);
        EXPECT_EQ(names, c.queries) << c.mouse_x << "," << c.mouse_y;
    }
}

// Hovering adds 12 to each colour channel, for active and inactive buttons alike: 48, 116, 96
// becomes 60, 128, 108. The label sits 15 to the right of and 11 below the button's corner, hence
// 40 + 15 = 55 and 20 + 11 = 31.
TEST_F(FrameDrawing, ButtonColourShowsActiveAndHover) {
    const struct {
        bool active;
        int mouse_x;
        int r, g, b;
    } cases[] = {{true, -1, 48, 116, 96}, {false, -1, 37, 53, 58}, {true, 50, 60, 128, 108}, {false, 50, 49, 65, 70}};
    for (const auto& c : cases) {
        fake::canvas().calls.clear();
        fake::canvas().script.mouse_x = c.mouse_x;
        // This height lies inside the button, which covers 20 to 63, so mouse_x alone decides the
        // hover: 50 is within 40 to 139 and -1 is not.
        fake::canvas().script.mouse_y = 30;
        DrawButton("Go", 40, 20, 100, c.active);
        const auto rounded = fake::calls_named("DrawRoundedRectRgba");
        ASSERT_EQ(rounded.size(), 1u);
        EXPECT_THAT(rounded[0].numbers, ElementsAre(40, 20, 100, c.r, c.g, c.b));
        const auto label = fake::calls_named("DrawTextStyled");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0].text, "Go");
        EXPECT_THAT(label[0].numbers, ElementsAre(55, 31, 250, 221, 233, 230));
    }
}

// An index past the end yields an empty list, so a missing call shows up as a failed match instead
// of an access outside the vector.
std::vector<int> numbers_of_call(const std::string& name, std::size_t index) {
    const auto calls = fake::calls_named(name);
    return index < calls.size() ? calls[index].numbers : std::vector<int>{};
}

TEST_F(FrameDrawing, InitialModelFrameHasEveryElementInOrder) {
    neural_graph_model model;
    const std::vector<float> history = {0.6f, 0.5f, 0.25f};
    // Sample 1 is selected and training is shown as running. The loss text comes from the last
    // input, not from the model, which is why 0.639441 reappears as given.
    DrawPlaygroundFrame(model, frame_inputs{1, true, history, 0.639441f});

    // The mouse is outside the window: one MouseX query per button and card.
    const std::vector<std::string> card = {"MouseX", "DrawRoundedRectRgba", "DrawTextStyled"};
    std::vector<std::string> expected = {"BeginFrame", "DrawTextStyled x3"};
    for (int j = 0; j < 4; ++j) expected.insert(expected.end(), card.begin(), card.end());
    // The counts follow from the shapes: 24 x 24 field squares, three edges for each of three
    // hidden units, and 2 * radius + 1 rows per disc. The two input discs of radius 32 have no
    // text between them, so their 65 + 65 rows merge into x130. Radius 30 gives 61 rows and radius
    // 42 gives 85.
    for (const char* part :
         {"DrawRectRgba x576", "DrawLineRgba x9", "DrawRectRgba x130", "DrawTextStyled x2", "DrawRectRgba x61",
          "DrawTextStyled", "DrawRectRgba x61", "DrawTextStyled", "DrawRectRgba x61", "DrawTextStyled",
          "DrawRectRgba x85", "DrawTextStyled x7", "DrawLineRgba x2"})
        expected.push_back(part);
    for (int j = 0; j < 3; ++j) expected.insert(expected.end(), card.begin(), card.end());
    expected.back() = "DrawTextStyled x2";  // the last button's label and the legend
    expected.push_back("EndFrame");
    EXPECT_THAT(call_signature(), ElementsAreArray(expected));
    EXPECT_THAT(numbers_of_call("BeginFrame", 0), ElementsAre(17, 27, 34));

    const int label = 250, caption = 150;
    // Card and button labels keep the 15, 11 offset from their boxes. The output text follows from
    // sample 1, whose initial output is about -0.3814: mapped from -1..1 to a percentage, (1 -
    // 0.3814) / 2 is 0.309, shown as 31%.
    const struct {
        const char* text;
        int x, y, size;
    } texts[] = {{"OVRA / OPEN SOURCE PLAYGROUND", 34, 25, caption},
                 {"Nevrane", 34, 57, 330},
                 {"Watch a tiny neural network learn a nonlinear rule, one gradient at a time.", 36, 111, caption},
                 {"0 XOR 0", 51, 175, label},
                 {"0 XOR 1", 166, 175, label},
                 {"1 XOR 0", 281, 175, label},
                 {"1 XOR 1", 396, 175, label},
                 {"-1", 80, 301, label},
                 {"1", 80, 431, label},
                 {"-44", 288, 252, label},
                 {"38", 288, 342, label},
                 {"-17", 288, 432, label},  // 37.5 rounds up
                 {"31%", 509, 341, label},
                 {"INPUTS", 67, 493, caption},
                 {"HIDDEN / ACTIVATION x 100", 226, 493, caption},
                 {"OUTPUT", 507, 493, caption},
                 {"LEARNED DECISION FIELD", 658, 461, caption},
                 {"Loss: 0.639441", 658, 497, label},
                 {"Gradient updates: 0", 658, 532, caption},
                 {"Pause / Space", 51, 583, label},
                 {"Reset / R", 231, 583, label},
                 {"One batch", 381, 583, label},
                 {"Green / positive weights. Pink / negative. Thickness / magnitude. CPU training.", 36, 652, caption}};
    const auto drawn = fake::calls_named("DrawTextStyled");
    // Stops the test on a wrong count, because the loop below indexes texts by the position of the
    // drawn call.
    ASSERT_EQ(drawn.size(), std::size(texts));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // The size tells the two styles apart: 150 goes with the caption colour, and 250 or 330
        // with the label colour.
        const bool is_caption = texts[i].size == caption;
        EXPECT_EQ(drawn[i].text, texts[i].text) << i;
        EXPECT_THAT(drawn[i].numbers, ElementsAre(texts[i].x, texts[i].y, texts[i].size, is_caption ? 139 : 221,
                                                  is_caption ? 169 : 233, is_caption ? 169 : 230))
            << texts[i].text;
    }

    // Cards, then the three buttons; only card 1 (the selected sample) and the toggle are active.
    const std::vector<std::vector<int>> rounded = {{36, 164, 102, 37, 53, 58},  {151, 164, 102, 48, 116, 96},
                                                   {266, 164, 102, 37, 53, 58}, {381, 164, 102, 37, 53, 58},
                                                   {36, 572, 160, 48, 116, 96}, {216, 572, 130, 37, 53, 58},
                                                   {366, 572, 130, 37, 53, 58}};
    for (std::size_t i = 0; i < rounded.size(); ++i)
        EXPECT_THAT(numbers_of_call("DrawRoundedRectRgba", i), ElementsAreArray(rounded[i])) << i;

    // Decision field: every square in place; colours at the corners and the centre.
    const auto rects = fake::calls_named("DrawRectRgba");
    // The field is drawn before the discs, so its squares are the first 576 rectangles. Without
    // this check the indexing below could run past the end of the log.
    ASSERT_GE(rects.size(), 576u);
    for (int k = 0; k < 24; ++k)
        for (int c = 0; c < 24; ++c) {
            // Squares are logged row by row, so row 12, column 12 is rectangle 12 * 24 + 12 = 300.
            // The first four numbers are the position and size, the last three the colour.
            const auto& n = rects[k * 24 + c].numbers;
            ASSERT_THAT(std::vector<int>(n.begin(), n.begin() + 4), ElementsAre(658 + 11 * c, 176 + 11 * k, 11, 11));
        }
    const struct {
        int row, column, r, g, b;
    } field[] = {{0, 0, 164, 69, 133},
                 {0, 23, 182, 69, 124},
                 {23, 0, 106, 69, 162},
                 {23, 23, 153, 69, 139},
                 {12, 12, 164, 69, 133}};
    for (const auto& f : field) {
        const auto& n = rects[f.row * 24 + f.column].numbers;
        EXPECT_THAT(std::vector<int>(n.begin() + 4, n.end()), ElementsAre(f.r, f.g, f.b)) << f.row << "," << f.column;
    }

    // Edges of the initial weights: input a, input b, output, for each hidden unit.
    const int green[3] = {103, 213, 183}, pink[3] = {229, 124, 168};
    // Edge ends coincide with the disc centres listed further down, such as 96, 313 for the first
    // input and 536, 352 for the output. The order matters, since entry i is compared with the
    // i-th line drawn.
    const struct {
        int x1, y1, x2, y2, thickness;
        const int* colour;
    } edges[] = {{96, 313, 305, 262, 1, green}, {96, 443, 305, 262, 2, pink},  {305, 262, 536, 352, 2, green},
                 {96, 313, 305, 352, 1, pink},  {96, 443, 305, 352, 2, green}, {305, 352, 536, 352, 2, pink},
                 {96, 313, 305, 442, 2, green}, {96, 443, 305, 442, 2, green}, {305, 442, 536, 352, 1, green}};
    for (std::size_t i = 0; i < std::size(edges); ++i) {
        const auto& e = edges[i];
        EXPECT_THAT(numbers_of_call("DrawLineRgba", i),
                    ElementsAre(e.x1, e.y1, e.x2, e.y2, e.thickness, e.colour[0], e.colour[1], e.colour[2], 150))
            << i;
    }
    // Loss history: 3 px per entry from x = 660, one pixel per 0.01 of loss above y = 627.
    EXPECT_THAT(numbers_of_call("DrawLineRgba", 9), ElementsAre(660, 567, 663, 577, 2, 128, 222, 179, 255));
    // Each segment starts where the one before ended. The third entry lies at x = 660 + 2 * 3 =
    // 666, and its loss of 0.25 at y = 627 - 25 = 602.
    EXPECT_THAT(numbers_of_call("DrawLineRgba", 10), ElementsAre(663, 577, 666, 602, 2, 128, 222, 179, 255));

    // Nodes: the top row and the widest row of each disc.
    const struct {
        // Index of the disc's first rectangle in the log. It starts after the 576 field squares
        // and grows by the rows of each disc: 576 + 65 = 641, 641 + 65 = 706, 706 + 61 = 767, up
        // to 889 + 85 = 974, the total asserted below. A changed radius shifts the later entries.
        std::size_t first_row;
        int radius, cx, cy, r, g, b;
    } discs[] = {{576, 32, 96, 313, 50, 117, 110},  {641, 32, 96, 443, 50, 117, 110},
                 {706, 30, 305, 262, 111, 87, 150}, {767, 30, 305, 352, 161, 87, 150},
                 {828, 30, 305, 442, 128, 87, 150}, {889, 42, 536, 352, 48, 119, 107}};
    ASSERT_EQ(rects.size(), 974u);
    for (const auto& d : discs) {
        EXPECT_THAT(rects[d.first_row].numbers, ElementsAre(d.cx, d.cy - d.radius, 1, 1, d.r, d.g, d.b));
        EXPECT_THAT(rects[d.first_row + d.radius].numbers,
                    ElementsAre(d.cx - d.radius, d.cy, 2 * d.radius + 1, 1, d.r, d.g, d.b));
    }

    // Drawing leaves the selected sample's evaluation in the model and changes nothing else.
    neural_graph_model fresh;
    // The inputs -1 and 1 are those of sample 1, the one selected above. Anything that evaluates
    // the model for another point while drawing must therefore do so before the selected sample is
    // evaluated, or these exact comparisons fail.
    const float selected_output = fresh.forward(-1.0f, 1.0f);
    EXPECT_EQ(model.output, selected_output);
    EXPECT_EQ(model.hidden, fresh.hidden);
    EXPECT_EQ(model.parameters, fresh.parameters);
    EXPECT_EQ(model.updates, 0);
}

// A line needs two entries, so n entries give n - 1 segments, and histories of 0 or 1 entries give
// none.
TEST_F(FrameDrawing, ToggleLabelAndHistoryLineFollowTheState) {
    const struct {
        bool running;
        std::size_t entries;
        const char* toggle;
        std::size_t lines;
    } cases[] = {{true, 0, "Pause / Space", 0},
                 {false, 1, "Train / Space", 0},
                 {false, 2, "Train / Space", 1},
                 {true, 100, "Pause / Space", 99}};
    for (const auto& c : cases) {
        fake::canvas().calls.clear();
        neural_graph_model model;
        const std::vector<float> history(c.entries, 0.1f);
        DrawPlaygroundFrame(model, frame_inputs{3, c.running, history, 0.5f});
        const auto texts = fake::calls_named("DrawTextStyled");
        ASSERT_EQ(texts.size(), 23u);
        // Nineteen texts come before the toggle label: 3 headings, 4 cards, 2 inputs, 3 hidden
        // values and the 7 from the output value to the update count.
        EXPECT_EQ(texts[19].text, c.toggle);
        const auto lines = fake::calls_named("DrawLineRgba");
        // The nine network edges are drawn in every state and come before the history segments.
        ASSERT_EQ(lines.size(), 9 + c.lines);
        if (c.lines == 99) {
            // The end x of the last segment: entry 99 lies at 660 + 99 * 3 = 957.
            EXPECT_EQ(lines.back().numbers[2], 957);  // the full history ends here
        }
    }
}

}  // namespace
}  // namespace nevrane
