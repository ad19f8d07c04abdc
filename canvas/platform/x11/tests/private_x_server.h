#pragma once
// A private virtual X server (and optionally a window manager on it) for tests that must not
// disturb, or be disturbed by, the shared display. Stopped by process id.
#include <string>
#include <sys/types.h>

namespace nevrane {

class private_x_server {
public:
    // Starts Xvfb on a display number it picks itself; with_window_manager also starts openbox
    // and waits until it manages the screen. started() tells whether it all came up.
    explicit private_x_server(bool with_window_manager);
    ~private_x_server();
    private_x_server(const private_x_server&) = delete;
    private_x_server& operator=(const private_x_server&) = delete;

    bool started() const { return started_; }
    const std::string& display_name() const { return display_name_; }
    // Ends the server at once, as a crash would.
    void kill_server();

private:
    pid_t server_pid_ = -1;
    pid_t manager_pid_ = -1;
    std::string display_name_;
    bool started_ = false;
};

// Runs a program (argv[0] looked up on PATH) with DISPLAY set; its exit status, or -1.
int run_with_display(const std::string& display, const char* const* argv);

}  // namespace nevrane
