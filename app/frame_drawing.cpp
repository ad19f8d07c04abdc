/*
 * Draws the playground from the model and the frame inputs, using filled rows, lines, rounded
 * boxes and text. DrawPlaygroundFrame runs the section routines in a fixed order, which matters
 * because forward writes its hidden values into the model: the decision field calls it for each
 * square, so the selected sample is evaluated again before the nodes are drawn. nearest turns
 * computed floats into the integers used for pixels, colours and figures. PointerOver serves both
 * the hover shading here and the click tests in the frame loop.
 */
#include "app/frame_drawing.h"

#include "app/playground_layout.h"
#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace nevrane {

namespace {

// The decision field: 24 x 24 squares of 11 px, inputs from -1 to +1 in steps of 1/11.5.
constexpr int kFieldLeft = 658;
constexpr int kFieldTop = 176;
constexpr int kFieldCells = 24;
constexpr int kFieldCellSize = 11;
constexpr float kFieldStepsPerUnit = 11.5f;

constexpr int kInputNodeX = 96;
constexpr int kInputANodeY = 313;
constexpr int kInputBNodeY = 443;
constexpr int kHiddenNodeX = 305;
constexpr int kOutputNodeX = 536;
constexpr int kOutputNodeY = 352;
// Units 0, 1 and 2 sit at 262, 352 and 442; the middle one is level with the output node.
int hidden_node_y(int unit) { return 262 + 90 * unit; }

// The loss history line: baseline at loss 0, one pixel per 0.01 of loss, 3 px per entry.
constexpr int kHistoryBaseline = 627;

const char* const kCardTexts[4] = {"0 XOR 0", "0 XOR 1", "1 XOR 0", "1 XOR 1"};

void draw_header() {
    DrawCaption("OVRA / OPEN SOURCE PLAYGROUND", 34, 25);
    DrawLabel("Nevrane", 34, 57, 210);
    DrawCaption("Watch a tiny neural network learn a nonlinear rule, one gradient at a time.", 36, 111);
}

void draw_sample_cards(int selected_sample) {
    for (int card = 0; card < 4; ++card)
        DrawButton(kCardTexts[card], card_left(card), kCardTop, kCardWidth, card == selected_sample);
}

void draw_decision_field(neural_graph_model& model) {
    for (int row = 0; row < kFieldCells; ++row) {
        for (int column = 0; column < kFieldCells; ++column) {
            // Column 0 gives -1 and column 23 gives 23 / 11.5 - 1 = 1, so the corner squares show
            // the four training inputs exactly. b grows downwards.
            const float a = static_cast<float>(column) / kFieldStepsPerUnit - 1.0f;
            const float b = static_cast<float>(row) / kFieldStepsPerUnit - 1.0f;
            const float y = model.forward(a, b);
            // y lies between -1 and 1, so v runs from 0 to 180; red then goes from 50 up to 230
            // while blue falls from 190 to 100.
            const int v = nearest((y + 1.0f) * 90.0f);
            DrawRectRgba(kFieldLeft + kFieldCellSize * column, kFieldTop + kFieldCellSize * row, kFieldCellSize,
                         kFieldCellSize, v + 50, 69, 190 - v / 2);
        }
    }
}

void draw_edges(const std::vector<float>& parameters) {
    for (int unit = 0; unit < 3; ++unit) {
        const int y = hidden_node_y(unit);
        // Three parameters belong to each unit; the third is its bias, which has no edge, and
        // neither has the output bias at index 12.
        DrawWeightEdge(kInputNodeX, kInputANodeY, kHiddenNodeX, y, parameters[3 * unit]);
        DrawWeightEdge(kInputNodeX, kInputBNodeY, kHiddenNodeX, y, parameters[3 * unit + 1]);
        DrawWeightEdge(kHiddenNodeX, y, kOutputNodeX, kOutputNodeY, parameters[9 + unit]);
    }
}

void draw_nodes(const neural_graph_model& model, float a, float b, float selected_output) {
    FillDisc(kInputNodeX, kInputANodeY, 32, 50, 117, 110);
    FillDisc(kInputNodeX, kInputBNodeY, 32, 50, 117, 110);
    DrawLabel(float_text(a), 80, 301, 125);
    DrawLabel(float_text(b), 80, 431, 125);

    for (int unit = 0; unit < 3; ++unit) {
        const float h = model.hidden[unit];
        const int top = 252 + 90 * unit;
        // An activation from -1 to 1 maps to 0 to 120, so red stays within 78 to 198; 0.5 gives v
        // = 90 and red 168.
        const int v = nearest((h + 1.0f) * 60.0f);
        FillDisc(kHiddenNodeX, top + 10, 30, v + 78, 87, 150);
        DrawLabel(decimal_text(nearest(100.0f * h)), 288, top, 100);
    }

    FillDisc(kOutputNodeX, kOutputNodeY, 42, 48, 119, 107);
    // Maps -1 to 0% and +1 to 100%; an output of 0.5 reads 75%.
    DrawLabel(decimal_text(nearest(50.0f * (selected_output + 1.0f))) + "%", 509, 341, 115);
}

void draw_section_captions() {
    DrawCaption("INPUTS", 67, 493);
    DrawCaption("HIDDEN / ACTIVATION x 100", 226, 493);
    DrawCaption("OUTPUT", 507, 493);
    DrawCaption("LEARNED DECISION FIELD", 658, 461);
}

void draw_counters(float loss, std::int32_t updates) {
    DrawLabel(format_message("Loss: {0}", {float_text(loss)}), 658, 497, 115);
    DrawCaption(format_message("Gradient updates: {0}", {decimal_text(updates)}), 658, 532);
}

void draw_loss_history(const std::vector<float>& history) {
    // Starts at 1 because each segment joins an entry to the one before it; with fewer than two
    // entries nothing is drawn.
    for (std::size_t i = 1; i < history.size(); ++i) {
        const int x = 657 + 3 * static_cast<int>(i);
        // y grows downwards, so the loss is subtracted: 0.3 is drawn at 627 - 30 = 597.
        DrawLineRgba(x, kHistoryBaseline - nearest(100.0f * history[i - 1]), x + 3,
                     kHistoryBaseline - nearest(100.0f * history[i]), 2, 128, 222, 179, 255);
    }
}

void draw_buttons(bool running) {
    // The toggle keeps the active colours in both states; only its label changes.
    DrawButton(running ? "Pause / Space" : "Train / Space", kToggleButtonLeft, kButtonTop, kToggleButtonWidth, true);
    DrawButton("Reset / R", kResetButtonLeft, kButtonTop, kResetButtonWidth, false);
    DrawButton("One batch", kOneBatchButtonLeft, kButtonTop, kOneBatchButtonWidth, false);
}

}  // namespace

