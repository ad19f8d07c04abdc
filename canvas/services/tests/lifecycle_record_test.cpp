// Every lifecycle message's kind, parameter, flag and result in the record.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/services/lifecycle_record.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/chrome/window_procedure.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(LifecycleRecord, EachMessageRecordsItsKindParameterAndFlag) {
    fake_platform_scope scope;
    LifecycleRecord() = {};
    OpenWindow("t", 0);
    canvas_window* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    struct case_ {
        message_id id;
        message_wparam wparam;
        message_lparam lparam;
        bool focused;
        message_result result;
        int kind;
        std::uint64_t parameter;
        bool flag;
    };
    const case_ cases[] = {
        {message::activate_application, 1, 0, false, 0, 1, 1, true},
        {message::activate_application, 0, 77, true, 0, 1, 0, false},
        {message::power_broadcast, power_suspend, 0, true, 1, 2, 4, false},
        {message::power_broadcast, power_resume_suspend, 0, false, 1, 2, 7, true},
        {message::power_broadcast, power_resume_automatic, 0, false, 1, 2, 18, true},
        {message::power_broadcast, 10, 0, false, 1, 2, 10, false},
        {message::power_broadcast, 10, 0, true, 1, 2, 10, true},
        {message::session_change, session_lock, 3, true, 0, 3, 7, false},
        {message::session_change, session_log_off, 3, true, 0, 3, 6, false},
        {message::session_change, session_unlock, 3, false, 0, 3, 8, true},
        {message::session_change, session_log_on, 3, false, 0, 3, 5, true},
        {message::session_change, 1, 3, false, 0, 3, 1, false},
        {message::session_change, 1, 3, true, 0, 3, 1, true},
        {message::query_end_session, 9, static_cast<message_lparam>(0x80000000u), true, 1, 4, 0x80000000u, false},
        {message::end_session, 1, 0, true, 0, 5, 1, false},
        {message::end_session, 0, 0, false, 0, 5, 0, true},
    };
    std::uint64_t count = 0;
    for (const case_& c : cases) {
        window->focused = c.focused;
        EXPECT_EQ(WindowProcedure(window->window, c.id, c.wparam, c.lparam), c.result) << c.id << " " << c.wparam;
        const lifecycle_state state = ReadLifecycleRecord();
        EXPECT_EQ(state.count, ++count);
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.parameter, c.parameter) << c.id << " " << c.wparam;
        EXPECT_EQ(state.flag, c.flag) << c.id << " " << c.wparam << " focused " << c.focused;
        EXPECT_EQ(state.window_id, window->id);
    }
    // A message for a window without a record is recorded for no window.
    EXPECT_EQ(WindowProcedure(static_cast<native_window>(0xBEEF), message::power_broadcast, 10, 0), 1);
    EXPECT_EQ(ReadLifecycleRecord().window_id, 0);
    EXPECT_FALSE(ReadLifecycleRecord().flag);
    LifecycleRecord() = {};
}

}  // namespace
}  // namespace nevrane
