#pragma once
// A recording stand-in for the canvas operations: every call is logged with its arguments, and
// the mouse, keys and the window's life are scripted by the test.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nevrane::fake {

struct canvas_call {
    std::string name;
    std::vector<int> numbers;
    std::string text;  // the text or name argument, if any
};

struct canvas_script {
    bool record = true;
    bool open_fails = false;  // OpenWindow raises the window-creation error
    bool foreground = true;   // a canvas window is the foreground window
    int mouse_x = -1;         // client coordinates; -1 is outside the window
    int mouse_y = -1;
    bool left_down = false;
    std::map<std::string, int> pending_keys;  // lower-case key name -> presses not yet taken
    // The user closes the window while the call with this number (1-based) pumps messages.
    long close_during_call = -1;
    // This operation raises a runtime error although the window is still open.
    std::string failing_operation;
};

struct canvas_record {
    canvas_script script;
    std::vector<canvas_call> calls;
    long call_count = 0;
    bool window_open = false;
};

// The fake's whole state; reset() starts every test from a closed window and no calls.
canvas_record& canvas();
void reset();
void press(const std::string& key_name, int times = 1);

// The calls with this name, in order.
std::vector<canvas_call> calls_named(const std::string& name);

}  // namespace nevrane::fake
