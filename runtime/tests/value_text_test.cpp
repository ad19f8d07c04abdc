/*
 * Pins down the exact text produced for integers, booleans and floats. Float output is checked
 * twice: against a short table of known strings, and against a default stream over many random bit
 * patterns plus the special values. The second check matters because float_text formats finite
 * values by another route than a stream, and the two must not drift apart.
 */
#include "nevrane/runtime/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace nevrane {
namespace {

TEST(ValueText, DecimalAndBool) {
    EXPECT_EQ(decimal_text(0), "0");
    EXPECT_EQ(decimal_text(-42), "-42");
    EXPECT_EQ(decimal_text(4096), "4096");
    // The minimum has no positive counterpart in 64 bits, so a formatter that negates first would
    // fail here.
    EXPECT_EQ(decimal_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(decimal_text(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(bool_text(true), "true");
    EXPECT_EQ(bool_text(false), "false");
}

TEST(ValueText, FloatExamples) {
    // Six significant digits are kept, and exponent form begins at 1e+06 and below 0.0001.
    // Negative zero keeps its sign.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},
        {100000.0f, "100000"},
        {1000000.0f, "1e+06"},
        {0.5f, "0.5"},
        {1.0f / 3.0f, "0.333333"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
        {123456789.0f, "1.23457e+08"},
        {-1.0f, "-1"},
        {1.0f, "1"},
        {0.0f, "0"},
        {-0.0f, "-0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(float_text(value), expected) << expected;
}

// The text must be exactly what a fresh default-flagged stream prints for the widened value.
TEST(ValueText, FloatMatchesDefaultStreamOutput) {
    auto stream_text = [](float value) {
        std::ostringstream stream;
        stream << static_cast<double>(value);
        return stream.str();
    };
    // The fixed seed gives the same patterns on every run, so a failure can be repeated from the
    // printed pattern.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t pattern = bits(random);
        float value;
        // Copying raw bits reaches subnormals, infinities and NaNs, which a distribution over
        // float values would hardly produce. Comparing texts also lets NaN match NaN.
        std::memcpy(&value, &pattern, sizeof value);
        ASSERT_EQ(float_text(value), stream_text(value)) << pattern;
    }
    for (float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::max()}) {
        EXPECT_EQ(float_text(value), stream_text(value));
    }
}

}  // namespace
}  // namespace nevrane
