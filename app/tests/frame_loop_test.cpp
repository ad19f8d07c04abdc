// The frame loop's steps, controls and loss history, driven through the recording canvas.
#include "app/frame_loop.h"
#include "app/tests/fake_canvas.h"
#include "nevrane/runtime/value_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace nevrane {
namespace {

using ::testing::ElementsAre;

// The test framework builds a new fixture for each test, so state and model start from their
// defaults. RunFrame does not open a window itself, so SetUp marks it open.
class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        fake::canvas().window_open = true;
    }
    playground_state state;
    neural_graph_model model;
};

// The loss an untouched model reaches after the given number of batches.
float loss_after_batches(int batches) {
    neural_graph_model reference;
    for (int i = 0; i < batches; ++i) reference.train_batch();
    return reference.loss();
}

TEST_F(FrameLoop, OneFrameTrainsSamplesDrawsAndWaitsInOrder) {
    ASSERT_TRUE(RunFrame(state, model));

    std::vector<std::string> steps;
    for (const auto& call : fake::canvas().calls) {
        // Drawing calls and mouse position queries are left out, so the remaining steps show only
        // the order of the loop itself.
        if (call.name.rfind("Draw", 0) == 0 || call.name == "MouseX" || call.name == "MouseY") continue;
        std::string step = call.name;
        // The text tells apart the three KeyPressed queries and names the mouse button.
        if (!call.text.empty()) step.append(" ").append(call.text);
        if (call.name == "SleepCancellable") step.append(" ").append(std::to_string(call.numbers[0]));
        steps.push_back(step);
    }
    EXPECT_THAT(steps,
                ElementsAre("PumpMessages", "CurrentWindowStillOpen", "MouseDown LEFT", "KeyPressed SPACE",
                            "KeyPressed R", "BeginFrame", "EndFrame", "KeyPressed ESCAPE", "SleepCancellable 16"));

    // Eight batches before drawing; the loss of frame 0 starts the history.
    EXPECT_EQ(model.updates, 32);
    EXPECT_EQ(state.frame_count, 1);
    EXPECT_THAT(state.loss_history, ElementsAre(loss_after_batches(8)));
    const auto texts = fake::calls_named("DrawTextStyled");
    ASSERT_EQ(texts.size(), 23u);
    EXPECT_EQ(texts[17].text, "Loss: " + float_text(loss_after_batches(8)));
    EXPECT_EQ(texts[18].text, "Gradient updates: 32");
}

TEST_F(FrameLoop, ClosedWindowEndsTheLoopBeforeAnythingElse) {
    fake::canvas().window_open = false;
    // The pending key shows that the closed window is noticed first: only the message pump and the
    // window check are logged, and Escape is never asked for.
    fake::press("ESCAPE");
    EXPECT_FALSE(RunFrame(state, model));
    ASSERT_EQ(fake::canvas().calls.size(), 2u);
    EXPECT_EQ(fake::canvas().calls[1].name, "CurrentWindowStillOpen");
    EXPECT_EQ(model.updates, 0);
    EXPECT_EQ(state.frame_count, 0);
}

TEST_F(FrameLoop, EscapeEndsAfterTheFrameIsPresentedWithoutWaiting) {
    fake::press("escape");
    EXPECT_FALSE(RunFrame(state, model));
    // Since the Escape query is the last call, no wait follows it, although the frame has already
    // been presented.
    EXPECT_EQ(fake::canvas().calls.back().name, "KeyPressed");
    EXPECT_EQ(fake::calls_named("EndFrame").size(), 1u);
    EXPECT_TRUE(fake::calls_named("SleepCancellable").empty());
}

