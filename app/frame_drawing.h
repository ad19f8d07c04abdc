#pragma once
// The playground's frame: its drawing routines and the whole frame, drawn from the model and the
// interactive state with the canvas operations.
#include "app/neural_graph_model.h"

#include <string>
#include <vector>

namespace nevrane {

// Rounds to the nearest integer, halves away from zero. NaN gives 0 and values beyond the int
// range clamp to it, so no conversion is ever undefined.
int nearest(float value);

// 20 px text for sizes up to 149, 28 px from 150 up, light grey-green.
void DrawLabel(const std::string& text, int x, int y, int size);
// 15 px text in a muted grey-blue.
void DrawCaption(const std::string& text, int x, int y);
// A disc made of 2 * radius + 1 one-pixel rows.
void FillDisc(int cx, int cy, int radius, int r, int g, int b);
// Green for weight >= 0, pink below; 1 to 5 pixels thick by magnitude.
void DrawWeightEdge(int x1, int y1, int x2, int y2, float weight);
// Whether the pointer is inside the control at (x, y), width wide and one control high.
bool PointerOver(int x, int y, int width);
void DrawButton(const std::string& label, int x, int y, int width, bool active);

// What the frame shows besides the model.
struct frame_inputs {
    int selected_sample;
    bool running;
    const std::vector<float>& loss_history;
    float loss;
};

// Draws the whole frame between BeginFrame and EndFrame. Leaves the selected sample's hidden
// activations and output in the model and changes nothing else.
void DrawPlaygroundFrame(neural_graph_model& model, const frame_inputs& inputs);

}  // namespace nevrane
