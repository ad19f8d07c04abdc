// The window registry on the platform double: opening, reuse, the window limit, creation
// failures with their cleanup, closing, lookups, stamps and scale.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/raised_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace nevrane {
namespace {

using ::testing::ElementsAre;

// Tests count on a fresh registry as well as a fresh double: the first window opened gets id 1.
class RegistryTest : public ::testing::Test {
protected:
    fake_platform_scope scope;
    fake_platform& platform = scope.platform();

    // Looks up the current id directly, so it also returns a window that has been closed, which
    // CurrentWindow() would not. A window must have been opened first.
    canvas_window& Current() {
        canvas_window* window = FindWindow(Runtime().current_window_id);
        EXPECT_NE(window, nullptr);
        return *window;
    }
};

// Follows one default opening through the registry, the record, the creation request and the order
// of platform calls.
TEST_F(RegistryTest, OpenWindowCreatesTheCurrentWindowWithItsContextAndFaces) {
    OpenWindow("Nevrane / Live neural graph", 0);

    canvas_window& window = Current();
    EXPECT_EQ(window.id, 1);
    EXPECT_EQ(Runtime().active_window_id, 1);
    // The counter already points past the window just made.
    EXPECT_EQ(Runtime().next_window_id, 2);
    EXPECT_TRUE(window.open);
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.translucent);
    // The function is loaded only for translucent windows, so an opaque one keeps null.
    EXPECT_EQ(window.blend_func_separate, nullptr);
    EXPECT_EQ(window.client_width, 1000);
    EXPECT_EQ(window.client_height, 700);
    EXPECT_TRUE(window.strict_srgb_format);
    EXPECT_TRUE(window.srgb_framebuffer);
    EXPECT_TRUE(window.caption_buttons);
    EXPECT_TRUE(window.custom_chrome);
    ASSERT_EQ(platform.creations.size(), 1u);
    EXPECT_EQ(platform.creations[0].title, "Nevrane / Live neural graph");
    EXPECT_EQ(platform.creations[0].client_width, 1000);
    EXPECT_EQ(platform.creations[0].client_height, 700);
    EXPECT_EQ(platform.creations[0].owner, native_window::none);
    // The faces are built in record order with the new context current.
    const std::string current = " current=" + std::to_string(static_cast<std::uintptr_t>(window.context));
    // The log holds the calls of the whole opening, so the face lines are picked out before their
    // order is compared.
    std::vector<std::string> faces;
    for (const auto& line : platform.log) {
        if (line.rfind("create_text_face", 0) == 0) faces.push_back(line);
    }
    // Five heights, each in weight 400 and then 700. The suffix on each line shows which context
    // was current when the face was made.
    EXPECT_THAT(faces, ElementsAre("create_text_face 12 400" + current, "create_text_face 12 700" + current,
                                   "create_text_face 13 400" + current, "create_text_face 13 700" + current,
                                   "create_text_face 15 400" + current, "create_text_face 15 700" + current,
                                   "create_text_face 20 400" + current, "create_text_face 20 700" + current,
                                   "create_text_face 28 400" + current, "create_text_face 28 700" + current));
    // Shown last, after the record exists.
    const auto shown = std::find(platform.log.begin(), platform.log.end(),
                                 "show_window " + std::to_string(static_cast<std::uintptr_t>(window.window)) + " 0");
    // The search result is dereferenced below, so the test has to stop here if the line is absent.
    ASSERT_NE(shown, platform.log.end());
    EXPECT_EQ(*(shown + 1), "update_window " + std::to_string(static_cast<std::uintptr_t>(window.window)));
}

TEST_F(RegistryTest, SecondOpenReusesTheOpenWindowAndKeepsItsTitle) {
    OpenWindow("first", 0);
    // Reuse returns before StampWindow is reached, so the stamp taken now must still be there
    // after the second call.
    const std::uint64_t stamp = Current().last_change_sequence;
    OpenWindow("second", 0);

    EXPECT_EQ(Current().id, 1);
    EXPECT_EQ(Runtime().next_window_id, 2);
    EXPECT_EQ(platform.count("create_window"), 1);
    // The second title is dropped, since no creation request is made for it.
    EXPECT_EQ(platform.creations[0].title, "first");
    EXPECT_EQ(Current().last_change_sequence, stamp);
}

