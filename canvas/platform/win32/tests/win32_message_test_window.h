#pragma once
// A window served by the canvas's window procedure, with the neutral calls going to the
// recorder: the decoding tests send it crafted messages or let the system deliver real ones.
#include "canvas/platform/win32/tests/recorded_events.h"
#include "canvas/platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace nevrane {

class Win32MessageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Another window of the same class (the fixture's own is made by SetUp).
    static HWND CreateTestWindow();
    LRESULT Send(UINT id, WPARAM wparam = 0, LPARAM lparam = 0) { return SendMessageW(window, id, wparam, lparam); }
    // Dispatches the thread's messages until the condition holds or the time is up.
    static bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 5000);
    // Brings the window to the front with the keyboard focus.
    void MakeForeground();
    // The client point (x, y) on the screen, packed as mouse and pointer messages carry it.
    LPARAM ScreenLparam(int x, int y) const;
    // Ids of the messages that reached the window since the test began, in order (those the
    // default procedure sent back to it included).
    const std::vector<UINT>& Seen() const;

    HWND window = nullptr;
};

}  // namespace nevrane
