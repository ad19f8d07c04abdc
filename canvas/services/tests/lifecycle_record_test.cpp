// Every lifecycle notification's kind, parameter and flag in the record, and its named kind in the
// program's event queue.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/services/lifecycle_record.h"
#include "canvas/platform/platform_events.h"
#include "canvas/tests/fake_platform.h"

#include <gtest/gtest.h>

#include <variant>

namespace nevrane {
namespace {

TEST(LifecycleRecord, EachNotificationRecordsItsKindParameterAndFlag) {
    fake_platform_scope scope;
    LifecycleRecord() = {};
    OpenWindow("t", 0);
    canvas_window* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    struct case_ {
        lifecycle_kind notification;
        std::uint64_t detail;
        bool focused;
        int kind;
        std::uint64_t parameter;
        bool flag;
    };
    const case_ cases[] = {
        {lifecycle_kind::activated, 0, false, 1, 1, true},
        {lifecycle_kind::deactivated, 77, true, 1, 0, false},
        {lifecycle_kind::suspend, 0, true, 2, 4, false},
        {lifecycle_kind::resume, 0, false, 2, 7, true},
        {lifecycle_kind::resume, 18, false, 2, 18, true},  // the system's own kind of resume
        {lifecycle_kind::power_changed, 10, false, 2, 10, false},
        {lifecycle_kind::power_changed, 10, true, 2, 10, true},
        {lifecycle_kind::lock, 0, true, 3, 7, false},
        {lifecycle_kind::log_off, 0, true, 3, 6, false},
        {lifecycle_kind::unlock, 0, false, 3, 8, true},
        {lifecycle_kind::log_on, 0, false, 3, 5, true},
        {lifecycle_kind::session_changed, 1, false, 3, 1, false},
        {lifecycle_kind::session_changed, 1, true, 3, 1, true},
        {lifecycle_kind::session_ending_query, 0x80000000u, true, 4, 0x80000000u, false},
        {lifecycle_kind::session_ending, 0, true, 5, 1, false},
        {lifecycle_kind::session_end_cancelled, 0, false, 5, 0, true},
    };
    std::uint64_t count = 0;
    for (const case_& c : cases) {
        const auto name = static_cast<int>(c.notification);
        window->focused = c.focused;
        OnLifecycle(window->window, c.notification, c.detail);
        const lifecycle_state state = ReadLifecycleRecord();
        EXPECT_EQ(state.count, ++count);
        EXPECT_EQ(state.kind, c.kind) << name;
        EXPECT_EQ(state.parameter, c.parameter) << name << " " << c.detail;
        EXPECT_EQ(state.flag, c.flag) << name << " " << c.detail << " focused " << c.focused;
        EXPECT_EQ(state.window_id, window->id);
        // The program reads the named kind in its event queue.
        ASSERT_FALSE(window->events.empty()) << name;
        const auto* queued = std::get_if<event::lifecycle>(&window->events.back());
        ASSERT_NE(queued, nullptr) << name;
        EXPECT_EQ(queued->kind, c.notification);
    }
    // A notification that reached no window of the program is recorded for no window, and the
    // program hears of it through the window it opened last.
    const std::size_t queued = window->events.size();
    OnLifecycle(static_cast<native_window>(0xBEEF), lifecycle_kind::power_changed, 10);
    EXPECT_EQ(ReadLifecycleRecord().window_id, 0);
    EXPECT_FALSE(ReadLifecycleRecord().flag);
    EXPECT_EQ(window->events.size(), queued + 1);
    LifecycleRecord() = {};
}

}  // namespace
}  // namespace nevrane
