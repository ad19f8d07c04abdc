/*
 * Turns login manager and X session manager messages into lifecycle notifications passed to a
 * callback. Construction starts a thread that makes both connections and fills a shared attempt
 * record; nothing is delivered until a later poll finds that record finished and takes the
 * connections over. From then on each poll, at most one per interval, drains the bus and then
 * looks at the session manager. The record's mutex guards the finished and abandoned flags, which
 * settle whether this object or the connecting thread closes the connections. A lost connection is
 * closed and not made again.
 */
#include "canvas/platform/x11/services/x11_session_services.h"

#include "canvas/window/callback_failure.h"

#include "canvas/services/lifecycle_record.h"

#include "canvas/platform/x11/services/dbus_functions.h"
#include "canvas/platform/x11/x11_libraries.h"
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nevrane {

namespace {

constexpr const char* kSystemBusAddress = "unix:path=/var/run/dbus/system_bus_socket";
constexpr const char* kLoginName = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";
// The bus is read at most this often.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// How long the connecting thread waits for the bus's answers.
constexpr int kBusTimeoutMs = 5000;

// Both libraries' default handlers print, and ICE's ends the process when a session manager
// goes away: losing either service is normal here.
void QuietIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) noexcept {}
void QuietIceIoError(IceConn) noexcept {}
void QuietSmcError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) noexcept {}

// A zero timeout makes this a pure check. Hang-up and error count as readable too, so that the
// caller goes on to read, sees the failure and closes the connection instead of leaving a dead one
// open.
bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Builds a match rule that admits only signals from the login manager's name; body supplies the
// remaining key='value' pairs, separated by commas and without a leading one.
std::string Rule(const std::string& body) { return std::string("type='signal',sender='") + kLoginName + "'," + body; }

}  // namespace

// Escapes byte by byte, so "c2" stays "c2", while "2a-b" ends in "_32a_2db": the leading digit and
// the dash are escaped, the letters are not. An empty id becomes a lone underscore, since a path
// element can't be empty.
std::string LoginSessionPath(const std::string& session_id) {
    std::string path = std::string(kLoginPath) + "/session/";
    if (session_id.empty()) return path + "_";
    for (std::size_t i = 0; i < session_id.size(); ++i) {
        const auto c = static_cast<unsigned char>(session_id[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && i > 0)) {
            path.push_back(static_cast<char>(c));
        } else {
            // Room for the underscore, two hex digits and the terminating null; c is unsigned, so
            // a byte above 0x7f can't widen into more digits.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", c);
            path += escaped;
        }
    }
    return path;
}

// ICE's thread support and the handlers, which are process-wide, are set before the thread starts,
// because that thread may open an ICE connection at once. Without an XDG_SESSION_ID the session
// path stays empty, and lock and unlock are not listened for.
x11_session_services::x11_session_services(post_fn post) : post_(std::move(post)) {
    if (load_session_manager_libraries()) {
        IceInitThreads();
        IceSetErrorHandler(&QuietIceError);
        IceSetIOErrorHandler(&QuietIceIoError);
        SmcSetErrorHandler(&QuietSmcError);
    }
    if (const char* id = std::getenv("XDG_SESSION_ID"); id != nullptr && *id != '\0') {
        session_path_ = LoginSessionPath(id);
    }
    attempt_ = std::make_shared<connection_attempt>();
    // The thread holds its own share of the attempt and its own copy of the path, so both stay
    // valid if this object is destroyed first.
    connector_ = std::thread([attempt = attempt_, session_path = session_path_, client = this] {
        // A thread of its own: what fails while connecting reaches the program at its next call.
        GuardCallback([&] { Connect(*attempt, session_path, client); });
        // Finishing and the check for abandonment happen under one lock. The destructor sets
        // abandoned under the same lock, so either it sees the attempt finished and adopts it, or
        // this thread sees it abandoned and closes it.
        const std::lock_guard lock(attempt->mutex);
        attempt->finished = true;
        if (attempt->abandoned) CloseAttempt(*attempt);
        attempt->finished_signal.notify_all();
    });
}

// An attempt that finishes in time is adopted first, so its connections go through the same two
// close calls as those of a running service. The thread must be joined or detached on either path:
// destroying a joinable std::thread ends the process.
x11_session_services::~x11_session_services() {
    if (!adopted_ && connector_.joinable()) {
        std::unique_lock lock(attempt_->mutex);
        if (attempt_->finished_signal.wait_for(lock, kSessionServicesExitPatience,
                                               [this] { return attempt_->finished; })) {
            lock.unlock();
            adopt();
        } else {
            // A bus or session manager that does not answer holds up only its own thread.
            attempt_->abandoned = true;
            lock.unlock();
            connector_.detach();
        }
    }
    close_session_manager();
    close_bus();
}

