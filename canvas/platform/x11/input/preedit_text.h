#pragma once
// The pre-edit text an input method draws into a window, kept as code points and changed the way
// the input method's draw requests say.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nevrane {

class preedit_text {
public:
    // The text never grows past this many characters; what would is cut off.
    static constexpr std::size_t kMaxCharacters = 1024;

    // Replaces `length` characters from `first` with `inserted`; the range is clipped to the
    // text, negative values count as 0.
    void replace(long first, long length, std::u32string_view inserted);
    void clear() { text_.clear(); }
    const std::u32string& characters() const { return text_; }
    // The text as UTF-16 units.
    std::u16string utf16() const;

private:
    std::u32string text_;
};

// The code points of UTF-8 text from another client: invalid bytes, surrogates and zero
// bytes are skipped, and at most max_characters are taken.
std::u32string code_points_from_utf8(std::string_view text, std::size_t max_characters);

}  // namespace nevrane
