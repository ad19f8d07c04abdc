#pragma once
// The interactive frame loop: input, controls, training, the loss history, drawing and pacing.
#include "app/neural_graph_model.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace nevrane {

inline constexpr int kBatchesPerFrame = 8;
inline constexpr int kLossSampleEveryFrames = 6;
inline constexpr std::size_t kLossHistoryLimit = 100;
inline constexpr int kFramePacingMilliseconds = 16;

// The loop's own state, with its start values.
struct playground_state {
    bool running = true;
    std::int32_t frame_count = 0;
    int selected_sample = 1;
    bool left_was_down = false;
    std::vector<float> loss_history;
};

// One frame. Returns false when the loop must end: the window is gone (nothing is drawn then) or
// Escape was pressed (after the frame is presented, without the wait). pacing_ms is the wait
// after the frame; benchmarks pass 0.
bool RunFrame(playground_state& state, neural_graph_model& model, int pacing_ms = kFramePacingMilliseconds);

// Runs frames from the start state until the window is gone or Escape is pressed.
void RunFrameLoop(const std::shared_ptr<neural_graph_model>& model);

}  // namespace nevrane
