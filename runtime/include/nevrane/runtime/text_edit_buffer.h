#pragma once
// Editing state of one single-line text field: a 4096-byte limit and UTF-8-aware backspace.
#include <string>

namespace nevrane {

class text_edit_buffer {
public:
    static constexpr std::size_t max_bytes = 4096;

    virtual ~text_edit_buffer() = default;
    // Starts editing `initial`: the first insertion or backspace replaces the whole text.
    virtual void begin_edit(const std::string& initial);
    // Appends `input` while editing; an input that would pass max_bytes is dropped whole.
    virtual void insert_text(const std::string& input);
    // Removes the last UTF-8 character (or, right after begin_edit, the whole text).
    virtual void backspace();
    // Gives back the text begin_edit started with and ends editing.
    virtual void cancel_edit();

    // Before the first begin_edit the field is empty and inactive.
    std::string text;
    std::string savedText;
    bool active = false;
    bool replacePending = false;
};

}  // namespace nevrane