TEST_F(RegistryTest, InvalidUtf8TitleBecomesEmpty) {
    // 0xC3 starts a two-byte UTF-8 sequence, but a space follows instead of a continuation byte.
    // The whole title is dropped, including its valid part.
    OpenWindow(std::string("bad \xC3 title"), 0);
    ASSERT_EQ(platform.creations.size(), 1u);
    EXPECT_EQ(platform.creations[0].title, "");
}

TEST_F(RegistryTest, AnOpenParentOwnsTheNewWindow) {
    OpenWindow("parent", 0);
    // Saved now because Current() will mean the child after the next open.
    const native_window parent = Current().window;
    Runtime().current_window_id = 0;  // let the next open create a second window
    OpenWindow("child", 1);

    EXPECT_EQ(Current().id, 2);
    EXPECT_EQ(platform.creations[1].owner, parent);
    // The record keeps the parent's id, while the creation request above carries its native
    // handle.
    EXPECT_EQ(Current().parent_id, 1);
}

// Closed windows still count towards the limit of 16, so opening and closing in turn is enough to
// reach it.
TEST_F(RegistryTest, SeventeenthCreationCreatesNothingAndDrawingThenFails) {
    for (int i = 0; i < 16; ++i) {
        OpenWindow("w", 0);
        // Closing also lets the next OpenWindow create a window; an open current one would be
        // reused.
        CloseWindow(Current());
    }
    EXPECT_EQ(Runtime().next_window_id, 17);
    // The counter stands at 17, so this call returns quietly, with neither a platform window nor a
    // new record.
    OpenWindow("w", 0);
    EXPECT_EQ(platform.count("create_window"), 16);
    EXPECT_EQ(Runtime().windows.size(), 16u);
    // The refusal becomes visible only here, when a drawing call finds no open window.
    EXPECT_EQ(RaisedText([] { BeginFrame(0, 0, 0); }),
              "window.canvas: window/canvas runtime window is not open for BeginFrame");
}

// One creation step that reports failure, with the message it must raise. An empty cleanup list
// means that nothing had been acquired yet.
struct creation_failure {
    const char* name;
    std::function<void(fake_platform&)> arrange;
    const char* message;
    std::vector<std::string> cleanup;  // log lines that must follow the failure, in order
};

// The cases follow the order of the creation steps, so the expected cleanup grows from nothing to
// context, surface and window.
TEST_F(RegistryTest, CreationFailuresRaiseTheirMessageAfterReleasingWhatWasAcquired) {
    // Window handle 1, surface 2, context 3 on a fresh double.
    const std::vector<creation_failure> cases = {
        {"no window",
         [](fake_platform& p) { p.create_window_fails = true; },
         "window.canvas: failed to create window/canvas window",
         {}},
        {"no device context",
         [](fake_platform& p) { p.acquire_surface_fails = true; },
         "window.canvas: failed to acquire window/canvas device context",
         {"destroy_window 1"}},
        {"strict format not described",
         [](fake_platform& p) { p.describe_fails = true; },
         "window.canvas: failed to describe strict sRGB window/canvas pixel format",
         {"release_surface 1 2", "destroy_window 1"}},
        {"no legacy format",
         [](fake_platform& p) {
             // Both settings are needed: without a probe the legacy path is taken, and a legacy
             // format of 0 then makes it fail.
             p.probe_available = false;
             p.legacy_format = 0;
         },
         "window.canvas: failed to configure window/canvas OpenGL pixel format",
         {"release_surface 1 2", "destroy_window 1"}},
        {"format not set",
         [](fake_platform& p) { p.set_format_fails = true; },
         "window.canvas: failed to configure window/canvas OpenGL pixel format",
         {"release_surface 1 2", "destroy_window 1"}},
        {"no context",
         [](fake_platform& p) { p.create_context_fails = true; },
         "window.canvas: failed to activate window/canvas OpenGL context",
         {"release_surface 1 2", "destroy_window 1"}},
        {"context not made current",
         [](fake_platform& p) { p.make_current_fails = true; },
         "window.canvas: failed to activate window/canvas OpenGL context",
         {"delete_context 3", "release_surface 1 2", "destroy_window 1"}},
    };
    for (const creation_failure& failure : cases) {
        SCOPED_TRACE(failure.name);
        // Handle numbers start again with each double, which is why the fixed numbers in the
        // cleanup lines hold for each case.
        fake_platform_scope local;
        fake_platform& p = local.platform();
        failure.arrange(p);
        EXPECT_EQ(RaisedText([] { OpenWindow("t", 0); }), failure.message);
        // The cleanup calls end the log, in this order.
        ASSERT_GE(p.log.size(), failure.cleanup.size());
        // Takes as many lines from the end of the log as the case expects. The size check above
        // keeps the start iterator inside the log.
        const std::vector<std::string> tail(p.log.end() - static_cast<std::ptrdiff_t>(failure.cleanup.size()),
                                            p.log.end());
        EXPECT_EQ(tail, failure.cleanup);
        // These failures happen before a map slot is inserted, so neither the registry nor the id
        // counter has changed.
        EXPECT_TRUE(Runtime().windows.empty());
        EXPECT_EQ(Runtime().next_window_id, 1);
        EXPECT_EQ(Runtime().current_window_id, 0);
    }
}

