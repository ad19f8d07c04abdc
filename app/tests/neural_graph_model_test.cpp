/*
 * Checks the small network's evaluation, loss, training and reset against fixed figures and a step
 * worked out by hand. Figures from many operations are compared within a tolerance, while the
 * single step and the reset must match exactly. Two subclasses replace forward and train_step to
 * show that loss and training go through the virtual calls. Since forward and loss overwrite the
 * stored activations, the order of calls within a test matters.
 */
#include "app/neural_graph_model.h"

#include <gtest/gtest.h>

#include <array>

namespace nevrane {
namespace {

std::array<float, 4> sample_outputs(neural_graph_model& model) {
    std::array<float, 4> outputs{};
    for (int k = 0; k < 4; ++k)
        outputs[k] = model.forward(neural_graph_model::sample_a(k), neural_graph_model::sample_b(k));
    return outputs;
}

TEST(NeuralGraphModel, FreshModelMatchesTheInitialFigures) {
    neural_graph_model model;
    EXPECT_EQ(model.updates, 0);
    // Three hidden units with two weights and a bias each, three output weights and one output
    // bias: 9 + 3 + 1 = 13.
    ASSERT_EQ(model.parameters.size(), 13u);
    // The activations have to be checked before loss(), which evaluates the samples and overwrites
    // them.
    EXPECT_EQ(model.hidden, std::vector<float>(3, 0.0f));
    EXPECT_EQ(model.output, 0.0f);
    EXPECT_NEAR(model.loss(), 0.6394f, 5e-5f);
    const auto outputs = sample_outputs(model);
    // These agree with the loss above: against targets -1, 1, 1, -1 the squared errors add up to
    // about 5.115, and divided by 8 that is 0.6394.
    const float expected[4] = {0.2665f, -0.3814f, 0.4680f, 0.1489f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(outputs[k], expected[k], 5e-5f) << k;
}

TEST(NeuralGraphModel, TrainingFollowsTheKnownTrajectory) {
    neural_graph_model model;
    model.train_batch();
    EXPECT_EQ(model.updates, 4);
    EXPECT_NEAR(model.loss(), 0.5656f, 5e-5f);
    // The loops continue the same training, so the checks come after 1, 8 and 12000 batches in
    // total.
    for (int i = 1; i < 8; ++i) model.train_batch();
    EXPECT_NEAR(model.loss(), 0.4738f, 5e-5f);
    for (int i = 8; i < 12000; ++i) model.train_batch();
    EXPECT_EQ(model.updates, 48000);
    EXPECT_NEAR(model.loss(), 0.0054f, 5e-5f);
    const auto outputs = sample_outputs(model);
    const float expected[4] = {-0.889f, 0.882f, 0.928f, -0.889f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(outputs[k], expected[k], 5e-4f) << k;
}

TEST(NeuralGraphModel, ResetRestoresInitialStateButKeepsActivations) {
    neural_graph_model fresh;
    const float initial_loss = fresh.loss();
    neural_graph_model model;
    for (int i = 0; i < 50; ++i) model.train_batch();
    model.forward(1.0f, 1.0f);
    const auto hidden_before = model.hidden;
    const float output_before = model.output;
    model.reset();
    EXPECT_EQ(model.parameters, neural_graph_model().parameters);
    EXPECT_EQ(model.updates, 0);
    EXPECT_EQ(model.hidden, hidden_before);
    EXPECT_EQ(model.output, output_before);
    // Comes last because computing the loss replaces the activations compared above.
    EXPECT_EQ(model.loss(), initial_loss);
}

TEST(NeuralGraphModel, LossLeavesTheLastSampleActivations) {
    neural_graph_model model;
    model.loss();
    const auto after_loss = model.hidden;
    const float output = model.output;
    neural_graph_model other;
    // The last sample evaluated by loss() has both inputs at 1, so one such evaluation on an
    // untouched model must leave identical values.
    EXPECT_EQ(other.forward(1.0f, 1.0f), output);
    EXPECT_EQ(other.hidden, after_loss);
}

TEST(NeuralGraphModel, TrainStepIsOneExactSgdUpdate) {
    // One step by hand, in the stated operation order.
    neural_graph_model model;
    std::vector<float> p = model.parameters;
    const float a = -1.0f, b = 1.0f, t = 1.0f, rate = 0.15f;
    float h[3];
    float acc = p[12];
    for (int i = 0; i < 3; ++i) {
        // Hidden unit i keeps its two weights and bias at 3i to 3i + 2 and its output weight at 9
        // + i. The grouping of the sums matters, because the result is compared exactly and float
        // addition depends on order.
        const float z = (p[3 * i] * a + p[3 * i + 1] * b) + p[3 * i + 2];
        h[i] = softsign(z);
        acc = acc + h[i] * p[9 + i];
    }
    const float y = softsign(acc);
    // The squared factor is the slope of z / (1 + |z|), expressed through its result y.
    const float d = (y - t) * ((1.0f - std::abs(y)) * (1.0f - std::abs(y)));
    const float dv = d * rate;
    for (int i = 0; i < 3; ++i) {
        // Uses the output weight before it is updated at the end of this pass; updating it first
        // would change the hidden gradients.
        const float g = ((p[9 + i] * d) * ((1.0f - std::abs(h[i])) * (1.0f - std::abs(h[i])))) * rate;
        p[3 * i] -= a * g;
        p[3 * i + 1] -= b * g;
        p[3 * i + 2] -= g;
        p[9 + i] -= h[i] * dv;
    }
    p[12] -= dv;
    model.train_step(a, b, t, rate);
    EXPECT_EQ(model.parameters, p);
    EXPECT_EQ(model.updates, 1);
}

// Overriding forward must change what loss and training see: they call it virtually.
class constant_output_model : public neural_graph_model {
public:
    int forward_calls = 0;
    float forward(float, float) override {
        ++forward_calls;
        // Training reads the stored activations, so the override has to set them as well as return
        // the output.
        hidden = {0.0f, 0.0f, 0.0f};
        output = 0.5f;
        return 0.5f;
    }
};

TEST(NeuralGraphModel, LossAndTrainingCallTheOverriddenForward) {
    constant_output_model model;
    // Targets -1, +1, +1, -1 against a constant 0.5: (2.25 + 0.25 + 0.25 + 2.25) / 8.
    EXPECT_FLOAT_EQ(model.loss(), 0.625f);
    EXPECT_EQ(model.forward_calls, 4);
    const auto before = model.parameters;
    model.train_batch();
    EXPECT_EQ(model.forward_calls, 8);
    EXPECT_EQ(model.updates, 4);
    // With hidden activations of 0 the output weights stay, only the output bias moves.
    for (int i = 9; i < 12; ++i) EXPECT_EQ(model.parameters[i], before[i]);
    EXPECT_NE(model.parameters[12], before[12]);
}

class counting_step_model : public neural_graph_model {
public:
    std::vector<std::array<float, 4>> steps;
    void train_step(float a, float b, float target, float rate) override { steps.push_back({a, b, target, rate}); }
};

TEST(NeuralGraphModel, BatchStepsEachSampleInOrderThroughTheVirtualStep) {
    counting_step_model model;
    model.train_batch();
    ASSERT_EQ(model.steps.size(), 4u);
    const std::array<float, 4> expected[4] = {
        {-1, -1, -1, 0.15f}, {-1, 1, 1, 0.15f}, {1, -1, 1, 0.15f}, {1, 1, -1, 0.15f}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(model.steps[k], expected[k]);
    // The override records steps without calling the base, so a count of 0 shows that updates are
    // counted in train_step, not in train_batch.
    EXPECT_EQ(model.updates, 0);
}

}  // namespace
}  // namespace nevrane
