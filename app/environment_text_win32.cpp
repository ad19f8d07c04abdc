// The wide-character environment, with every size measured before it is converted for real.
#include "app/environment_text.h"

#include <windows.h>

#include <string>

namespace nevrane {

std::string environment_text(const std::string& name) {
    if (name.empty() || name.size() > kEnvironmentMaxUtf8Bytes) return {};
    // c_str() below would stop at an embedded zero and look up a shorter, different name.
    if (name.find('\0') != std::string::npos) return {};

    // Name, terminator included, to UTF-16.
    const int name_bytes = static_cast<int>(name.size()) + 1;
    // The byte count includes the terminator, so the wide name comes out terminated; malformed
    // UTF-8 gives 0 and is refused on the next line.
    const int name_units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), name_bytes, nullptr, 0);
    if (name_units <= 0 || static_cast<std::size_t>(name_units) > kEnvironmentMaxUtf16Units) return {};
    std::wstring wide_name(static_cast<std::size_t>(name_units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), name_bytes, wide_name.data(), name_units) !=
        name_units) {
        return {};
    }

    // Size of the value, terminator included; 0 means unset.
    const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0 || needed > kEnvironmentMaxUtf16Units) return {};
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    // The second call counts without the terminator: a value of 5 units gives needed 6 and length
    // 5. A value that changed size between the two calls is dropped, and a set but empty one
    // (needed 1, length 0) also ends here.
    if (length == 0 || length >= needed || length != needed - 1) return {};

    // Only the units before the terminator are converted, so text carries no trailing zero.
    const int units = static_cast<int>(length);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.c_str(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0 || static_cast<std::size_t>(bytes) > kEnvironmentMaxUtf8Bytes) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.c_str(), units, text.data(), bytes, nullptr,
                            nullptr) != bytes) {
        return {};
    }
    return text;
}

}  // namespace nevrane