// Closes whichever connections were made; either may be null. The connecting thread calls this
// with the attempt's mutex held, and only for an abandoned attempt.
void x11_session_services::CloseAttempt(connection_attempt& attempt) {
    if (attempt.session_manager != nullptr) SmcCloseConnection(attempt.session_manager, 0, nullptr);
    attempt.session_manager = nullptr;
    if (attempt.bus != nullptr) {
        dbus_connection_close(attempt.bus);
        dbus_connection_unref(attempt.bus);
    }
    attempt.bus = nullptr;
}

// Runs the two connections one after the other, and each may fail without stopping the other: a
// failure leaves its pointer in the attempt null, which the reading side takes as no service.
void x11_session_services::Connect(connection_attempt& attempt, const std::string& session_path, void* client) {
    DBusConnection*& bus = attempt.bus;
    DBusError error;
    // Without the client library there is no bus, as on a machine without a system bus.
    if (load_dbus_library()) {
        dbus_error_init(&error);
        // The address is read here each time: the library keeps the first one it saw for the
        // process's life.
        const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        // A private connection belongs to this object alone, so it may be closed outright; libdbus
        // forbids closing a shared one. Opening it does not introduce the program to the bus,
        // hence the separate registration below.
        bus = dbus_connection_open_private(address != nullptr && *address != '\0' ? address : kSystemBusAddress,
                                           &error);
        if (dbus_error_is_set(&error)) dbus_error_free(&error);
    }
    if (bus != nullptr && !dbus_bus_register(bus, &error)) {
        dbus_error_free(&error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (bus != nullptr) {
        // A bus that goes away must not take the program with it.
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        // With a null error argument libdbus sends the match request without waiting for the bus
        // to answer, so these rules cost no round trip.
        dbus_bus_add_match(bus,
                           Rule(std::string("interface='") + kManagerInterface + "',member='PrepareForSleep',path='" +
                                kLoginPath + "'")
                               .c_str(),
                           nullptr);
        if (!session_path.empty()) {
            dbus_bus_add_match(
                bus, Rule(std::string("interface='") + kSessionInterface + "',path='" + session_path + "'").c_str(),
                nullptr);
        }
        // Who the login manager is now, and when that changes: signals from anyone else are
        // not believed, even when sent to this program alone.
        dbus_bus_add_match(
            bus,
            (std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") + kLoginName +
             "'")
                .c_str(),
            nullptr);
        // Asked only after the NameOwnerChanged rule was sent: a change of owner after the answer
        // then arrives as a signal. In the other order a change between the two would go
        // unnoticed, and the new login manager's signals would be dropped.
        DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "GetNameOwner");
        const char* name = kLoginName;
        if (call != nullptr && dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kBusTimeoutMs, &error);
            const char* owner = nullptr;
            if (reply != nullptr && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID)) {
                attempt.login_owner = owner;
            }
            if (reply != nullptr) dbus_message_unref(reply);
            if (dbus_error_is_set(&error)) dbus_error_free(&error);
        }
        if (call != nullptr) dbus_message_unref(call);
    }

    // The null network list passed below makes the library take the address from SESSION_MANAGER
    // itself; the variable is tested here so that no connection is tried without one.
    if (const char* manager = std::getenv("SESSION_MANAGER");
        manager != nullptr && *manager != '\0' && load_session_manager_libraries()) {
        SmcCallbacks callbacks{};
        callbacks.save_yourself.callback = &SaveYourself;
        callbacks.save_yourself.client_data = client;
        callbacks.die.callback = &Die;
        callbacks.die.client_data = client;
        callbacks.save_complete.callback = &SaveComplete;
        callbacks.save_complete.client_data = client;
        callbacks.shutdown_cancelled.callback = &ShutdownCancelled;
        callbacks.shutdown_cancelled.client_data = client;
        char reason[256] = {};
        char* client_id = nullptr;
        attempt.session_manager = SmcOpenConnection(
            nullptr, client, SmProtoMajor, SmProtoMinor,
            SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
            &callbacks, nullptr, &client_id, sizeof reason, reason);
        if (client_id != nullptr) std::free(client_id);
    }
}

// Runs once, after finished was seen under the mutex, so the join is short and the fields can be
// read without the lock afterwards. The attempt's pointers are cleared because ownership moves
// here.
void x11_session_services::adopt() {
    connector_.join();
    adopted_ = true;
    bus_ = attempt_->bus;
    login_owner_ = std::move(attempt_->login_owner);
    session_manager_ = attempt_->session_manager;
    attempt_->bus = nullptr;
    attempt_->session_manager = nullptr;
}

// Calls within 10 ms of the last accepted one return at once. While the connecting thread is still
// busy, only the flag is checked, so a slow bus does not delay the caller.
void x11_session_services::poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_poll_ < kPollInterval) return;
    last_poll_ = now;
    if (!adopted_) {
        {
            const std::lock_guard lock(attempt_->mutex);
            if (!attempt_->finished) return;
        }
        adopt();
    }
    read_bus();
    read_session_manager();
}

