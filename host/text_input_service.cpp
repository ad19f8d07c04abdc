// Text input: one session at a time, with an input-method composition, the surrounding text,
// focus moves between windows and the virtual keyboard.
#include "nevrane/host/native_ui_host_provider.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

// Opens a composition, or replaces the values of the open one, after the capability check and the
// range check have both passed. Both checks come before the first assignment, so a refused call
// leaves the session's fields alone. deadKey is not stored; it appears only in the event.
bool native_ui_host_provider::text_input_begin(
    const std::string& window, const std::string& preedit, std::int32_t newSelectionStart, std::int32_t newSelectionEnd,
    std::int32_t newReplacementFirst, std::int32_t newReplacementSecond, std::int32_t newCaretX, std::int32_t newCaretY,
    std::int32_t newCaretWidth, std::int32_t newCaretHeight, std::int32_t newCandidateX, std::int32_t newCandidateY,
    const std::string& newPurpose, const std::string& newHints, bool deadKey, bool virtualKeyboard, std::int32_t thread,
    std::int32_t timestamp, std::int32_t correlation) {
    // The parameters are named new...: the members they set carry the plain names.
    if (!guard(thread, "text-input")) return false;
    // Zero is accepted for each number tested here. The caret and candidate positions are left out
    // on purpose of the test, so a caret at -5 is valid.
    if (window.empty() || newSelectionStart < 0 || newSelectionEnd < 0 || newReplacementFirst < 0 ||
        newReplacementSecond < 0 || newCaretWidth < 0 || newCaretHeight < 0) {
        return reject("text-input-begin", "invalid-window-range-or-geometry");
    }
    // Beginning again while composing updates the open composition.
    textWindow = window;
    preeditText = preedit;
    selectionStart = newSelectionStart;
    selectionEnd = newSelectionEnd;
    replacementFirst = newReplacementFirst;
    replacementSecond = newReplacementSecond;
    caretX = newCaretX;
    caretY = newCaretY;
    caretWidth = newCaretWidth;
    caretHeight = newCaretHeight;
    candidateX = newCandidateX;
    candidateY = newCandidateY;
    purpose = newPurpose;
    hints = newHints;
    // This flag is what surrounding_text, commit, cancel and focus transfer test to learn whether
    // a composition is open; textWindow cannot tell them, as it keeps its name after a commit.
    composing = true;
    keyboardRequested = virtualKeyboard;
    // The four inner messages are built first and joined with "; ", giving for example
    // "selection=1,3; replacement=0,2; caret=40,12,1,16; ..." in one line. The tests compare this
    // text exactly, so the order and spelling of the keys matter.
    const std::string detail = format_message(
        "{0}; {1}; {2}; {3}",
        {format_message("selection={0},{1}; replacement={2},{3}",
                        {decimal_text(newSelectionStart), decimal_text(newSelectionEnd),
                         decimal_text(newReplacementFirst), decimal_text(newReplacementSecond)}),
         format_message("caret={0},{1},{2},{3}", {decimal_text(newCaretX), decimal_text(newCaretY),
                                                  decimal_text(newCaretWidth), decimal_text(newCaretHeight)}),
         format_message("candidate={0},{1}; purpose={2}; hints={3}",
                        {decimal_text(newCandidateX), decimal_text(newCandidateY), newPurpose, newHints}),
         format_message("dead-key={0}; virtual-keyboard={1}", {bool_text(deadKey), bool_text(virtualKeyboard)})});
    record_host_event("text-input", window, "preedit", detail, timestamp, correlation, 3);
    return true;
}

// Replaces the surrounding text and the selection of the open composition. The window must be the
// one that began it or, after a repeated begin, the latest one named. The preedit text is
// untouched.
bool native_ui_host_provider::surrounding_text(const std::string& window, const std::string& text,
                                               std::int32_t newSelectionStart, std::int32_t newSelectionEnd,
                                               std::int32_t deleteFirst, std::int32_t deleteSecond, std::int32_t thread,
                                               std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "text-input")) return false;
    if (!composing || window != textWindow || newSelectionStart < 0 || newSelectionEnd < 0 || deleteFirst < 0 ||
        deleteSecond < 0) {
        return reject("surrounding-text", "inactive-stale-window-or-invalid-range");
    }
    // The text is stored just as given. The two delete values are not applied to it; they are
    // passed on through the event alone.
    surroundingText = text;
    selectionStart = newSelectionStart;
    selectionEnd = newSelectionEnd;
    record_host_event("text-input", window, "surrounding-update",
                      format_message("selection={0},{1}; delete={2},{3}",
                                     {decimal_text(newSelectionStart), decimal_text(newSelectionEnd),
                                      decimal_text(deleteFirst), decimal_text(deleteSecond)}),
                      timestamp, correlation, 2);
    return true;
}

