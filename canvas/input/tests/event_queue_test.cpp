// The program's event queue: every event in arrival order, the oldest dropped and counted when it
// overflows, and the close event still readable after the close request closed the window.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/events.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/one_window_test.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace nevrane {
namespace {

// Inherits the call operator of each lambda, so one object can visit the variant and overload
// resolution picks the handler by event type. There is no catch-all, so an event type that no
// lambda accepts stops the build instead of going undescribed.
template <class... Handlers>
struct overloaded : Handlers... {
    using Handlers::operator()...;
};
// Deduces the base classes from the lambdas given, whose types cannot be written out; C++17 needs
// this guide for an aggregate.
template <class... Handlers>
overloaded(Handlers...) -> overloaded<Handlers...>;

// The wide parameter lets bools and integers of different widths share one path; a bool prints as
// 0 or 1.
std::string Number(std::int64_t value) { return std::to_string(value); }

// One line per event, with every field the event carries.
std::string Describe(const canvas_event& queued) {
    return std::visit(
        overloaded{
            [](const event::key& e) {
                return std::string(e.down ? "key down " : "key up ") + e.name + " " + Number(e.scancode) + " " +
                       Number(e.repeat) + " " + Number(e.modifiers);
            },
            [](const event::text& e) { return "text " + e.utf8; },
            [](const event::composition& e) {
                return "composition " + Number(e.composing) + " " + e.utf8 + " " + Number(e.caret);
            },
            [](const event::pointer& e) {
                // Both tables are indexed by the enumerator's value without a range check. Their
                // order must follow the enums, and a new enumerator needs an entry here.
                static const char* const actions[] = {"move", "down", "up", "cancel"};
                static const char* const sources[] = {"mouse", "touch", "pen"};
                return std::string("pointer ") + actions[static_cast<int>(e.action)] + " " +
                       sources[static_cast<int>(e.source)] + " " + Number(e.id) + " " + Number(e.x) + " " +
                       Number(e.y) + " " + Number(e.pressure) + " " + Number(e.buttons) + " " + Number(e.changed);
            },
            [](const event::wheel& e) { return "wheel " + Number(e.dx) + " " + Number(e.dy); },
            [](const event::drop& e) {
                // The count goes first, so an empty path that slipped through would still be
                // noticed in the line.
                std::string line = "drop " + Number(static_cast<std::int64_t>(e.paths.size()));
                for (const std::string& path : e.paths) line += " " + path;
                return line;
            },
            [](const event::resize& e) { return "resize " + Number(e.width) + " " + Number(e.height); },
            [](const event::focus& e) { return "focus " + Number(e.focused); },
            [](const event::close&) { return std::string("close"); },
            [](const event::lifecycle& e) { return "lifecycle " + Number(static_cast<int>(e.kind)); },
            [](const event::clipboard& e) { return "clipboard " + Number(static_cast<int>(e.kind)); },
        },
        queued);
}

class EventQueueTest : public OneWindowTest<fake_platform> {
protected:
    // Every event waiting now, oldest first.
    static std::vector<std::string> TakeAll() {
        // Reads until NextEvent has nothing left, so the queue is empty afterwards and a second
        // call starts afresh. Text lines let one comparison check both order and fields.
        std::vector<std::string> lines;
        while (const std::optional<canvas_event> next = NextEvent()) lines.push_back(Describe(*next));
        return lines;
    }
};

TEST_F(EventQueueTest, MixedEventsComeOutInTheOrderTheyArrived) {
    // The handle is copied to a local because the posted lambdas capture it by value. The test
    // needs no PumpMessages call: reading through NextEvent is enough for the posted input to
    // arrive.
    const native_window w = handle;
    platform.post_key(w, PressedKey(key_code::a, modifier_shift, false, 30));
    platform.post_text(w, U'A');
    platform.post_pointer(w, ButtonDown(pointer_button_left, 300, 200));
    platform.post_pointer(w, MouseMove(301, 202, pointer_button_left));
    // The client position is 40, 50 and the raw one 140, 150; the event is expected to carry the
    // client pair.
    pointer_input pen = ContactSample(pointer_source::pen, pointer_input_action::up, 9, 40, 50, 140, 150);
    pen.pressure = 250;
    platform.post_pointer(w, pen);
    platform.post([w] { OnWheel(w, wheel_input{-120, 240, 0, 0, 0}); });
    // The empty path is left out of the event, so three names given here come out as "drop 2".
    platform.post([w] { OnFilesDropped(w, {"/a b", "", "/c\xC3\xA9"}); });
    platform.post([w] { OnWindowResized(w, 800, 600, window_size_state::restored); });
    platform.post([w] { OnWindowResized(w, 800, 600, window_size_state::restored); });  // no change
    // Neither the repeated size nor the minimized 0 by 0 size makes an event, so the three size
    // calls leave a single "resize 800 600".
    platform.post([w] { OnWindowResized(w, 0, 0, window_size_state::minimized); });
    platform.post([w] { OnWindowFocus(w, false); });
    platform.post([w] { OnLifecycle(w, lifecycle_kind::lock); });
    // The caret lies past the end of the two-byte text and is expected back as 2.
    platform.post([w] { OnCompositionChanged(w, "ka", 9); });
    platform.post_key(w, ReleasedKey(key_code::a, 0, 30));

    EXPECT_EQ(TakeAll(), (std::vector<std::string>{
                             "key down a 30 0 1",
                             "text A",
                             "pointer down mouse 1 300 200 1000 1 1",
                             "pointer move mouse 1 301 202 0 1 0",
                             "pointer up pen 9 40 50 250 0 0",
                             "wheel -120 240",
                             "drop 2 /a b /c\xC3\xA9",
                             "resize 800 600",
                             "focus 0",
                             "lifecycle " + Number(static_cast<int>(lifecycle_kind::lock)),
                             "composition 1 ka 2",
                             "key up a 30 0 0",
                         }));
    EXPECT_EQ(DroppedEventCount(), 0u);
}

TEST_F(EventQueueTest, OverflowDropsTheOldestEventsAndCountsThem) {
    // Each move's x is its arrival number. With five more than fit, x 0 to 4 are lost and the
    // oldest one left has x 5. Moves are not merged, or the queue would never overflow here.
    const int total = static_cast<int>(kEventQueueCapacity) + 5;
    for (int x = 0; x < total; ++x) OnPointer(handle, MouseMove(x, 0));
    EXPECT_EQ(DroppedEventCount(), 5u);
    const std::vector<std::string> lines = TakeAll();
    ASSERT_EQ(lines.size(), kEventQueueCapacity);
    EXPECT_EQ(lines.front(), "pointer move mouse 1 5 0 0 0 0");
    EXPECT_EQ(lines.back(), "pointer move mouse 1 " + Number(total - 1) + " 0 0 0 0");
    // Taking events does not forget what was lost.
    EXPECT_EQ(DroppedEventCount(), 5u);
}

TEST_F(EventQueueTest, TheCloseEventIsReadAfterTheCloseRequestClosedTheWindow) {
    const native_window w = handle;
    platform.post_text(w, U'q');
    platform.post([w] { OnWindowCloseRequested(w); });
    PumpMessages();
    ASSERT_FALSE(CurrentWindowStillOpen());
    // The queue outlives the window: text from before the close request is still read, and the
    // close event comes last.
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"text q", "close"}));

    // Once the program closed its windows there is nothing to read.
    OnText(w, U'r');
    // Closing by the program's own call discards what the queue holds, and discarded events do not
    // count as dropped.
    CloseAllWindows();
    EXPECT_FALSE(NextEvent().has_value());
    EXPECT_EQ(DroppedEventCount(), 0u);
}

}  // namespace
}  // namespace nevrane
