// The custom chrome: zones of the client area, cursors, resizing by the border, the caption band
// and the caption buttons, driven through the pointer events and the backend's questions.
#include "canvas/chrome/hit_zone.h"
#include "canvas/chrome/resize_drag.h"
#include "canvas/tests/chrome_fake_platform.h"

#include <variant>

namespace nevrane {
namespace {

struct zone_case {
    int x;
    int y;
    std::uint32_t zone;
};

TEST(HitZone, ZonesOfAThousandBySevenHundredClientArea) {
    // The points sit on both sides of each boundary: the border is 8 wide (7 is left, 8 is not;
    // 991 is not right, 992 is), the caption ends after x 847 and y 53, and the buttons start at
    // 862, 908 and 954. Points outside the area are included because a single edge ignores the
    // other axis: (4, -20) is left, while (500, -20) is client.
    const zone_case cases[] = {
        {4, 4, 13},     {995, 4, 14},   {500, 20, 2},    {980, 20, 20}, {930, 20, 9}, {880, 20, 8},   {850, 20, 1},
        {900, 45, 1},   {500, 60, 1},   {4, 300, 10},    {500, -20, 1}, {4, -20, 10}, {995, 300, 11}, {500, 4, 12},
        {500, 695, 15}, {4, 695, 16},   {995, 695, 17},  {0, 0, 13},    {7, 300, 10}, {8, 300, 1},    {992, 300, 11},
        {991, 300, 1},  {999, 699, 17}, {1000, 699, 15}, {500, 53, 2},  {500, 54, 1}, {847, 45, 2},   {848, 45, 1},
        {861, 20, 1},   {862, 20, 8},   {907, 20, 8},    {908, 20, 9},  {953, 20, 9}, {954, 20, 20},  {954, 38, 1},
        {954, 7, 12},   {20, 8, 2},     {-1, 20, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HitZoneIn(c.x, c.y, 1000, 700, true), c.zone) << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(HitZone, WithoutCaptionButtonsTheirPlaceIsCaptionOrClient) {
    // The caption ends before x 848 whether or not there are buttons, so x 980 is client here and
    // x 840 is caption. The border is tested first and does not depend on the buttons.
    EXPECT_EQ(HitZoneIn(980, 20, 1000, 700, false), 1u);
    EXPECT_EQ(HitZoneIn(840, 20, 1000, 700, false), 2u);
    EXPECT_EQ(HitZoneIn(4, 20, 1000, 700, false), 10u);
    // A size at the int32 limit does not overflow the edge arithmetic.
    EXPECT_EQ(HitZoneIn(2147483647 - 4, 300, 2147483647, 2147483647, true), 11u);
}

TEST(ResizeDragRect, EdgesFollowTheCursorAndStopAtTheMinimumSize) {
    const screen_rect start{100, 100, 1100, 800};
    struct drag_case {
        std::uint32_t zone;
        int dx;
        int dy;
        screen_rect expected;
    };
    // The start is 1000 x 700. For the top-left corner moved by (900, 600), left becomes 1000 and
    // top 700, which leaves 100 x 100; the minimum of 320 x 240 then pulls them back to 780 and
    // 560, while right and bottom stay at 1100 and 800.
    const drag_case cases[] = {
        {zone_bottom_right, -100, -50, {100, 100, 1000, 750}},
        {zone_bottom_right, -900, -600, {100, 100, 420, 340}},  // inwards past the minimum
        {zone_top_left, 900, 600, {780, 560, 1100, 800}},       // the far corner stays
        {zone_top_left, -20, -30, {80, 70, 1100, 800}},
        {zone_right, 50, 999, {100, 100, 1150, 800}},  // an edge ignores the other axis
        {zone_left, 990, 0, {780, 100, 1100, 800}},
        {zone_top, 5, 650, {100, 560, 1100, 800}},
        {zone_bottom, 0, -650, {100, 100, 1100, 340}},
        {zone_top_right, -900, 20, {100, 120, 420, 800}},
        {zone_bottom_left, 40, 40, {140, 100, 1100, 840}},
    };
    for (const auto& c : cases) {
        const screen_rect got = ResizedWindowRect(start, c.zone, c.dx, c.dy);
        EXPECT_EQ(got.left, c.expected.left) << c.zone << " " << c.dx << "," << c.dy;
        EXPECT_EQ(got.top, c.expected.top) << c.zone << " " << c.dx << "," << c.dy;
        EXPECT_EQ(got.right, c.expected.right) << c.zone << " " << c.dx << "," << c.dy;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.zone << " " << c.dx << "," << c.dy;
    }
    // A cursor at the far end of the coordinate range gives a rectangle inside it.
    const screen_rect far = ResizedWindowRect({0, 0, 2147483000, 100}, zone_right, 2147483647, 0);
    // The sum 2147483000 + 2147483647 does not fit in 32 bits; it is formed in 64 and then clamped
    // to the int32 maximum.
    EXPECT_EQ(far.right, 2147483647);
}

class WindowChromeTest : public ChromeWindowTest {
protected:
    // Whether the chrome took the left button's press or release, or the motion.
    bool Down(int x, int y) { return OnPointer(handle, ButtonDown(pointer_button_left, x, y)); }
    bool Up(int x, int y) { return OnPointer(handle, ButtonUp(pointer_button_left, x, y)); }
    // Sets both positions a drag may see: the platform's screen cursor, which ContinueResizeDrag
    // reads, and the event's client point, found by subtracting the client origin. Setting one
    // alone would let them disagree.
    bool MoveCursorTo(int screen_x, int screen_y) {
        platform.cursor = {screen_x, screen_y};
        return OnPointer(handle, MouseMove(screen_x - platform.client_origin.x, screen_y - platform.client_origin.y,
                                           pointer_button_left));
    }
    // Builds the text expected in the fake platform's log for this window and command, so it must
    // match that log's format exactly.
    std::string Shown(show_command command) const {
        return "show_window " + std::to_string(static_cast<std::uintptr_t>(handle)) + " " +
               std::to_string(static_cast<int>(command));
    }
};

TEST_F(WindowChromeTest, ResizeCursorShowsTheSizingCursorOfEachZone) {
    // The zones are written as plain numbers, so the test also fails if a hit_zone value changes.
    // The last three are zones that do not resize and get the arrow.
    const std::pair<std::uint32_t, cursor_shape> cases[] = {
        {10, cursor_shape::size_west_east},
        {11, cursor_shape::size_west_east},
        {12, cursor_shape::size_north_south},
        {15, cursor_shape::size_north_south},
        {13, cursor_shape::size_north_west_south_east},
        {17, cursor_shape::size_north_west_south_east},
        {14, cursor_shape::size_north_east_south_west},
        {16, cursor_shape::size_north_east_south_west},
        {1, cursor_shape::arrow},
        {2, cursor_shape::arrow},
        {20, cursor_shape::arrow},
    };
    for (const auto& [zone, shape] : cases) {
        platform.cursors.clear();
        ResizeCursor(zone);
        // Must stop the test on failure, since the next lines read the first entry.
        ASSERT_EQ(platform.cursors.size(), 1u) << zone;
        EXPECT_EQ(platform.cursors[0].first, shape) << zone;
        EXPECT_EQ(platform.cursors[0].second, zone) << "the backend learns the zone too";
    }
}

TEST_F(WindowChromeTest, CursorRequestShowsSizingCursorsOnTheBorderAndLeavesTheRestToTheSystem) {
    // The client area starts at screen point (108, 131), so this cursor is client point (997,
    // 300), past x 992 where the right border begins. The request without a point has to make that
    // conversion itself.
    platform.cursor = {108 + 997, 131 + 300};  // right edge
    EXPECT_TRUE(OnCursorRequest(handle));
    ASSERT_EQ(platform.cursors.size(), 1u);
    EXPECT_EQ(platform.cursors[0].first, cursor_shape::size_west_east);

    platform.cursor = {108 + 980, 131 + 20};  // close button
    EXPECT_TRUE(OnCursorRequest(handle));
    EXPECT_EQ(platform.cursors.back().first, cursor_shape::arrow);

    platform.cursors.clear();
    // In both places the chrome answers false and no program cursor has been chosen, so the whole
    // request is false.
    for (const screen_point client : {screen_point{500, 20}, screen_point{500, 300}}) {  // caption, client
        platform.cursor = {108 + client.x, 131 + client.y};
        EXPECT_FALSE(OnCursorRequest(handle)) << client.x << "," << client.y;
    }
    // Back over the right border, where only the unknown cursor position, and then the missing
    // chrome, can make the answer false.
    platform.cursor = {108 + 997, 131 + 300};
    platform.cursor_known = false;
    EXPECT_FALSE(OnCursorRequest(handle));
    platform.cursor_known = true;
    window->custom_chrome = false;
    EXPECT_FALSE(OnCursorRequest(handle));
    // Holds for the four refused requests together: a false answer must not have set a cursor on
    // the way.
    EXPECT_TRUE(platform.cursors.empty());
}

TEST_F(WindowChromeTest, ACursorRequestWithTheMotionsPointUsesItWithoutAskingTheSystem) {
    platform.cursor_known = false;  // the system could not answer: the motion's point alone decides
    EXPECT_TRUE(OnCursorRequest(handle, 997, 300));
    ASSERT_EQ(platform.cursors.size(), 1u);
    EXPECT_EQ(platform.cursors[0].first, cursor_shape::size_west_east);
    // The client area is refused, and the count below stays at one because no second cursor was
    // set.
    EXPECT_FALSE(OnCursorRequest(handle, 500, 300));
    EXPECT_EQ(platform.cursors.size(), 1u);
}

TEST_F(WindowChromeTest, CustomChromeZoneAnswersTheZoneOfAClientPoint) {
    EXPECT_EQ(CustomChromeZone(handle, 500, 20), std::optional<std::uint32_t>{zone_caption});
    EXPECT_EQ(CustomChromeZone(handle, 980, 20), std::optional<std::uint32_t>{zone_close});
    // The left border wins over the caption that lies in the same row.
    EXPECT_EQ(CustomChromeZone(handle, 4, 20), std::optional<std::uint32_t>{zone_left});
    EXPECT_EQ(CustomChromeZone(handle, 500, 300), std::optional<std::uint32_t>{zone_client});
    EXPECT_EQ(CustomChromeZone(handle, 500, -40), std::optional<std::uint32_t>{zone_client});  // above the client area
    // Without the chrome there is no zone at all, not zone_client, so a caller can tell the two
    // apart.
    window->custom_chrome = false;
    EXPECT_FALSE(CustomChromeZone(handle, 500, 20).has_value());
}

TEST_F(WindowChromeTest, DraggingTheBottomRightCornerInwardsStopsAtTheMinimumSize) {
    // The drag starts from screen point (1104, 827), the same place as client point (996, 696) in
    // the press below. The two must agree, because the press picks the zone and the platform
    // cursor becomes the start of the drag.
    platform.cursor = {108 + 996, 131 + 696};
    EXPECT_TRUE(Down(996, 696));
    EXPECT_TRUE(window->resizing);
    EXPECT_EQ(window->resize_zone, zone_bottom_right);
    EXPECT_EQ(platform.captured, handle);
    ASSERT_FALSE(platform.cursors.empty());
    EXPECT_EQ(platform.cursors.back().first, cursor_shape::size_north_west_south_east);

    // Counted before the motion, so that just the swaps made by the drag are compared.
    const int swaps = platform.count("swap_buffers");
    EXPECT_TRUE(MoveCursorTo(900, 700));
    ASSERT_EQ(platform.rects_set.size(), 1u);
    // The cursor moved by (-204, -127), so the corner goes from (1100, 800) to (896, 673), still
    // above the minimum size.
    EXPECT_EQ(platform.rects_set[0].right, 1100 + 900 - 1104);
    EXPECT_EQ(platform.rects_set[0].bottom, 800 + 700 - 827);
    EXPECT_GT(platform.count("swap_buffers"), swaps) << "the drag repaints blank";

    // Measured from the start, this is (-954, -687), which would leave 46 x 13. The minimum puts
    // the corner at (420, 340) and the top-left corner stays at (100, 100).
    MoveCursorTo(150, 140);
    const screen_rect& last = platform.rects_set.back();
    EXPECT_EQ(last.left, 100);
    EXPECT_EQ(last.top, 100);
    EXPECT_EQ(last.right - last.left, 320);
    EXPECT_EQ(last.bottom - last.top, 240);

    EXPECT_TRUE(Up(150 - 108, 140 - 131));
    EXPECT_FALSE(window->resizing);
    EXPECT_EQ(window->resize_zone, 0u);
    EXPECT_EQ(platform.captured, native_window::none);
    // Releasing the capture at the end of the drag came back to the window as a capture-lost
    // event.
    EXPECT_EQ(window->last_event_kind, event_capture_lost);
    // Motion after the drag moves nothing.
    EXPECT_FALSE(MoveCursorTo(300, 300));
    EXPECT_EQ(platform.rects_set.size(), 2u);
}

TEST_F(WindowChromeTest, NoResizeDragStartsWithoutTheWindowRectangle) {
    platform.rect_known = false;
    platform.cursor = {108 + 996, 131 + 696};
    // The press is still taken because it fell on the border, though no drag can start without the
    // rectangle. Later motion then has nothing to continue.
    EXPECT_TRUE(Down(996, 696));
    EXPECT_FALSE(window->resizing);
    EXPECT_FALSE(MoveCursorTo(500, 500));
    EXPECT_TRUE(platform.rects_set.empty());
}

TEST_F(WindowChromeTest, LosingTheCaptureEndsTheResizeDrag) {
    platform.cursor = {108 + 4, 131 + 300};
    Down(4, 300);
    ASSERT_TRUE(window->resizing);
    // The chrome ends its drag but does not take the event, so the window's own pointer count
    // still sees it.
    EXPECT_FALSE(OnPointer(handle, CaptureLost()));
    EXPECT_FALSE(window->resizing);
    EXPECT_EQ(window->pointer.capture_lost, 1);
    // Would set a rectangle if the drag were still running.
    MoveCursorTo(0, 0);
    EXPECT_TRUE(platform.rects_set.empty());
}

TEST_F(WindowChromeTest, CaptionButtonsActOnTheButtonUpWhereverThePressBegan) {
    // A press in the client area and a release over the close button closes the window.
    EXPECT_FALSE(Down(500, 300));
    // x 980 lies in the close button, which starts at 954. No press was captured, so the release
    // alone must be enough.
    EXPECT_TRUE(Up(980, 20));
    EXPECT_TRUE(window->close_requested);
    EXPECT_FALSE(window->open);
    // Closing by the button hides the window and leaves it undestroyed, as the count of zero below
    // shows.
    EXPECT_TRUE(platform.logged(Shown(show_command::hide)));
    EXPECT_EQ(platform.count("destroy_window"), 0);
}

TEST_F(WindowChromeTest, MinimiseAndMaximiseButtonsCaptureOnPressAndActOnRelease) {
    // x 880 is in the minimize button (862 to 907), and x 930 below is in the maximize button (908
    // to 953).
    EXPECT_TRUE(Down(880, 20));
    EXPECT_EQ(platform.captured, handle);
    EXPECT_TRUE(Up(880, 20));
    EXPECT_EQ(platform.captured, native_window::none);
    EXPECT_TRUE(platform.logged(Shown(show_command::minimize)));

    // No press comes first here or in the next release; the button acts all the same. The second
    // one finds the window maximized and so asks for restore.
    Up(930, 20);
    EXPECT_TRUE(platform.logged(Shown(show_command::maximize)));
    platform.maximized = true;
    Up(930, 20);
    EXPECT_TRUE(platform.logged(Shown(show_command::restore)));
    EXPECT_TRUE(window->open);
    EXPECT_FALSE(window->close_requested);
}

TEST_F(WindowChromeTest, ReleasingAwayFromTheButtonsOnlyEndsTheCapture) {
    Down(980, 20);
    // The point is in the client area, so no button acts, but the capture from the press is still
    // held and makes the release the chrome's.
    EXPECT_TRUE(Up(500, 300));
    EXPECT_EQ(platform.captured, native_window::none);
    EXPECT_TRUE(window->open);
    EXPECT_EQ(platform.count("show_window"), 0);
    // Without a capture an ordinary release is not the chrome's.
    EXPECT_FALSE(Up(500, 300));
}

TEST_F(WindowChromeTest, AResizeDragEndingOverACaptionButtonDoesNotPressIt) {
    platform.cursor = {108 + 500, 131 + 3};
    // y 3 is inside the 8 pixels of the top border.
    Down(500, 3);  // the top edge
    ASSERT_TRUE(window->resizing);
    // Over the close button, yet the running drag is checked first and the release only ends it.
    EXPECT_TRUE(Up(980, 20));
    EXPECT_FALSE(window->resizing);
    EXPECT_TRUE(window->open);
    EXPECT_FALSE(window->close_requested);
}

TEST_F(WindowChromeTest, WithoutCustomChromeTheBorderAndButtonsAreOrdinaryClientArea) {
    window->custom_chrome = false;
    platform.cursor = {108 + 996, 131 + 696};
    // The same corner press that starts a drag with the chrome on.
    EXPECT_FALSE(Down(996, 696));
    EXPECT_FALSE(window->resizing);
    // x 980 would be the close button with the chrome on, so the window must stay open.
    EXPECT_FALSE(Up(980, 20));
    EXPECT_TRUE(window->open);
    EXPECT_EQ(platform.captured, native_window::none);
}

}  // namespace
}  // namespace nevrane

namespace nevrane {
namespace {

// How many pointer events with the action the queue holds, taking them all.
int QueuedPointers(pointer_action action) {
    int count = 0;
    // Empties the queue, counting on the way; events of other kinds or actions are dropped, so a
    // second call would find none of them. The pointer into the event is valid only within one
    // turn of the loop.
    while (auto next = NextEvent()) {
        const auto* pointer = std::get_if<event::pointer>(&*next);
        if (pointer != nullptr && pointer->action == action) ++count;
    }
    return count;
}

TEST_F(WindowChromeTest, WindowsWithTheCanvasChromeKeepPressesInItsZonesFromTheQueue) {
    // The flag is what keeps caption presses out of the queue, since ChromeTakesPointer itself
    // does not take a press on the caption.
    window->chrome_keeps_presses = true;
    NextEvent();
    struct press_case {
        int x;
        int y;
        bool reaches_program;
    };
    const press_case cases[] = {
        {500, 300, true},   // client
        {997, 300, false},  // border: the resize takes it
        {500, 20, false},   // caption
        {980, 20, false},   // close button (acts on the release: the window closes, so it comes last)
    };
    // Each case sends a release after the press, so a drag or capture begun in one case is over
    // before the next.
    for (const press_case& c : cases) {
        OnPointer(handle, ButtonDown(pointer_button_left, c.x, c.y));
        OnPointer(handle, ButtonUp(pointer_button_left, c.x, c.y));
        const int expected = c.reaches_program ? 1 : 0;
        int downs = 0;
        int ups = 0;
        // Drains the queue in every round, so the counts belong to this case alone.
        while (auto next = NextEvent()) {
            const auto* pointer = std::get_if<event::pointer>(&*next);
            if (pointer == nullptr) continue;
            downs += pointer->action == pointer_action::down ? 1 : 0;
            ups += pointer->action == pointer_action::up ? 1 : 0;
        }
        EXPECT_EQ(downs, expected) << c.x << "," << c.y;
        EXPECT_EQ(ups, expected) << c.x << "," << c.y;
    }
}

TEST_F(WindowChromeTest, OpenWindowsChromeStillLetsBorderPressesReachTheProgram) {
    // Clears a waiting event first; unlike the test above, this one leaves chrome_keeps_presses as
    // the fixture set it.
    NextEvent();
    OnPointer(handle, ButtonDown(pointer_button_left, 997, 300));
    // The border press starts a resize and is queued for the program as well.
    EXPECT_EQ(QueuedPointers(pointer_action::down), 1);
}

TEST_F(WindowChromeTest, AWindowOfFixedSizeHasNoBorder) {
    window->resizable = false;
    // The border zones are remapped: (997, 300) lies below the caption band and becomes client,
    // while (3, 20) and (500, 2) lie inside it and become caption. The close button is no border
    // zone and stays.
    EXPECT_EQ(HitZone(*window, 997, 300), zone_client);
    EXPECT_EQ(HitZone(*window, 3, 20), zone_caption);
    EXPECT_EQ(HitZone(*window, 500, 2), zone_caption);
    EXPECT_EQ(HitZone(*window, 980, 20), zone_close);
    EXPECT_FALSE(Down(997, 300)) << "no resize starts";
}

TEST_F(WindowChromeTest, AResizeDragKeepsTheClientAreaWithinTheWindowsLimits) {
    // The outer rectangle (1000 x 700) is the client area (1000 x 700): no frame.
    window->min_width = 600;
    window->max_height = 750;
    platform.cursor = {108 + 996, 131 + 696};
    ASSERT_TRUE(Down(996, 696));
    // From (1104, 827) the cursor moves by (-596, 204), giving an outer size of 404 x 904. The
    // limits turn that into 600 x 750, with the top-left corner kept at (100, 100).
    MoveCursorTo(108 + 400, 131 + 900);  // narrower than the minimum, taller than the maximum
    const screen_rect& last = platform.rects_set.back();
    EXPECT_EQ(last.left, 100);
    EXPECT_EQ(last.right - last.left, 600);
    EXPECT_EQ(last.bottom - last.top, 750);
}

TEST_F(WindowChromeTest, TheProgramsCursorShowsWhereTheChromeLeavesTheCursorToIt) {
    window->cursor_chosen = true;
    window->cursor = cursor_shape::text;
    // The client area is not the chrome's, so the request passes on to the program's cursor; the
    // single entry below shows that the chrome set none before it.
    EXPECT_TRUE(OnCursorRequest(handle, 500, 300));
    ASSERT_EQ(platform.cursors.size(), 1u);
    EXPECT_EQ(platform.cursors[0].first, cursor_shape::text);
    // The chrome is asked before the program, so over the border the sizing cursor wins although a
    // text cursor is chosen.
    EXPECT_TRUE(OnCursorRequest(handle, 997, 300));
    EXPECT_EQ(platform.cursors.back().first, cursor_shape::size_west_east) << "the border keeps its own";
}

}  // namespace
}  // namespace nevrane
