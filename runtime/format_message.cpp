#include "runtime/format_message.h"

#include <cstdint>
#include <limits>

namespace nevrane {
namespace {

// Parses a run of ASCII digits as an unsigned 64-bit index. Values past the 64-bit range cannot
// name an argument, so they saturate and the placeholder is copied unchanged instead of failing.
std::uint64_t parse_index(const char* digits, std::size_t count) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(digits[i] - '0');
        if (value > (max - digit) / 10) return max;
        value = value * 10 + digit;
    }
    return value;
}

bool all_digits(const char* text, std::size_t count) {
    if (count == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

}  // namespace

std::string format_message(const std::string& template_text, const std::vector<std::string>& arguments) {
    std::string result;
    result.reserve(template_text.size());
    const std::size_t size = template_text.size();
    const char* data = template_text.data();
    std::size_t p = 0;
    while (p < size) {
        if (data[p] != '{') {
            // Copy the literal stretch up to the next brace in one append.
            std::size_t next = template_text.find('{', p);
            if (next == std::string::npos) next = size;
            result.append(data + p, next - p);
            p = next;
            continue;
        }
        const std::size_t q = template_text.find('}', p + 1);
        if (q == std::string::npos) {
            // No closing brace anywhere after: the rest is literal text.
            result.append(data + p, size - p);
            break;
        }
        const char* inner = data + p + 1;
        const std::size_t inner_size = q - p - 1;
        if (!all_digits(inner, inner_size)) {
            result.push_back('{');
            ++p;
            continue;
        }
        const std::uint64_t index = parse_index(inner, inner_size);
        if (index < arguments.size()) {
            result.append(arguments[static_cast<std::size_t>(index)]);
        } else {
            result.append(data + p, q - p + 1);
        }
        p = q + 1;
    }
    return result;
}

}  // namespace nevrane