int nearest(float value) {
    if (std::isnan(value)) return 0;
    // INT_MAX has no exact float; the nearest one is 2^31, already out of range, so the test must
    // include equality.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(std::lround(value));
}

void DrawLabel(const std::string& text, int x, int y, int size) {
    DrawTextStyled(text, x, y, size <= 149 ? 250 : 330, 221, 233, 230);
}

void DrawCaption(const std::string& text, int x, int y) { DrawTextStyled(text, x, y, 150, 139, 169, 169); }

void FillDisc(int cx, int cy, int radius, int r, int g, int b) {
    for (int i = -radius; i <= radius; ++i) {
        // Half the width of row i: for radius 5 and i = 3 it is sqrt(25 - 9) = 4, so the row is 9
        // pixels wide.
        const int half = nearest(std::sqrt(static_cast<float>(radius * radius - i * i)));
        DrawRectRgba(cx - half, cy + i, 2 * half + 1, 1, r, g, b);
    }
}

void DrawWeightEdge(int x1, int y1, int x2, int y2, float weight) {
    // A weight of 2.6 gives 3 + 1 = 4 pixels; the added 1 keeps an edge visible when its weight is
    // near 0.
    const int thickness = nearest(std::min(std::fabs(weight), 4.0f)) + 1;
    if (weight >= 0.0f)
        DrawLineRgba(x1, y1, x2, y2, thickness, 103, 213, 183, 150);
    else
        DrawLineRgba(x1, y1, x2, y2, thickness, 229, 124, 168, 150);
}

bool PointerOver(int x, int y, int width) {
    // A fresh query per comparison, stopping at the first that fails.
    return MouseX() >= x && MouseX() < x + width && MouseY() >= y && MouseY() < y + kControlHeight;
}

void DrawButton(const std::string& label, int x, int y, int width, bool active) {
    const bool hovered = PointerOver(x, y, width);
    int r = active ? 48 : 37;
    int g = active ? 116 : 53;
    int b = active ? 96 : 58;
    if (hovered) {
        r += 12;
        g += 12;
        b += 12;
    }
    DrawRoundedRectRgba(x, y, width, r, g, b);
    DrawLabel(label, x + 15, y + 11, 100);
}

void DrawPlaygroundFrame(neural_graph_model& model, const frame_inputs& inputs) {
    BeginFrame(17, 27, 34);
    draw_header();
    draw_sample_cards(inputs.selected_sample);
    draw_decision_field(model);

    const float a = neural_graph_model::sample_a(inputs.selected_sample);
    const float b = neural_graph_model::sample_b(inputs.selected_sample);
    const float selected_output = model.forward(a, b);  // also leaves this sample's hidden values

    // Edges run between node centres, so they are drawn first and the discs go over their ends.
    draw_edges(model.parameters);
    draw_nodes(model, a, b, selected_output);
    draw_section_captions();
    draw_counters(inputs.loss, model.updates);
    draw_loss_history(inputs.loss_history);
    draw_buttons(inputs.running);
    DrawCaption("Green / positive weights. Pink / negative. Thickness / magnitude. CPU training.", 36, 652);
    EndFrame();
}

}  // namespace nevrane
