/*
 * Runs a throwaway Xvfb, optionally with a window manager, for tests, and runs programs against a
 * given display. The constructor learns the display number through a pipe and sets the started
 * flag only once everything asked for is up. When it gives up early, the process ids it stored
 * remain for the destructor to stop.
 */
#include "canvas/platform/x11/tests/private_x_server.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nevrane {

namespace {

// The child drops inherited descriptors from 3 to 255 except keep_fd, so it can't hold other pipes
// open. A program that can't be executed exits with 127; a failed fork returns -1.
pid_t Spawn(const char* const* argv, const std::string& display, int keep_fd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != keep_fd) close(fd);
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

// The guard matters: kill with -1 or 0 would signal many processes rather than one. After SIGTERM
// it waits about 2 seconds (200 times 10 ms), then kills, and reaps the child either way.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool WindowManagerReady(Display* display) {
    // Looks the atom up without creating it, so None means that no client has named it yet.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &remaining, &data) == Success &&
                       count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace

private_x_server::private_x_server(bool with_window_manager) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd_text = std::to_string(fds[1]);
    // -noreset: without it the server resets when its last client leaves and refuses clients meanwhile.
    const char* server[] = {"Xvfb",        "-displayfd", fd_text.c_str(), "-screen",  "0",
                            "1280x800x24", "-nolisten",  "tcp",           "-noreset", nullptr};
    server_pid_ = Spawn(server, "", fds[1]);
    // With the parent's write end closed, a server that dies early gives end of file here instead
    // of a full wait. Reading "99" and a newline yields ":99".
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd poll_fd{fds[0], POLLIN, 0};
    while (poll(&poll_fd, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) return;
    display_name_ = ":" + number;
    if (with_window_manager) {
        const char* manager[] = {"openbox", "--sm-disable", nullptr};
        manager_pid_ = Spawn(manager, display_name_, -1);
        Display* display = XOpenDisplay(display_name_.c_str());
        if (display == nullptr) return;
        bool ready = false;
        // Waits up to about 5 seconds for the window manager to announce itself.
        for (int i = 0; i < 500 && !ready; ++i) {
            ready = WindowManagerReady(display);
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XCloseDisplay(display);
        if (!ready) return;
    }
    started_ = true;
}

private_x_server::~private_x_server() {
    // The window manager goes first, as it is a client of the server.
    Stop(manager_pid_);
    Stop(server_pid_);
}

void private_x_server::kill_server() {
    if (server_pid_ <= 0) return;
    kill(server_pid_, SIGKILL);
    waitpid(server_pid_, nullptr, 0);
    // Marks the server as reaped, so the destructor doesn't signal an id the system may have
    // reused.
    server_pid_ = -1;
}

// Returns the program's exit code, or -1 if it could not be forked or was ended by a signal.
int run_with_display(const std::string& display, const char* const* argv) {
    const pid_t pid = Spawn(argv, display, -1);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace nevrane
