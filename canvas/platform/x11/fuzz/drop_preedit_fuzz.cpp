// Other clients' drop lists and pre-edit text as the X11 backend takes them in: whatever the
// bytes, the paths it accepts are absolute, whole UTF-8 without zero bytes, and the pre-edit
// stays within its limit and holds only characters.
#include "canvas/platform/x11/input/preedit_text.h"
#include "canvas/platform/x11/input/uri_list.h"
#include "nevrane/runtime/unicode_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsCharacter(char32_t c) { return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void CheckUriList(std::string_view bytes) {
    const auto paths = nevrane::local_paths_from_uri_list(bytes, "fuzz-host");
    if (!paths) return;
    Check(!paths->empty());
    for (const std::string& path : *paths) {
        Check(!path.empty() && path[0] == '/');
        Check(path.find('\0') == std::string::npos);
        Check(nevrane::utf8_to_utf16(path).has_value());
    }
}

// Draw requests: first and length as signed 16-bit numbers, a count, then that many bytes of
// UTF-8 text.
void CheckPreedit(std::string_view bytes) {
    nevrane::preedit_text text;
    while (bytes.size() >= 5) {
        const auto first = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) | (bytes[1] << 8));
        const auto length = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2]) | (bytes[3] << 8));
        const std::size_t count = static_cast<unsigned char>(bytes[4]) * 8u;
        bytes.remove_prefix(5);
        const std::string_view drawn = bytes.substr(0, count);
        bytes.remove_prefix(drawn.size());
        const std::u32string characters = nevrane::code_points_from_utf8(drawn, nevrane::preedit_text::kMaxCharacters);
        for (const char32_t c : characters) Check(IsCharacter(c));
        const std::size_t before = text.characters().size();
        text.replace(first, length, characters);
        Check(text.characters().size() <= nevrane::preedit_text::kMaxCharacters);
        Check(text.characters().size() <= before + characters.size());
        const std::u16string units = text.utf16();
        Check(nevrane::utf16_to_utf8(units).has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        CheckUriList(bytes);
    } else {
        CheckPreedit(bytes);
    }
    return 0;
}
