/*
 * Tracks the process's one clipboard offer from its announcement to its end. OfferClipboardText
 * makes a text block and records it with its owner window; the platform callbacks then hand the
 * block over when it is asked for, or end the offer when the clipboard is lost. Rendering passes
 * the block to the system but leaves the offer active, while ending the offer frees a block still
 * held. Renders and ends both go through CountEvent, which updates the counters and queues an
 * event for the owner window.
 */
#include "canvas/services/clipboard_offer.h"

#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/event_queue.h"
#include "canvas/platform/platform_events.h"
#include "canvas/window/callback_failure.h"

namespace nevrane {

namespace {

bool OwnsOffer(native_window handle) {
    const clipboard_offer& offer = ClipboardOffer();
    return offer.offer_active != 0 && handle != native_window::none && handle == offer.owner_window;
}

// Counts the event and tells the owner window's program.
void CountEvent(std::uint64_t event) {
    clipboard_offer& offer = ClipboardOffer();
    ++offer.event_count;
    clipboard_offer_kind kind = clipboard_offer_kind::rendered;
    switch (event) {
        case clipboard_event_rendered:
            ++offer.rendered_count;
            break;
        case clipboard_event_released:
            ++offer.released_count;
            kind = clipboard_offer_kind::released;
            break;
        case clipboard_event_owner_destroyed:
            ++offer.owner_destroyed_count;
            kind = clipboard_offer_kind::owner_destroyed;
            break;
        default:
            break;
    }
    offer.last_clipboard_event = event;
    // If the owner window is no longer found, the counters still change but no event is queued.
    if (canvas_window* owner = FindWindowByHandle(offer.owner_window)) QueueEvent(*owner, event::clipboard{kind});
}

void FreePendingText() {
    clipboard_offer& offer = ClipboardOffer();
    // After a successful render the field is none, so a block that now belongs to the system is
    // not freed here.
    if (offer.pending_text == native_text_block::none) return;
    Platform().free_text_block(offer.pending_text);
    offer.pending_text = native_text_block::none;
}

void EndOffer(std::uint64_t event) {
    FreePendingText();
    // Must run before owner_window is cleared below, because CountEvent finds the window to notify
    // through it.
    CountEvent(event);
    clipboard_offer& offer = ClipboardOffer();
    offer.owner_window = native_window::none;
    offer.offer_active = 0;
    offer.offered_bytes = 0;
}

void RenderText() {
    clipboard_offer& offer = ClipboardOffer();
    if (offer.offer_active == 0 || offer.pending_text == native_text_block::none) return;
    // On failure the block stays ours, so a later request can try again and EndOffer can still
    // free it.
    if (!Platform().set_clipboard_text(offer.pending_text)) return;
    offer.pending_text = native_text_block::none;  // the system's now
    CountEvent(clipboard_event_rendered);
}

void RenderAllFormats(native_window handle) {
    canvas_platform& platform = Platform();
    // Opening is the last test, so an early return does not leave the clipboard open.
    if (!OwnsOffer(handle) || platform.clipboard_owner() != handle || !platform.open_clipboard(handle)) return;
    RenderText();
    platform.close_clipboard();
}

}  // namespace

clipboard_offer& ClipboardOffer() {
    static clipboard_offer offer;
    return offer;
}

void OnClipboardRenderRequest(native_window) noexcept { GuardCallback([] { RenderText(); }); }

void OnClipboardRenderAll(native_window owner) noexcept { GuardCallback([&] { RenderAllFormats(owner); }); }

void OnClipboardLost(native_window owner) noexcept {
    GuardCallback([&] {
        if (OwnsOffer(owner)) EndOffer(clipboard_event_released);
    });
}

void ReleaseOwnedClipboard(native_window handle) {
    if (!OwnsOffer(handle)) return;
    // Renders while the block still exists; EndOffer then frees it only if the system did not take
    // it.
    RenderAllFormats(handle);
    EndOffer(clipboard_event_owner_destroyed);
}

bool OfferClipboardText(const std::string& utf8) {
    const canvas_window& window = RequireOpenWindow("OfferClipboardText");
    // A new offer replaces the old one as any other owner would.
    if (ClipboardOffer().offer_active != 0) EndOffer(clipboard_event_released);
    canvas_platform& platform = Platform();
    const native_text_block block = platform.create_text_block(utf8);
    if (block == native_text_block::none) return false;
    // Taking the clipboard may tell its previous owner, this window included, that it lost it;
    // the new offer is recorded only afterwards.
    if (!platform.offer_clipboard_text(window.window)) {
        platform.free_text_block(block);
        return false;
    }
    clipboard_offer& offer = ClipboardOffer();
    offer.pending_text = block;
    offer.owner_window = window.window;
    // Counts UTF-8 bytes, not characters: a text of one two-byte letter and one ASCII letter gives
    // 3.
    offer.offered_bytes = utf8.size();
    offer.offer_active = 1;
    return true;
}

clipboard_offer_state ReadClipboardOffer() {
    const clipboard_offer& offer = ClipboardOffer();
    clipboard_offer_state state;
    state.active = offer.offer_active != 0;
    state.last_event = offer.last_clipboard_event;
    state.events = offer.event_count;
    state.rendered = offer.rendered_count;
    state.released = offer.released_count;
    state.owner_destroyed = offer.owner_destroyed_count;
    return state;
}

}  // namespace nevrane