// Here calls throw instead of reporting failure, which also covers steps that have no error
// result, such as the text faces.
TEST_F(RegistryTest, AnExceptionAtAnyCreationStepReleasesWhatWasMadeOnceInReverseOrder) {
    // Count the failable platform calls of one whole creation, then throw at each in turn.
    long creation_steps = 0;
    {
        fake_platform_scope counting;
        OpenWindow("t", 0);
        creation_steps = counting.platform().steps;
    }
    // Guards the loop below: a step counter that hardly moved would leave almost nothing to test.
    ASSERT_GT(creation_steps, 20);
    for (long step = 1; step <= creation_steps; ++step) {
        SCOPED_TRACE("throw at step " + std::to_string(step));
        fake_platform_scope local;
        fake_platform& p = local.platform();
        // Steps count from 1, so the loop reaches the first call and the last one of the creation.
        p.throw_at_step = step;
        bool thrown = false;
        try {
            OpenWindow("t", 0);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        ASSERT_TRUE(thrown);
        // An empty registry means the throw came before the record was handed over, so the build
        // had to clean up. Otherwise the window is registered and stays alive.
        if (Runtime().windows.empty()) {
            // Nothing of the failed window is left: each object released exactly once, newest first.
            EXPECT_EQ(std::vector<std::uintptr_t>(p.made.rbegin(), p.made.rend()), p.released);
            for (const auto& [handle, count] : p.release_count) EXPECT_EQ(count, 1) << "handle " << handle;
            EXPECT_EQ(Runtime().next_window_id, 1);
            EXPECT_EQ(Runtime().current_window_id, 0);
            // Holds as 0 and 0 for a throw before the registration, and as 1 and 1 for a later
            // one.
            EXPECT_EQ(p.count("unregister_session"), p.count("register_session"));
        } else {
            // The window was already in the registry (showing it threw): it is open and owns
            // everything, and closing it releases each object once.
            canvas_window* window = FindWindow(1);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->open);
            // After the hand-over an exception must release nothing, because the registry owns the
            // objects.
            EXPECT_TRUE(p.released.empty());
            CloseAllWindows();
            // Equal sizes show that nothing was left out, and the single counts below show that
            // nothing was released twice.
            EXPECT_EQ(p.released.size(), p.made.size());
            for (const auto& [handle, count] : p.release_count) EXPECT_EQ(count, 1) << "handle " << handle;
        }
    }
}

