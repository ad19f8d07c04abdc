/*
 * Runs the provider's text input operations on a ready provider and checks the returned bool, the
 * state read back through accessors, and the exact text of logged events and refusals.
 * begin_arguments and begin() supply a valid call that a case can alter in one place. Tests share
 * no provider, but the calls inside one build on each other, so the expected event numbers and
 * counts depend on their order. The log already holds one event when a test starts and a refused
 * call adds none, so the first accepted call becomes host-event 2.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace nevrane {
namespace {

using namespace host_test;

// The numbers of a begin call, so cases can spoil one of them.
struct begin_arguments {
    std::string window = "editor";
    // The defaults pass every range check, so a case that spoils one field is refused for that
    // field alone. They show up in the log in this order, as selection=1,3 and replacement=0,2.
    std::int32_t selectionStart = 1, selectionEnd = 3, replacementFirst = 0, replacementSecond = 2;
    std::int32_t caretX = 40, caretY = 12, caretWidth = 1, caretHeight = 16, candidateX = 40, candidateY = 30;
};

// Passes time as both timestamp and correlation, so a begin at 3 is logged with time=3 and
// correlation=3. The preedit "nih", purpose, hints and both flags are fixed; only the fields of
// begin_arguments and the time vary.
bool begin(native_ui_host_provider& provider, const begin_arguments& a, std::int32_t time = 2) {
    return provider.text_input_begin(a.window, "nih", a.selectionStart, a.selectionEnd, a.replacementFirst,
                                     a.replacementSecond, a.caretX, a.caretY, a.caretWidth, a.caretHeight, a.candidateX,
                                     a.candidateY, "email", "no-autocorrect", true, true, owner, time, time);
}

TEST(TextInput, BeginStoresTheSessionAndLogsEveryFigure) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(begin(provider, begin_arguments{}));
    EXPECT_TRUE(provider.is_composing());
    EXPECT_TRUE(provider.keyboard_requested());
    // Beginning with the keyboard flag set records a request only; visibility changes through
    // virtual_keyboard().
    EXPECT_FALSE(provider.keyboard_visible());
    EXPECT_EQ(provider.text_window(), "editor");
    EXPECT_EQ(provider.preedit_text(), "nih");
    EXPECT_EQ(provider.input_purpose(), "email");
    EXPECT_EQ(provider.input_hints(), "no-autocorrect");
    EXPECT_EQ(provider.caret_height(), 16);
    EXPECT_EQ(provider.candidate_y(), 30);
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=2; correlation=2; category=text-input; subject=editor; state=preedit; "
              "detail=selection=1,3; replacement=0,2; caret=40,12,1,16; candidate=40,30; purpose=email; "
              "hints=no-autocorrect; dead-key=true; virtual-keyboard=true");
    EXPECT_NE(provider.diagnostics().find("composition=true; keyboard-requested=true;"), std::string::npos);
    // The 3 matches the last argument text_input_begin hands to record_host_event, the largest
    // that any text input operation passes.
    EXPECT_EQ(provider.max_latency_us(), 3);

    // Beginning again updates the open composition.
    begin_arguments moved;
    moved.caretX = -5;
    ASSERT_TRUE(begin(provider, moved, 3));
    EXPECT_EQ(provider.caret_x(), -5);
    // One event from the ready provider plus one for each begin: the second begin logs no cancel
    // for the composition it replaces.
    EXPECT_EQ(provider.event_count(), 3u);
}

TEST(TextInput, BeginRefusesBadWindowRangeOrGeometry) {
    // Each entry breaks exactly one condition of the check in text_input_begin, so dropping a
    // condition there makes the entry with its label fail.
    const std::vector<std::pair<const char*, std::function<void(begin_arguments&)>>> cases = {
        {"empty window", [](begin_arguments& a) { a.window.clear(); }},
        {"selection start", [](begin_arguments& a) { a.selectionStart = -1; }},
        {"selection end", [](begin_arguments& a) { a.selectionEnd = -1; }},
        {"replacement first", [](begin_arguments& a) { a.replacementFirst = -1; }},
        {"replacement second", [](begin_arguments& a) { a.replacementSecond = INT32_MIN; }},
        {"caret width", [](begin_arguments& a) { a.caretWidth = -1; }},
        {"caret height", [](begin_arguments& a) { a.caretHeight = -1; }},
    };
    for (const auto& [label, spoil] : cases) {
        native_ui_host_provider provider = ready_provider();
        begin_arguments arguments;
        spoil(arguments);
        // Copied after the arguments are spoiled and before the call, so the probe below compares
        // the state on either side of the refusal alone.
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(begin(provider, arguments)) << label;
        EXPECT_EQ(provider.last_diagnostic(), rejection("text-input-begin", "invalid-window-range-or-geometry"))
            << label;
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider)) << label;
    }
    // Positions are free.
    native_ui_host_provider provider = ready_provider();
    // Only the caret's width and height must not be negative. The caret position and the candidate
    // position may take any value, down to INT32_MIN.
    begin_arguments free;
    free.caretX = -1;
    free.caretY = INT32_MIN;
    free.candidateX = -7;
    EXPECT_TRUE(begin(provider, free));
}

TEST(TextInput, SurroundingTextFollowsTheOpenComposition) {
    native_ui_host_provider provider = ready_provider();
    // Refused because no composition is open, although the numbers are valid. It leaves no event
    // behind: the begin that follows is event 2 and the update is event 3.
    EXPECT_FALSE(provider.surrounding_text("editor", "abc", 0, 0, 0, 0, owner, 2, 2));
    ASSERT_TRUE(begin(provider, begin_arguments{}, 3));
    EXPECT_TRUE(provider.surrounding_text("editor", "hello world", 5, 6, 1, 2, owner, 4, 4));
    EXPECT_EQ(provider.current_surrounding_text(), "hello world");
    EXPECT_EQ(provider.selection_start(), 5);
    EXPECT_EQ(provider.selection_end(), 6);
    EXPECT_EQ(last_event(provider),
              "host-event 3: time=4; correlation=4; category=text-input; subject=editor; state=surrounding-update; "
              "detail=selection=5,6; delete=1,2");

    // One case per kind of refusal: a wrong window with valid numbers, then the right window with
    // a negative first delete value. std::pair deduces const char* for both literals, which gives
    // the two elements the single type that the braced list needs.
    for (const auto& [window, number] : {std::pair{"other", 0}, std::pair{"editor", -1}}) {
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(provider.surrounding_text(window, "x", 0, 0, number, 0, owner, 5, 5));
        EXPECT_EQ(provider.last_diagnostic(), rejection("surrounding-text", "inactive-stale-window-or-invalid-range"));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    }
}

TEST(TextInput, CommitAndCancelCloseOnlyTheirOwnComposition) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(begin(provider, begin_arguments{}));

    // Two refusals, the first for the window and the second for the negative replacement. The
    // composition has to survive both, or the valid commit below would be refused as well.
    EXPECT_FALSE(provider.text_input_commit("other", "x", 0, 0, owner, 3, 3));
    EXPECT_EQ(provider.last_diagnostic(), rejection("text-input-commit", "inactive-stale-window-or-invalid-range"));
    EXPECT_TRUE(provider.is_composing());
    EXPECT_FALSE(provider.text_input_commit("editor", "x", -1, 0, owner, 3, 3));
    EXPECT_TRUE(provider.is_composing());

    EXPECT_TRUE(provider.text_input_commit("editor", "ni", 0, 2, owner, 4, 4));
    EXPECT_FALSE(provider.is_composing());
    EXPECT_EQ(provider.preedit_text(), "");
    // A commit ends the composition but keeps the window name; only the preedit text is emptied.
    EXPECT_EQ(provider.text_window(), "editor");
    EXPECT_EQ(last_event(provider),
              "host-event 3: time=4; correlation=4; category=text-input; subject=editor; state=commit; "
              "detail=text=ni; replacement=0,2");
    EXPECT_NE(provider.diagnostics().find("composition=false;"), std::string::npos);

    // A committed session can be reopened with a plain begin. This is event 4, so the accepted
    // cancel below is event 5, the refused cancel in between having logged nothing.
    ASSERT_TRUE(begin(provider, begin_arguments{}, 5));
    EXPECT_FALSE(provider.text_input_cancel("other", "escape", owner, 6, 6));
    EXPECT_EQ(provider.last_diagnostic(), rejection("text-input-cancel", "inactive-or-stale-window"));
    EXPECT_TRUE(provider.text_input_cancel("editor", "escape", owner, 7, 7));
    EXPECT_EQ(last_event(provider),
              "host-event 5: time=7; correlation=7; category=text-input; subject=editor; state=cancel; "
              "detail=escape");
    EXPECT_EQ(provider.preedit_text(), "");

    // Nothing is open any more.
    EXPECT_FALSE(provider.text_input_commit("editor", "x", 0, 0, owner, 8, 8));
    EXPECT_EQ(provider.last_diagnostic(), rejection("text-input-commit", "inactive-stale-window-or-invalid-range"));
    // The window still matches, so this refusal, like the commit's above, comes from the closed
    // composition alone. The count stays at 5.
    EXPECT_FALSE(provider.text_input_cancel("editor", "again", owner, 9, 9));
    EXPECT_EQ(provider.event_count(), 5u);
}

TEST(TextInput, FocusTransferCancelsTheCompositionOnItsSource) {
    native_ui_host_provider provider = ready_provider();
    begin_arguments onA;
    onA.window = "a";
    ASSERT_TRUE(begin(provider, onA));

    const native_ui_host_provider before = provider;
    // The composition is open on "a", so naming "c" as the source is refused. The later call with
    // an empty destination is refused although its source is right.
    EXPECT_FALSE(provider.text_focus_transfer("c", "b", owner, 3, 3));
    EXPECT_EQ(provider.last_diagnostic(), rejection("text-focus-transfer", "invalid-source-or-destination"));
    EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    EXPECT_FALSE(provider.text_focus_transfer("a", "", owner, 3, 3));

    EXPECT_TRUE(provider.text_focus_transfer("a", "b", owner, 4, 4));
    EXPECT_FALSE(provider.is_composing());
    EXPECT_EQ(provider.preedit_text(), "");
    EXPECT_EQ(provider.text_window(), "b");
    // One transfer logs two events when it has to cancel: the ready event, the begin, the
    // focus-cancel and the focus make 4.
    ASSERT_EQ(provider.event_count(), 4u);
    EXPECT_EQ(provider.event_at(2),
              "host-event 3: time=4; correlation=4; category=text-input; subject=a; state=focus-cancel; "
              "detail=composition-cancelled-before-transfer");
    // Both events come from a call made at time 4, yet the second is logged with time=5 while the
    // correlation stays 4. The correlation is therefore what ties the pair together.
    EXPECT_EQ(provider.event_at(3),
              "host-event 4: time=5; correlation=4; category=text-input; subject=b; state=focus; detail=from=a");

    // With nothing open the source is not compared; the destination still must be named.
    EXPECT_TRUE(provider.text_focus_transfer("anything", "c", owner, 6, 6));
    EXPECT_EQ(provider.text_window(), "c");
    // Only the focus event is added this time, since there was no composition left to cancel.
    EXPECT_EQ(provider.event_count(), 5u);
    EXPECT_FALSE(provider.text_focus_transfer("c", "", owner, 7, 7));
}

TEST(TextInput, VirtualKeyboardHasItsOwnCapability) {
    native_ui_host_provider provider = ready_provider();
    // No composition is needed for this call. No window has been named yet either, hence the empty
    // subject in the event.
    EXPECT_TRUE(provider.virtual_keyboard(true, false, "pending", owner, 2, 2));
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=2; correlation=2; category=text-input; subject=; state=virtual-keyboard; "
              "detail=requested=true; visible=false; state=pending");
    ASSERT_TRUE(begin(provider, begin_arguments{}, 3));
    // The two flags are stored independently: begin had set requested to true, and this call turns
    // it off while reporting the keyboard as visible.
    EXPECT_TRUE(provider.virtual_keyboard(false, true, "shown", owner, 4, 4));
    EXPECT_FALSE(provider.keyboard_requested());
    EXPECT_TRUE(provider.keyboard_visible());
    EXPECT_NE(last_event(provider).find("subject=editor; state=virtual-keyboard"), std::string::npos);

    provider_configuration noKeyboard = full_configuration();
    noKeyboard.virtualKeyboard = false;
    native_ui_host_provider limited = ready_provider(noKeyboard);
    // Begin asks for the text-input capability only, so it is accepted here even though it passes
    // virtualKeyboard as true.
    EXPECT_TRUE(begin(limited, begin_arguments{}));
    EXPECT_FALSE(limited.virtual_keyboard(true, true, "shown", owner, 3, 3));
    EXPECT_EQ(limited.last_diagnostic(), rejection("virtual-keyboard", "capability-unavailable-before-effect"));
    EXPECT_FALSE(limited.keyboard_visible());
}

}  // namespace
}  // namespace nevrane
