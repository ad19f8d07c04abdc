#pragma once
// The playground's 2-3-1 softsign network, trained by plain SGD on the four XOR samples.
#include <cstdint>
#include <vector>

namespace nevrane {

class neural_graph_model {
public:
    static constexpr int parameter_count = 13;

    neural_graph_model();
    virtual ~neural_graph_model() = default;

    virtual void reset();
    virtual float forward(float a, float b);
    virtual void train_step(float a, float b, float target, float rate);
    virtual float loss();
    virtual void train_batch();

    // Sample k of the training set: inputs (-1,-1), (-1,+1), (+1,-1), (+1,+1); XOR targets.
    static float sample_a(int k) { return static_cast<float>(2 * (k / 2) - 1); }
    static float sample_b(int k) { return static_cast<float>(2 * (k % 2) - 1); }
    static float sample_target(int k) { return sample_a(k) != sample_b(k) ? 1.0f : -1.0f; }

    std::vector<float> parameters;
    std::vector<float> hidden;
    float output = 0.0f;
    std::int32_t updates = 0;
};

// softsign s(x) = x / (|x| + 1)
float softsign(float x);

}  // namespace nevrane