TEST_F(RegistryTest, CloseWindowReleasesEverythingInOrderAndOnlyOnce) {
    OpenWindow("t", 0);
    canvas_window& window = Current();
    // The handles are turned into text now because closing resets them in the record.
    const std::string w = std::to_string(static_cast<std::uintptr_t>(window.window));
    const std::string s = std::to_string(static_cast<std::uintptr_t>(window.surface));
    const std::string c = std::to_string(static_cast<std::uintptr_t>(window.context));
    // A leftover count that closing has to clear.
    window.key_presses[82] = 3;
    // Drops the lines of the opening so that the log can be compared as a whole.
    platform.log.clear();
    platform.face_log.events.clear();

    CloseWindow(window);

    // The context is made current to release the faces, then unbound before it is deleted. The
    // surface goes before the window it belongs to.
    EXPECT_THAT(platform.log,
                ElementsAre("make_current " + s + " " + c, "make_current 0 0", "delete_context " + c,
                            "release_surface " + w + " " + s, "destroy_window " + w, "unregister_session " + w));
    // Every face went while the window's context was current.
    ASSERT_EQ(platform.face_log.events.size(), 10u);
    // Compares the tail of each event, from the current= mark on, with this window's context.
    for (const auto& event : platform.face_log.events)
        EXPECT_EQ(event.substr(event.find(" current=")), " current=" + c);
    EXPECT_FALSE(window.open);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.window, native_window::none);
    EXPECT_EQ(window.client_width, 0);
    EXPECT_EQ(window.client_height, 0);
    EXPECT_EQ(window.key_presses[82], 0);
    // The closed window no longer counts as current, yet its record can still be looked up by id.
    EXPECT_EQ(CurrentWindow(), nullptr);
    EXPECT_NE(FindWindow(1), nullptr);  // the record stays

    // The second close may still log other calls; what matters is that none of the three releases
    // is repeated.
    platform.log.clear();
    CloseWindow(window);
    EXPECT_EQ(platform.count("delete_context"), 0);
    EXPECT_EQ(platform.count("release_surface"), 0);
    EXPECT_EQ(platform.count("destroy_window"), 0);
}

TEST_F(RegistryTest, CloseAllWindowsClosesChildrenBeforeTheirParentAndClearsTheIds) {
    for (int i = 0; i < 3; ++i) {
        OpenWindow("w", 0);
        // With the current id at 0 the next OpenWindow creates a window instead of reusing this
        // one.
        Runtime().current_window_id = 0;
    }
    Runtime().current_window_id = 3;
    Runtime().active_window_id = 3;
    FindWindow(2)->parent_id = 3;  // window 2 is owned by 3 ...
    FindWindow(3)->parent_id = 1;  // ... and 3 by 1
    std::vector<std::string> destroyed;
    // The handles are collected before closing, while the records still hold them.
    for (int id = 1; id <= 3; ++id)
        destroyed.push_back(std::to_string(static_cast<std::uintptr_t>(FindWindow(id)->window)));
    platform.log.clear();

    CloseAllWindows();

    std::vector<std::string> order;
    for (const auto& line : platform.log) {
        // Skips the 15 characters of "destroy_window " and keeps the handle.
        if (line.rfind("destroy_window ", 0) == 0) order.push_back(line.substr(15));
    }
    EXPECT_THAT(order, ElementsAre(destroyed[2], destroyed[0], destroyed[1]));
    EXPECT_EQ(Runtime().current_window_id, 0);
    EXPECT_EQ(Runtime().active_window_id, 0);
    // No context may stay bound once the windows are gone.
    EXPECT_EQ(platform.bound.context, native_context::none);
}

TEST_F(RegistryTest, CloseAllWindowsOnAnEmptyRegistryOnlyClearsTheIds) {
    // Ids that match no window, so their reset cannot be a side effect of closing one.
    Runtime().current_window_id = 5;
    Runtime().active_window_id = 6;
    CloseAllWindows();
    EXPECT_EQ(Runtime().current_window_id, 0);
    EXPECT_EQ(Runtime().active_window_id, 0);
    // With no windows, not a single platform call is logged.
    EXPECT_TRUE(platform.log.empty());
}

TEST_F(RegistryTest, CurrentWindowFallsBackFromAClosedActiveWindowToTheCurrentOne) {
    OpenWindow("a", 0);
    Runtime().current_window_id = 0;
    OpenWindow("b", 0);
    // Opening b made window 2 active, and this makes window 1 current, so the two ids now differ.
    Runtime().current_window_id = 1;
    FindWindow(2)->open = false;  // the active window went away
    EXPECT_EQ(CurrentWindow(), FindWindow(1));
    // The fallback is stored as well as returned: window 1 becomes the active one.
    EXPECT_EQ(Runtime().active_window_id, 1);
    FindWindow(1)->open = false;
    // With both windows closed there is nothing to fall back to, and the answer is null rather
    // than an exception.
    EXPECT_EQ(CurrentWindow(), nullptr);
}

