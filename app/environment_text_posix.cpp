// The environment holds bytes here. To behave as the wide-character environment does, a name or
// value is accepted only when it is valid UTF-8 and fits the same UTF-16 limits.
#include "app/environment_text.h"

#include "nevrane/runtime/unicode_text.h"

#include <cstdlib>

namespace nevrane {

std::string environment_text(const std::string& name) {
    if (name.empty() || name.size() > kEnvironmentMaxUtf8Bytes) return {};
    if (name.find('\0') != std::string::npos) return {};
    const auto wide_name = utf8_to_utf16(name);
    if (!wide_name || wide_name->size() + 1 > kEnvironmentMaxUtf16Units) return {};

    const char* raw = std::getenv(name.c_str());
    if (raw == nullptr) return {};
    const std::string value(raw);
    if (value.empty()) return {};
    const auto wide_value = utf8_to_utf16(value);
    if (!wide_value || wide_value->size() + 1 > kEnvironmentMaxUtf16Units) return {};
    const auto text = utf16_to_utf8(*wide_value);
    if (!text || text->size() > kEnvironmentMaxUtf8Bytes) return {};
    return *text;
}

}  // namespace nevrane
