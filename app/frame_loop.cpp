/*
 * Advances the playground one frame at a time: RunFrame pumps messages, applies the controls,
 * trains, measures the loss and draws, in that order, so the picture shows the result of this
 * frame's input. What must survive between frames lives in playground_state, while the weights
 * stay in the model. RunFrameLoop repeats this until RunFrame answers false.
 */
#include "app/frame_loop.h"

#include "app/frame_drawing.h"
#include "app/playground_layout.h"
#include "nevrane/canvas/canvas.h"

#include <limits>

namespace nevrane {

namespace {

// Clicks are tested against every target; keys take precedence over the toggle button.
void apply_controls(playground_state& state, neural_graph_model& model, bool click) {
    if (KeyPressed("SPACE")) {
        state.running = !state.running;
    } else if (click && PointerOver(kToggleButtonLeft, kButtonTop, kToggleButtonWidth)) {
        state.running = !state.running;
    }

    // Resetting leaves running as it was. While training runs, the same frame goes on to 8 batches
    // of 4 steps, so the counter drawn reads 32, not 0.
    if (KeyPressed("R") || (click && PointerOver(kResetButtonLeft, kButtonTop, kResetButtonWidth))) {
        model.reset();
        state.loss_history.clear();
    }

    if (click && PointerOver(kOneBatchButtonLeft, kButtonTop, kOneBatchButtonWidth)) model.train_batch();

    for (int card = 0; card < 4; ++card) {
        if (click && PointerOver(card_left(card), kCardTop, kCardWidth)) state.selected_sample = card;
    }
}

void sample_loss(playground_state& state, float loss) {
    // Samples fall on frames 0, 6, 12 and so on, so 100 entries span about 600 frames; beyond that
    // the oldest entry drops out.
    if (state.frame_count % kLossSampleEveryFrames != 0) return;
    state.loss_history.push_back(loss);
    if (state.loss_history.size() > kLossHistoryLimit) state.loss_history.erase(state.loss_history.begin());
}

// The counter starts again at 0 instead of overflowing after 2^31 frames.
std::int32_t next_frame_count(std::int32_t count) {
    return count == std::numeric_limits<std::int32_t>::max() ? 0 : count + 1;
}

}  // namespace

bool RunFrame(playground_state& state, neural_graph_model& model, int pacing_ms) {
    PumpMessages();
    if (!CurrentWindowStillOpen()) return false;

    const bool down = MouseDown("LEFT");
    const bool click = down && !state.left_was_down;  // only the first frame of a press clicks
    apply_controls(state, model, click);

    if (state.running) {
        for (int batch = 0; batch < kBatchesPerFrame; ++batch) model.train_batch();
    }
    // Measured after training, so the figure shown belongs to the weights drawn beside it.
    const float loss = model.loss();
    sample_loss(state, loss);
    state.frame_count = next_frame_count(state.frame_count);

    DrawPlaygroundFrame(model, frame_inputs{state.selected_sample, state.running, state.loss_history, loss});
    if (KeyPressed("ESCAPE")) return false;

    SleepCancellable(pacing_ms);
    // Stored only now, because click above needs the previous frame's value.
    state.left_was_down = down;
    return true;
}

void RunFrameLoop(const std::shared_ptr<neural_graph_model>& model) {
    playground_state state;
    while (true) {
        const std::shared_ptr<neural_graph_model> frame_model = model;
        if (!RunFrame(state, *frame_model)) return;
    }
}

}  // namespace nevrane