void x11_session_services::read_bus() {
    if (bus_ == nullptr) return;
    // The zero timeout keeps this from blocking. A false result means the connection is gone;
    // otherwise the loop below empties the queue, and each popped message must be released here.
    if (!dbus_connection_read_write(bus_, 0)) {
        close_bus();
        return;
    }
    while (DBusMessage* message = dbus_connection_pop_message(bus_)) {
        handle_bus_message(message);
        dbus_message_unref(message);
    }
}

// Takes owner changes from the bus itself and other signals only from the login manager's current
// unique name. Match rules alone don't ensure this, since a message addressed directly to this
// connection arrives without matching one.
void x11_session_services::handle_bus_message(DBusMessage* message) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return;
    DBusError error;
    dbus_error_init(&error);
    if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char* name = nullptr;
        const char* old_owner = nullptr;
        const char* new_owner = nullptr;
        const char* sender = dbus_message_get_sender(message);
        if (sender != nullptr && std::strcmp(sender, "org.freedesktop.DBus") == 0 &&
            dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner,
                                  DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
            std::strcmp(name, kLoginName) == 0) {
            // The new owner is an empty string when the login manager leaves the bus; the empty
            // check further down then refuses its signals until another owner appears.
            login_owner_ = new_owner;
        }
        if (dbus_error_is_set(&error)) dbus_error_free(&error);
        return;
    }
    const char* sender = dbus_message_get_sender(message);
    if (sender == nullptr || login_owner_.empty() || login_owner_ != sender) return;
    const char* path = dbus_message_get_path(message);
    if (dbus_message_is_signal(message, kManagerInterface, "PrepareForSleep")) {
        dbus_bool_t sleeping = FALSE;
        if (path != nullptr && std::strcmp(path, kLoginPath) == 0 &&
            dbus_message_get_args(message, &error, DBUS_TYPE_BOOLEAN, &sleeping, DBUS_TYPE_INVALID)) {
            // PrepareForSleep carries true before the machine sleeps and false after it wakes, so
            // one signal gives both notifications.
            post_(sleeping ? lifecycle_kind::suspend : lifecycle_kind::resume);
        }
    } else if (!session_path_.empty() && path != nullptr && session_path_ == path &&
               dbus_message_get_args(message, &error, DBUS_TYPE_INVALID)) {
        if (dbus_message_is_signal(message, kSessionInterface, "Lock")) {
            post_(lifecycle_kind::lock);
        } else if (dbus_message_is_signal(message, kSessionInterface, "Unlock")) {
            post_(lifecycle_kind::unlock);
        }
    }
    if (dbus_error_is_set(&error)) dbus_error_free(&error);
}

void x11_session_services::close_bus() {
    if (bus_ == nullptr) return;
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
    bus_ = nullptr;
}

void x11_session_services::read_session_manager() {
    if (session_manager_ == nullptr) return;
    IceConn connection = SmcGetIceConnection(session_manager_);
    if (!Readable(IceConnectionNumber(connection))) return;
    const IceProcessMessagesStatus status = IceProcessMessages(connection, nullptr, nullptr);
    // Die only sets its flag, and the close waits until IceProcessMessages has returned: closing
    // inside the callback would free a connection the library is still working on.
    if (status != IceProcessMessagesSuccess || die_received_) close_session_manager();
}

void x11_session_services::close_session_manager() {
    if (session_manager_ == nullptr) return;
    SmcCloseConnection(session_manager_, 0, nullptr);
    session_manager_ = nullptr;
}

// The session manager's library calls these: nothing may unwind through it.
void x11_session_services::SaveYourself(SmcConn connection, SmPointer data, int, Bool shutdown, int, Bool) noexcept {
    auto* self = static_cast<x11_session_services*>(data);
    // Only a save on the way out is a query of the session's end; this program keeps no state
    // for the session manager to save, and never objects.
    if (shutdown) GuardCallback([&] { self->post_(lifecycle_kind::session_ending_query); });
    // Answered for every save request, with or without shutdown, because the session manager waits
    // for each client's reply before it goes on.
    SmcSaveYourselfDone(connection, True);
}

void x11_session_services::Die(SmcConn, SmPointer data) noexcept {
    auto* self = static_cast<x11_session_services*>(data);
    self->die_received_ = true;
    GuardCallback([&] { self->post_(lifecycle_kind::session_ending); });
}

void x11_session_services::SaveComplete(SmcConn, SmPointer) noexcept {}

void x11_session_services::ShutdownCancelled(SmcConn, SmPointer data) noexcept {
    GuardCallback([&] { static_cast<x11_session_services*>(data)->post_(lifecycle_kind::session_end_cancelled); });
}

}  // namespace nevrane
