/*
 * Computes the network's output, loss and training updates over one flat parameter vector.
 * train_batch passes the samples to train_step one by one, and each step runs forward first
 * because the gradient needs the hidden values it stores. loss goes through forward as well, so it
 * also overwrites hidden and output.
 */
#include "app/neural_graph_model.h"

#include <cmath>

namespace nevrane {

namespace {
// Hidden unit i owns three slots from 3 * i (weight of a, weight of b, bias); 9 to 11 hold the
// output weights and 12 the output bias.
constexpr float kInitialParameters[neural_graph_model::parameter_count] = {0.4f, -0.6f, 0.2f, -0.3f, 0.7f, -0.4f, 0.8f,
                                                                           0.5f, 0.1f,  0.6f, -0.8f, 0.3f, 0.0f};
constexpr float kLearningRate = 0.15f;
}  // namespace

float softsign(float x) { return x / (std::fabs(x) + 1.0f); }

neural_graph_model::neural_graph_model() : hidden(3, 0.0f) { reset(); }

void neural_graph_model::reset() {
    parameters.assign(std::begin(kInitialParameters), std::end(kInitialParameters));
    updates = 0;
}

float neural_graph_model::forward(float a, float b) {
    float acc = parameters[12];
    for (int i = 0; i < 3; ++i) {
        const float z = (parameters[3 * i] * a + parameters[3 * i + 1] * b) + parameters[3 * i + 2];
        const float h = softsign(z);
        hidden[i] = h;
        acc = acc + h * parameters[9 + i];
    }
    const float y = softsign(acc);
    output = y;
    return y;
}

void neural_graph_model::train_step(float a, float b, float target, float rate) {
    const float y = forward(a, b);
    // The derivative of softsign is 1 / (|x| + 1)^2, which equals (1 - |y|)^2: x = 1 gives y = 0.5
    // and a derivative of 0.25.
    const float slope = 1.0f - std::fabs(y);
    const float d = (y - target) * (slope * slope);
    const float dv = d * rate;
    for (int i = 0; i < 3; ++i) {
        const float hidden_slope = 1.0f - std::fabs(hidden[i]);
        // Needs the output weight as forward used it, so this comes before the update of
        // parameters[9 + i] below.
        const float g = ((parameters[9 + i] * d) * (hidden_slope * hidden_slope)) * rate;
        parameters[3 * i] -= a * g;
        parameters[3 * i + 1] -= b * g;
        parameters[3 * i + 2] -= g;
        parameters[9 + i] -= hidden[i] * dv;
    }
    parameters[12] -= dv;
    updates += 1;
}

float neural_graph_model::loss() {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const float error = forward(sample_a(k), sample_b(k)) - sample_target(k);
        // 0.125 is one half for the squared error times one quarter for the mean over four
        // samples.
        sum = sum + (error * error) * 0.125f;
    }
    return sum;
}

void neural_graph_model::train_batch() {
    for (int k = 0; k < 4; ++k) train_step(sample_a(k), sample_b(k), sample_target(k), kLearningRate);
}

}  // namespace nevrane
