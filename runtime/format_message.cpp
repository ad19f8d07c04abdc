#include "nevrane/runtime/format_message.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace nevrane {

std::string format_message(const std::string& template_text, const std::vector<std::string>& arguments) {
    // One reservation: the template plus every argument once covers the usual message, so the
    // result is written without regrowing.
    std::size_t expected = template_text.size();
    for (const std::string& argument : arguments) expected += argument.size();
    std::string result;
    result.reserve(expected);

    const char* const data = template_text.data();
    const char* const end = data + template_text.size();
    const char* p = data;
    while (p < end) {
        const void* brace = std::memchr(p, '{', static_cast<std::size_t>(end - p));
        if (brace == nullptr) {
            result.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        const char* open = static_cast<const char*>(brace);
        result.append(p, static_cast<std::size_t>(open - p));

        // A placeholder is "{", one or more digits, "}". Anything else copies the "{" alone and
        // scanning resumes right after it, so a later placeholder in the same stretch is found.
        const char* q = open + 1;
        std::uint64_t index = 0;
        bool overflow = false;
        while (q < end && *q >= '0' && *q <= '9') {
            const auto digit = static_cast<std::uint64_t>(*q - '0');
            if (index > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
            index = index * 10 + digit;
            ++q;
        }
        if (q == open + 1 || q == end || *q != '}') {
            result.push_back('{');
            p = open + 1;
            continue;
        }
        // An index past the 64-bit range cannot name an argument: it is copied like any other
        // index without an argument.
        if (!overflow && index < arguments.size()) {
            result.append(arguments[static_cast<std::size_t>(index)]);
        } else {
            result.append(open, static_cast<std::size_t>(q - open + 1));
        }
        p = q + 1;
    }
    return result;
}

}  // namespace nevrane
