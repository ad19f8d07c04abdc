#pragma once
// The host's lifecycle signals beside the X server: suspend, resume, lock and unlock from the
// login manager on the system bus, and the end of the session from the X session manager.
// Both are optional: without a bus or a session manager nothing arrives and nothing is said.
// Connecting happens on a thread of its own, and reading never waits, so the frame loop never
// waits on another program; nor does the end: a connection still being made after
// kSessionServicesExitPatience is left to its thread, which closes it once made.
#include "nevrane/canvas/events.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct DBusConnection;
struct DBusMessage;
struct _SmcConn;

namespace nevrane {

// The login manager's object path of a session id (bus path escaping: every byte other than
// an ASCII letter or digit, and a leading digit, as _xx in lower-case hex).
std::string LoginSessionPath(const std::string& session_id);

// The longest the end of the services waits for a connection still being made.
inline constexpr std::chrono::milliseconds kSessionServicesExitPatience{100};

class x11_session_services {
public:
    // Notifications go to the program through post: suspend and resume, lock and unlock, the
    // query of the session's end, its end and the end's cancellation.
    using post_fn = std::function<void(lifecycle_kind)>;
    explicit x11_session_services(post_fn post);
    ~x11_session_services();
    x11_session_services(const x11_session_services&) = delete;
    x11_session_services& operator=(const x11_session_services&) = delete;

    // Reads whatever arrived, without waiting; cheap when called often.
    void poll();

private:
    // What the connecting thread makes, shared with it: when the services end first, the thread
    // closes what it made itself.
    struct connection_attempt {
        std::mutex mutex;
        std::condition_variable finished_signal;
        bool finished = false;
        bool abandoned = false;
        DBusConnection* bus = nullptr;
        std::string login_owner;
        _SmcConn* session_manager = nullptr;
    };
    // On the connecting thread; `client` is handed to the session manager's callbacks, which
    // only run once the services adopted the connection.
    static void Connect(connection_attempt& attempt, const std::string& session_path, void* client);
    static void CloseAttempt(connection_attempt& attempt);
    void adopt();
    void read_bus();
    void handle_bus_message(DBusMessage* message);
    void read_session_manager();
    void close_bus();
    void close_session_manager();

    static void SaveYourself(_SmcConn* connection, void* data, int save_type, int shutdown, int interact_style,
                             int fast) noexcept;
    static void Die(_SmcConn* connection, void* data) noexcept;
    static void SaveComplete(_SmcConn* connection, void* data) noexcept;
    static void ShutdownCancelled(_SmcConn* connection, void* data) noexcept;

    post_fn post_;
    std::shared_ptr<connection_attempt> attempt_;
    std::thread connector_;
    bool adopted_ = false;
    std::chrono::steady_clock::time_point last_poll_{};

    DBusConnection* bus_ = nullptr;
    std::string session_path_;  // empty: no session signals are taken
    std::string login_owner_;   // unique bus name of the login manager

    _SmcConn* session_manager_ = nullptr;
    bool die_received_ = false;
};

}  // namespace nevrane
