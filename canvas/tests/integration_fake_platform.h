/*
 * Adds cursor confinement, raw mouse input and clipboard ownership to the double, with switches
 * that make single operations fail. Its methods push to log directly instead of through record, so
 * they don't count as steps and neither throw_at_step nor before_call affects them. Clipboard text
 * takes two stages: offer_clipboard_text only changes the owner, and set_clipboard_text later
 * hands over a block made by create_text_block.
 */
#pragma once
// The platform double with a pointer lock, raw mouse registration and a clipboard with delayed
// rendering, as the real systems behave: taking the clipboard tells its previous owner that it
// lost it, and a handed block becomes the clipboard's.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/services/pointer_lock.h"
#include "canvas/tests/fake_platform.h"

#include <map>
#include <string>
#include <vector>

namespace nevrane {

class integration_fake_platform : public fake_platform {
public:
    screen_rect client_area{100, 100, 1100, 800};
    bool client_area_known = true;
    bool clip_works = true;
    bool raw_mouse_works = true;
    bool clipboard_takes_text = true;
    // The blocks of text that exist, and what the clipboard holds.
    std::map<native_text_block, std::string> blocks;
    // Grows by one text for each successful handover, oldest first.
    std::vector<std::string> clipboard_texts;
    native_window owner = native_window::none;

    bool client_rect_on_screen(native_window, screen_rect& area) override {
        if (client_area_known) area = client_area;
        return client_area_known;
    }
    bool clip_cursor(native_window, const screen_rect& area) override {
        // Logged before the result is decided, so a refused clip shows up too.
        log.push_back("clip_cursor " + std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                      std::to_string(area.right) + " " + std::to_string(area.bottom));
        return clip_works;
    }
    void unclip_cursor() override { log.push_back("unclip_cursor"); }
    void hide_cursor(native_window) override { log.push_back("hide_cursor"); }
    void set_cursor(cursor_shape shape) override {
        // Only a return to the arrow is logged; other shapes leave no trace.
        if (shape == cursor_shape::arrow) log.push_back("arrow_cursor");
    }
    bool register_raw_mouse(native_window) override {
        log.push_back("register_raw_mouse");
        return raw_mouse_works;
    }
    void unregister_raw_mouse() override { log.push_back("unregister_raw_mouse"); }

    native_text_block create_text_block(const std::string& utf8) override {
        const auto block = static_cast<native_text_block>(next_block_++);
        blocks[block] = utf8;
        return block;
    }
    // Blocks still in the map after a test were neither freed nor handed over.
    void free_text_block(native_text_block block) override {
        log.push_back("free_text_block");
        blocks.erase(block);
    }
    bool offer_clipboard_text(native_window window) override {
        log.push_back("offer_clipboard_text");
        if (!clipboard_takes_text) return false;
        // The old owner is told while owner still names it, so clipboard_owner gives the old
        // window during the callback. A window that offers again while it is the owner is told of
        // a loss as well. A refused offer returns earlier and leaves the owner alone.
        if (owner != native_window::none) OnClipboardLost(owner);
        owner = window;
        return true;
    }
    native_window clipboard_owner() override { return owner; }
    bool open_clipboard(native_window) override {
        log.push_back("open_clipboard");
        return true;
    }
    void close_clipboard() override { log.push_back("close_clipboard"); }
    bool set_clipboard_text(native_text_block block) override {
        const auto found = blocks.find(block);
        if (found == blocks.end()) return false;
        // The text is copied before the erase destroys it. After success the block no longer
        // exists for the caller, who must free it only when this returns false.
        clipboard_texts.push_back(found->second);
        blocks.erase(found);
        return true;
    }

private:
    // Separate from the window handles, so a block and a window can share a number.
    std::uintptr_t next_block_ = 1;
};

using integration_platform_scope = platform_scope<integration_fake_platform>;

}  // namespace nevrane
