// Input-method composition through the input-method manager: the composition message announces
// which string changed, and the window's input context holds it.
#include "canvas/platform/win32/win32_message_decoders.h"

#include "nevrane/runtime/unicode_text.h"

#include <imm.h>

#include <algorithm>
#include <array>
#include <string>

namespace nevrane {

namespace {

// At most this much of a string is read: the typed-text limit of the canvas.
constexpr LONG kCompositionBufferBytes = 512;

struct composition_text {
    std::string utf8;
    std::int32_t caret = 0;  // bytes into utf8
};

// The UTF-8 length of the first `count` units (an unpaired half counts for nothing).
std::int32_t Utf8Length(const std::uint16_t* units, std::size_t count) {
    return static_cast<std::int32_t>(utf16_to_utf8_lenient(units, count, unpaired_surrogate::drop).size());
}

// One string of the window's input context as UTF-8 (unpaired surrogates dropped), with the
// caret when asked; empty without a context.
composition_text ReadCompositionString(HWND window, DWORD part, bool with_caret) {
    composition_text text;
    const HIMC context = ImmGetContext(window);
    if (context == nullptr) return text;
    std::array<std::uint16_t, kCompositionBufferBytes / 2> units{};
    std::size_t count = 0;
    const LONG size = ImmGetCompositionStringW(context, part, nullptr, 0);
    if (size > 0) {
        const LONG limit = std::min(size, kCompositionBufferBytes) & ~LONG{1};
        const LONG read = ImmGetCompositionStringW(context, part, units.data(), static_cast<DWORD>(limit));
        count = read > 0 ? static_cast<std::size_t>(std::min(read, limit)) / 2 : 0;
    }
    // The caret comes in UTF-16 units from the start of the string.
    const LONG caret = with_caret ? ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0) : -1;
    ImmReleaseContext(window, context);
    text.utf8 = utf16_to_utf8_lenient(units.data(), count, unpaired_surrogate::drop);
    text.caret = caret >= 0 ? Utf8Length(units.data(), std::min(static_cast<std::size_t>(caret), count))
                            : static_cast<std::int32_t>(text.utf8.size());
    return text;
}

}  // namespace

message_answer DeliverComposition(HWND window, LPARAM lparam) {
    const native_window handle = AsNativeWindow(window);
    if ((lparam & GCS_RESULTSTR) != 0) {
        // A result never joins a surrogate typed before it.
        ForgetPendingSurrogate(window);
        OnCompositionCommitted(handle, ReadCompositionString(window, GCS_RESULTSTR, false).utf8);
        return 0;
    }
    if ((lparam & GCS_COMPSTR) != 0) {
        const composition_text text = ReadCompositionString(window, GCS_COMPSTR, (lparam & GCS_CURSORPOS) != 0);
        OnCompositionChanged(handle, text.utf8, text.caret);
        return 0;
    }
    return std::nullopt;
}

}  // namespace nevrane
