#pragma once
// Editing state of one single-line text field: a 4096-byte limit and UTF-8-aware backspace.
#include <string>

namespace nevrane {

class text_edit_buffer {
public:
    static constexpr std::size_t max_bytes = 4096;

    virtual ~text_edit_buffer() = default;
    virtual void begin_edit(const std::string& initial);
    virtual void insert_text(const std::string& input);
    virtual void backspace();
    virtual void cancel_edit();

    // Before the first begin_edit the field is empty and inactive.
    std::string text;
    std::string savedText;
    bool active = false;
    bool replacePending = false;
};

}  // namespace nevrane