TEST_F(RegistryTest, StampWindowTakesOneSequenceNumberPerCallAndKeepsTheLastKind) {
    OpenWindow("t", 0);
    canvas_window& window = Current();
    // The value read here is the number the next stamp will take. If it is 5, the two calls take 5
    // and 6 and the counter ends at 7.
    const std::uint64_t next = Runtime().event_sequence;
    StampWindow(window, event_key_down);
    StampWindow(window, 0);
    EXPECT_EQ(Runtime().event_sequence, next + 2);
    EXPECT_EQ(window.last_change_sequence, next + 1);
    // The second call has kind 0 and still moves all three sequence fields to its own number,
    // while last_event_kind keeps the kind of the first.
    EXPECT_EQ(window.last_input_sequence, next + 1);
    EXPECT_EQ(window.last_stamp_sequence, next + 1);
    EXPECT_EQ(window.last_event_kind, event_key_down);
}

TEST_F(RegistryTest, ScalePercentRoundsTheDpiToTheNearestPercent) {
    // 96 dpi is 100 percent. 97 gives 101.04 and becomes 101, and 1 gives 1.04 and becomes 1, so a
    // very small dpi does not drop to 0.
    const std::vector<std::pair<std::uint32_t, std::int32_t>> cases = {{96, 100},  {120, 125}, {144, 150},
                                                                       {192, 200}, {97, 101},  {1, 1}};
    for (const auto& [dpi, percent] : cases) EXPECT_EQ(ScalePercentForDpi(dpi), percent) << dpi;
}

TEST_F(RegistryTest, UpdateWindowScaleNumbersMonitorsInTheOrderFirstSeen) {
    OpenWindow("t", 0);
    canvas_window& window = Current();
    // Opening the window already ran UpdateWindowScale, so the double's first monitor holds number
    // 1.
    EXPECT_EQ(window.monitor_index, 1);
    platform.dpi = 144;
    platform.monitor = static_cast<native_monitor>(777);
    UpdateWindowScale(window);
    EXPECT_EQ(window.scale_percent, 150);
    EXPECT_EQ(window.monitor_index, 2);
    // The monitor seen at opening returns and gets its old number 1 back, not a third one.
    platform.monitor = static_cast<native_monitor>(500);
    platform.dpi = 0;  // unknown: the scale stays
    UpdateWindowScale(window);
    EXPECT_EQ(window.monitor_index, 1);
    EXPECT_EQ(window.scale_percent, 150);
    platform.monitor = native_monitor::none;
    UpdateWindowScale(window);
    // No monitor gives index 0 and adds no entry, so the count below stays at 2.
    EXPECT_EQ(window.monitor_index, 0);
    EXPECT_EQ(Runtime().monitors.size(), 2u);
}

// Each call must put its own name in the message, so a wrong name passed to the shared check shows
// up here.
TEST_F(RegistryTest, EveryOperationNamesItselfWhenNoWindowIsOpen) {
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"BeginFrame", [] { BeginFrame(1, 2, 3); }},
        {"EndFrame", [] { EndFrame(); }},
        {"DrawLineRgba", [] { DrawLineRgba(0, 0, 1, 1, 1, 0, 0, 0, 255); }},
        {"DrawRectRgba", [] { DrawRectRgba(0, 0, 1, 1, 0, 0, 0); }},
        {"DrawRoundedRectRgba", [] { DrawRoundedRectRgba(0, 0, 1, 0, 0, 0); }},
        {"DrawTextStyled", [] { DrawTextStyled("x", 0, 0, 100, 0, 0, 0); }},
        {"MouseX", [] { MouseX(); }},
        {"MouseY", [] { MouseY(); }},
    };
    // Opening and closing leaves a record in the registry, so the calls have to look at its open
    // state and not just for a record.
    OpenWindow("t", 0);
    CloseWindow(Current());
    for (const auto& [name, call] : operations) {
        EXPECT_EQ(RaisedText(call), "window.canvas: window/canvas runtime window is not open for " + name);
    }
    // The calls must fail before they send any drawing to the platform.
    EXPECT_TRUE(platform.quads.empty());
    EXPECT_TRUE(platform.clears.empty());
}

}  // namespace
}  // namespace nevrane
