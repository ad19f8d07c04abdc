#include "nevrane/runtime/text_edit_buffer.h"

#include "nevrane/runtime/format_message.h"

namespace nevrane {

void text_edit_buffer::begin_edit(const std::string& initial) {
    text = initial;
    savedText = initial;
    active = true;
    replacePending = true;
}

void text_edit_buffer::insert_text(const std::string& input) {
    if (!active || input.empty()) return;
    if (replacePending) {
        text.clear();
        replacePending = false;
    }
    // An input that does not fit is dropped whole, never truncated.
    if (input.size() + text.size() > max_bytes) return;
    text = format_message("{0}{1}", {text, input});
}

void text_edit_buffer::backspace() {
    if (replacePending) {
        text.clear();
        replacePending = false;
        return;
    }
    if (text.empty()) return;
    // Walk left over continuation bytes to the start of the last UTF-8 character.
    std::size_t cut = text.size() - 1;
    while (cut > 0) {
        const auto byte = static_cast<unsigned char>(text[cut]);
        if (byte < 0x80 || byte >= 0xC0) break;
        --cut;
    }
    text.resize(cut);
}

void text_edit_buffer::cancel_edit() {
    text = savedText;
    active = false;
}

}  // namespace nevrane