// Ends the composition with its final text. That text and the replacement range go into the event
// and are not stored, so replacementFirst and replacementSecond keep the values from the last
// begin.
bool native_ui_host_provider::text_input_commit(const std::string& window, const std::string& text,
                                                std::int32_t newReplacementFirst, std::int32_t newReplacementSecond,
                                                std::int32_t thread, std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "text-input")) return false;
    if (!composing || window != textWindow || newReplacementFirst < 0 || newReplacementSecond < 0) {
        return reject("text-input-commit", "inactive-stale-window-or-invalid-range");
    }
    // Logged before the composition is closed: if logging throws, the two lines below do not run
    // and the composition is still open for another try.
    record_host_event("text-input", window, "commit",
                      format_message("text={0}; replacement={1},{2}",
                                     {text, decimal_text(newReplacementFirst), decimal_text(newReplacementSecond)}),
                      timestamp, correlation, 2);
    preeditText.clear();
    composing = false;
    return true;
}

// Ends the composition without a text. The reason becomes the event's whole detail, unformatted,
// and as in a commit the event is logged before the state is cleared.
bool native_ui_host_provider::text_input_cancel(const std::string& window, const std::string& reason,
                                                std::int32_t thread, std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "text-input")) return false;
    if (!composing || window != textWindow) return reject("text-input-cancel", "inactive-or-stale-window");
    record_host_event("text-input", window, "cancel", reason, timestamp, correlation, 1);
    preeditText.clear();
    composing = false;
    return true;
}

// Moves text focus to toWindow, first cancelling a composition open on fromWindow. Naming the same
// window twice is accepted and still cancels. The new window starts with no composition; a begin
// has to open one.
bool native_ui_host_provider::text_focus_transfer(const std::string& fromWindow, const std::string& toWindow,
                                                  std::int32_t thread, std::int32_t timestamp,
                                                  std::int32_t correlation) {
    if (!guard(thread, "text-input")) return false;
    // With no composition open the source is not compared: there is nothing to cancel on it.
    if (toWindow.empty() || (composing && fromWindow != textWindow)) {
        return reject("text-focus-transfer", "invalid-source-or-destination");
    }
    if (composing) {
        // Logged ahead of the focus event, so a reader of the log sees the composition on the old
        // window end before the new window gains focus.
        record_host_event("text-input", fromWindow, "focus-cancel", "composition-cancelled-before-transfer", timestamp,
                          correlation, 1);
        composing = false;
        preeditText.clear();
    }
    // Set even when nothing was open, so a later virtual_keyboard event carries the new window as
    // its subject.
    textWindow = toWindow;
    record_host_event("text-input", toWindow, "focus", format_message("from={0}", {fromWindow}), timestamp, correlation,
                      1);
    return true;
}

// Stores what is reported about the keyboard, under a capability of its own. No composition or
// window is required, and an open composition is left as it is.
bool native_ui_host_provider::virtual_keyboard(bool requested, bool visible, const std::string& keyboardState,
                                               std::int32_t thread, std::int32_t timestamp, std::int32_t correlation) {
    if (!guard(thread, "virtual-keyboard")) return false;
    keyboardRequested = requested;
    keyboardVisible = visible;
    // The subject is the last window named by a begin or a focus transfer, and is empty before the
    // first of them. keyboardState is not stored, only logged.
    record_host_event("text-input", textWindow, "virtual-keyboard",
                      format_message("requested={0}; visible={1}; state={2}",
                                     {bool_text(requested), bool_text(visible), keyboardState}),
                      timestamp, correlation, 1);
    return true;
}

}  // namespace nevrane
