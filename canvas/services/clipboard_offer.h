#pragma once
// Clipboard text offered with delayed rendering: the owner window announces Unicode text, and
// the text is handed over only when some program asks for it.
#include "canvas/platform/native_handles.h"

#include <cstdint>

namespace nevrane {

// Values of last_clipboard_event.
inline constexpr std::uint64_t clipboard_event_none = 0;
inline constexpr std::uint64_t clipboard_event_rendered = 2;
inline constexpr std::uint64_t clipboard_event_released = 3;
inline constexpr std::uint64_t clipboard_event_owner_destroyed = 4;

// The process's one offer.
struct clipboard_offer {
    std::uint64_t offer_active = 0;
    native_window owner_window = native_window::none;
    native_text_block pending_text = native_text_block::none;
    std::uint64_t last_clipboard_event = clipboard_event_none;
    std::uint64_t event_count = 0;
    std::uint64_t rendered_count = 0;
    std::uint64_t released_count = 0;
    std::uint64_t owner_destroyed_count = 0;
    std::uint64_t offered_bytes = 0;  // of the text on offer; 0 once the offer ends
};

clipboard_offer& ClipboardOffer();

// The owner window is being destroyed: renders the text and ends the offer.
void ReleaseOwnedClipboard(native_window handle);

}  // namespace nevrane