TEST_F(FrameLoop, ControlsActOnKeysAndFirstFrameClicks) {
    struct control_case {
        const char* name;
        std::vector<std::string> keys;
        // The positions probe box edges, which are inside on the left and top and outside on the
        // right and bottom: the toggle spans 36 to 195, as 36 + 160 = 196 is already outside, and
        // the buttons end at 615, as 572 + 44 = 616 is below them.
        int mouse_x, mouse_y;
        bool down, was_down, foreground;
        bool running;
        // Every case starts at 8 updates. Switching to running adds a frame's 32 for 40, one batch
        // adds 4 for 12, and a reset gives 0. With R and one batch together the expected 4 means
        // the reset comes first.
        int updates;
        int selected;
        bool history_kept;
    };
    // Start of every case: paused, two batches trained, one history entry, mid-cycle frame count.
    const control_case cases[] = {
        {"nothing", {}, 600, 600, false, false, true, false, 8, 1, true},
        {"space", {"SPACE"}, 600, 600, false, false, true, true, 40, 1, true},
        {"click on toggle", {}, 36, 572, true, false, true, true, 40, 1, true},
        {"space and toggle click toggle once", {"space"}, 195, 615, true, false, true, true, 40, 1, true},
        {"toggle right edge is outside", {}, 196, 600, true, false, true, false, 8, 1, true},
        {"r", {"R"}, 600, 600, false, false, true, false, 0, 1, false},
        {"click on reset", {}, 345, 590, true, false, true, false, 0, 1, false},
        {"click on one batch", {}, 366, 600, true, false, true, false, 12, 1, true},
        {"r and one batch", {"R"}, 400, 600, true, false, true, false, 4, 1, false},
        {"held button", {}, 400, 600, true, true, true, false, 8, 1, true},
        {"below one batch", {}, 400, 616, true, false, true, false, 8, 1, true},
        {"card 0", {}, 36, 164, true, false, true, false, 8, 0, true},
        {"card 2", {}, 367, 207, true, false, true, false, 8, 2, true},
        {"card 3", {}, 482, 190, true, false, true, false, 8, 3, true},
        {"gap between cards", {}, 138, 190, true, false, true, false, 8, 1, true},
        {"background window", {"SPACE", "R"}, 400, 600, true, false, false, false, 8, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        fake::canvas().window_open = true;
        neural_graph_model trained;
        trained.train_batch();
        trained.train_batch();
        playground_state paused;
        paused.running = false;
        // History is sampled on multiples of 6, so frame 7 adds no entry and the size shows only
        // whether a reset cleared it.
        paused.frame_count = 7;
        paused.loss_history = {1.0f};
        paused.left_was_down = c.was_down;
        auto& script = fake::canvas().script;
        for (const auto& key : c.keys) fake::press(key);
        script.mouse_x = c.mouse_x;
        script.mouse_y = c.mouse_y;
        script.left_down = c.down;
        script.foreground = c.foreground;

        ASSERT_TRUE(RunFrame(paused, trained));
        EXPECT_EQ(paused.running, c.running);
        EXPECT_EQ(trained.updates, c.updates);
        EXPECT_EQ(paused.selected_sample, c.selected);
        EXPECT_EQ(paused.loss_history.size(), c.history_kept ? 1u : 0u);
        // In the background the button reads as up, so the state remembers it as released even
        // though the script holds it down.
        EXPECT_EQ(paused.left_was_down, c.down && c.foreground);
    }
}

TEST_F(FrameLoop, HeldButtonRunsExactlyOneBatch) {
    state.running = false;
    fake::canvas().script.mouse_x = 400;
    fake::canvas().script.mouse_y = 590;
    fake::canvas().script.left_down = true;
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(RunFrame(state, model));
    // Only the first of the five frames sees the button go down, so a single batch of four updates
    // runs.
    EXPECT_EQ(model.updates, 4);
    fake::canvas().script.left_down = false;
    // A frame with the button up is needed to clear the remembered press; without it the next
    // press would count as still held.
    ASSERT_TRUE(RunFrame(state, model));
    fake::canvas().script.left_down = true;
    ASSERT_TRUE(RunFrame(state, model));
    EXPECT_EQ(model.updates, 8);  // a new press is a new click
}

TEST_F(FrameLoop, LossHistoryKeepsTheLastHundredSamples) {
    fake::canvas().script.record = false;
    for (int frame = 0; frame <= 600; ++frame) ASSERT_TRUE(RunFrame(state, model));
    // Samples at frames 0, 6, ..., 600: 101 taken, the oldest dropped.
    ASSERT_EQ(state.loss_history.size(), 100u);
    // The sample of frame 0 is gone, so the oldest left is from frame 6, taken after seven frames
    // of eight batches.
    EXPECT_EQ(state.loss_history.front(), loss_after_batches(8 * 7));
    EXPECT_EQ(state.loss_history.back(), loss_after_batches(8 * 601));
}

TEST_F(FrameLoop, HistoryRestartsAtTheNextSampledFrameAfterReset) {
    fake::canvas().script.record = false;
    for (int frame = 0; frame < 8; ++frame) ASSERT_TRUE(RunFrame(state, model));
    // Of frames 0 to 7, frames 0 and 6 are sampled.
    ASSERT_EQ(state.loss_history.size(), 2u);
    fake::press("R");
    ASSERT_TRUE(RunFrame(state, model));  // frame 8
    EXPECT_TRUE(state.loss_history.empty());
    for (int frame = 9; frame < 12; ++frame) ASSERT_TRUE(RunFrame(state, model));
    EXPECT_TRUE(state.loss_history.empty());
    ASSERT_TRUE(RunFrame(state, model));  // frame 12
    // The reset in frame 8 happens before that frame trains, so frames 8 to 12 contribute five
    // times eight batches.
    EXPECT_THAT(state.loss_history, ElementsAre(loss_after_batches(8 * 5)));
}

TEST_F(FrameLoop, FrameCounterStartsAgainInsteadOfOverflowing) {
    // The largest 32-bit value leaves a remainder of 1 when divided by 6, so this frame is not
    // sampled. The counter then returns to 0, which makes the next frame a sampled one.
    state.frame_count = std::numeric_limits<std::int32_t>::max();
    ASSERT_TRUE(RunFrame(state, model));
    EXPECT_EQ(state.frame_count, 0);
    EXPECT_TRUE(state.loss_history.empty());
    ASSERT_TRUE(RunFrame(state, model));
    EXPECT_EQ(state.loss_history.size(), 1u);
}

}  // namespace
}  // namespace nevrane
