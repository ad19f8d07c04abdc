#include "nevrane/runtime/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace nevrane {

std::string decimal_text(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string bool_text(bool value) { return value ? "true" : "false"; }

std::string float_text(float value) {
    // "%g" with six significant digits is exactly what a default-flagged stream prints for a
    // double (general notation, trailing zeros dropped, two-digit signed exponent). It is used
    // for finite values because it avoids building a stream for every label of every frame.
    const double widened = static_cast<double>(value);
    if (std::isfinite(widened)) {
        char buffer[32];
        const int length = std::snprintf(buffer, sizeof buffer, "%g", widened);
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    std::ostringstream stream;
    stream << widened;
    return stream.str();
}

}  // namespace nevrane
