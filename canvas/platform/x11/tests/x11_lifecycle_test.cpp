// Lifecycle notifications on a private X server: activation from the focus of the program's
// windows, suspend/resume/lock/unlock from a login manager on a private bus, and the end of
// the session from a small X session manager.
#include "nevrane/canvas/canvas.h"
#include "canvas/services/lifecycle_record.h"
#include "canvas/platform/x11/services/x11_session_services.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nevrane {
namespace {

// Sets an environment variable for the scope and puts the old value back afterwards.
class environment_scope {
public:
    // Keeps the pointer to the name, not a copy, so the name has to outlive the scope. The callers
    // here pass string literals.
    environment_scope(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may refer to storage that setenv replaces.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~environment_scope() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            // A variable that was absent is removed again rather than left empty, since getenv
            // tells the two apart.
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class X11LifecycleTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        // The record is reached through a free function and outlives the fixture, so it is emptied
        // once the base class has finished its own setup.
        LifecycleRecord() = {};
    }
    void TearDown() override {
        X11CanvasTest::TearDown();
        // Emptied after the base class is done, so that whatever was recorded during its teardown
        // goes too.
        LifecycleRecord() = {};
    }
    // An ASSERT returns only from the function it stands in: when the focus never comes, the
    // failure is recorded but the caller carries on.
    void OpenFocusedWindow() {
        OpenWindow("lifecycle", 0);
        ASSERT_TRUE(PumpUntil([&] { return TestWindow().focused; }));
    }
    // Pumps until the record holds this notification as its newest.
    bool PumpUntilRecorded(int kind, std::uint64_t parameter, int seconds = 10) {
        return PumpUntil(
            [&] {
                // Only kind and parameter are compared, not the count, so a record left by an
                // earlier notification of the same sort also matches. Where that matters, the
                // tests compare counts.
                const lifecycle_state state = ReadLifecycleRecord();
                return state.kind == kind && state.parameter == parameter;
            },
            seconds);
    }
};

TEST_F(X11LifecycleTest, ActivationFollowsTheFocusOfTheProgramsWindowsAsAWhole) {
    OpenFocusedWindow();
    ASSERT_TRUE(PumpUntilRecorded(lifecycle_activate_application, 1));
    lifecycle_state state = ReadLifecycleRecord();
    EXPECT_TRUE(state.flag);
    EXPECT_EQ(state.window_id, TestWindow().id);
    // Taken while the activation is the newest entry: the wait below needs a higher count, so it
    // cannot end on this same record.
    const std::uint64_t count = state.count;
    // Another program's window takes it: deactivated.
    Display* dpy = observer();
    const Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(dpy, other);
    XSync(dpy, False);
    ASSERT_TRUE(PumpUntil([&] {
        // Asked again in every round, which changes nothing once the window has the focus and
        // takes it back if it has moved meanwhile.
        XSetInputFocus(dpy, other, RevertToParent, CurrentTime);
        XSync(dpy, False);
        return ReadLifecycleRecord().count > count;
    }));
    state = ReadLifecycleRecord();
    EXPECT_EQ(state.kind, lifecycle_activate_application);
    EXPECT_EQ(state.parameter, 0u);
    EXPECT_FALSE(state.flag);
    XDestroyWindow(dpy, other);
}

// A child process with its standard input and output on pipes; ended by process id.
struct child_process {
    pid_t pid = -1;
    FILE* input = nullptr;
    FILE* output = nullptr;

    // Runs argv[0] through execv, which searches no PATH, so it has to be a full path. If a pipe
    // cannot be made, pid stays -1 and both streams stay null, and ReadLine then gives an empty
    // string.
    explicit child_process(const std::vector<std::string>& argv) {
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            // The child lets go of the parent's ends. If it kept the write end of its own input,
            // it would never see end of file there after the parent closes its side.
            close(to_child[1]);
            close(from_child[0]);
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            // execv finds the end of the arguments by this null pointer.
            args.push_back(nullptr);
            execv(args[0], args.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child copied from the test process. The parent then sees the pipe end, and
            // its first ReadLine gives an empty string.
            _exit(127);
        }
        // The parent gives up the child's ends. With from_child[1] still open here, ReadLine would
        // wait forever on a child that has already died.
        close(to_child[0]);
        close(from_child[1]);
        input = fdopen(to_child[1], "w");
        output = fdopen(from_child[0], "r");
    }
    ~child_process() {
        if (input != nullptr) fclose(input);
        if (output != nullptr) fclose(output);
        // The test on pid matters: kill with -1 would signal every process the user may signal.
        // The wait afterwards leaves no zombie behind.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // Blocks until a whole line or the end of the output. A line longer than 1023 characters comes
    // back in pieces, and an empty result can mean an empty line, the end of the output or a child
    // that never started.
    std::string ReadLine() {
        char line[1024] = {};
        if (output == nullptr || fgets(line, sizeof line, output) == nullptr) return "";
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    void Send(const std::string& line) {
        std::fputs((line + "\n").c_str(), input);
        // A stream on a pipe is buffered in full, so without the flush a short command would stay
        // in this process. The input stream must exist, which the callers establish by checking a
        // first ReadLine.
        std::fflush(input);
    }
};

TEST_F(X11LifecycleTest, TheLoginManagerOnTheSystemBusDrivesSuspendResumeLockAndUnlock) {
    if (access("/usr/bin/dbus-daemon", X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import dbus' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "dbus-daemon and Debian's python3-dbus are needed";
    }
    // The daemon prints its address on descriptor 1, the pipe that ReadLine reads. Without forking
    // it stays the process whose id is held here, so the destructor ends the right one.
    child_process daemon({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"});
    const std::string address = daemon.ReadLine();
    ASSERT_FALSE(address.empty());
    const std::string session_path = "/org/freedesktop/login1/session/c7";
    child_process manager({"/usr/bin/python3", NEVRANE_FAKE_LOGIN_MANAGER, address, session_path});
    ASSERT_EQ(manager.ReadLine(), "ready");

    // Both variables are set before the window opens, so that the background connection finds the
    // private bus, and session c7 matches the path given to the manager.
    environment_scope bus("DBUS_SYSTEM_BUS_ADDRESS", address);
    environment_scope session("XDG_SESSION_ID", "c7");
    OpenFocusedWindow();
    // The program connects in the background: say it until it is heard.
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Each round may send one more "sleep", so several suspends can end up recorded. The
            // zero seconds below keep a round short, and the count is not looked at until later.
            manager.Send("sleep");
            return PumpUntilRecorded(lifecycle_power, power_suspend, 0);
        },
        15));
    lifecycle_state state = ReadLifecycleRecord();
    EXPECT_FALSE(state.flag);
    EXPECT_EQ(state.window_id, TestWindow().id);

    struct step {
        const char* command;
        int kind;
        std::uint64_t parameter;
        bool flag;
    };
    // The flag is true for the notifications that bring the session back, resume and unlock, and
    // false for lock, as it was for suspend. Each step differs from the one before in kind or
    // parameter, so no wait ends on an old record.
    const step steps[] = {
        {"wake", lifecycle_power, power_resume_suspend, true},
        {"lock", lifecycle_session_change, session_lock, false},
        {"unlock", lifecycle_session_change, session_unlock, true},
    };
    for (const step& s : steps) {
        manager.Send(s.command);
        ASSERT_TRUE(PumpUntilRecorded(s.kind, s.parameter)) << s.command;
        EXPECT_EQ(ReadLifecycleRecord().flag, s.flag) << s.command;
    }

    // Wrong arguments, another session and another sender are ignored: only the marker after
    // them is recorded.
    const std::uint64_t count = ReadLifecycleRecord().count;
    manager.Send("bad-sleep");
    manager.Send("other-lock");
    manager.Send("impostor-sleep");
    manager.Send("lock");
    ASSERT_TRUE(PumpUntilRecorded(lifecycle_session_change, session_lock));
    // Further pumps give a late stray its chance to arrive. Had unlock left the count at 9, the
    // marker alone makes it 10, while one heeded stray would make it 11.
    for (int i = 0; i < 20; ++i) PumpMessages();
    EXPECT_EQ(ReadLifecycleRecord().count, count + 1);
    EXPECT_EQ(ReadLifecycleRecord().kind, lifecycle_session_change);
}

// An X session manager with just what the test needs: it registers one client, asks it to
// save on the way out, and tells it to die.
class test_session_manager {
public:
    // Any failure returns early and leaves the address empty, which the fixture checks. The
    // library keeps this pointer to hand to NewClient, so the object must stay where it is.
    test_session_manager() {
        char error[256] = {};
        if (!SmsInitialize("nevrane-test", "1", &NewClient, this, &AnyHost, sizeof error, error)) return;
        if (!IceListenForConnections(&listener_count_, &listeners_, sizeof error, error)) return;
        for (int i = 0; i < listener_count_; ++i) {
            // A host check is asked for at two levels, by the ICE listener here and by the session
            // protocol set up above. AnyHost agrees at both, so a client without authentication
            // data gets in.
            IceSetHostBasedAuthProc(listeners_[i], &AnyHost);
            char* id = IceGetListenConnectionString(listeners_[i]);
            const std::string entry = id;
            std::free(id);
            // Only the local transports: the TCP listener would accept anyone on the network.
            if (entry.rfind("local/", 0) == 0 || entry.rfind("unix/", 0) == 0) {
                // Entries are joined by commas, the form SESSION_MANAGER takes: "local/a" and
                // "unix/b" become "local/a,unix/b".
                address_ += (address_.empty() ? "" : ",") + entry;
            }
        }
    }
    ~test_session_manager() {
        // The connection goes before the listeners, and a second call finds no connection and does
        // nothing.
        Disappear();
        if (listeners_ != nullptr) IceFreeListenObjs(listener_count_, listeners_);
    }
    const std::string& address() const { return address_; }

    // Accepts and reads what arrived, without waiting.
    void Serve() {
        for (int i = 0; i < listener_count_; ++i) {
            // Accepting would block with no client waiting, so the descriptor is asked first.
            if (!Readable(IceGetListenConnectionNumber(listeners_[i]))) continue;
            IceAcceptStatus status;
            IceConn accepted = IceAcceptConnection(listeners_[i], &status);
            if (accepted != nullptr) ice_ = accepted;
        }
        if (ice_ != nullptr && Readable(IceConnectionNumber(ice_))) {
            // The callbacks below, NewClient and Register among them, run inside this call. The
            // handshake takes several messages in both directions, so Serve has to be called again
            // and again while the program is pumped.
            switch (IceProcessMessages(ice_, nullptr, nullptr)) {
                case IceProcessMessagesSuccess:
                    break;
                case IceProcessMessagesConnectionClosed:  // already freed by the library
                    ice_ = nullptr;
                    break;
                case IceProcessMessagesIOError:
                    // After an I/O error the connection still belongs to the caller, unlike in the
                    // case above, and must be closed here.
                    EndConnection();
                    break;
            }
        }
    }
    // Needs a connected client: client_ is null until NewClient has run. The same holds for the
    // two calls below.
    void SaveYourselfForShutdown() { SmsSaveYourself(client_, SmSaveLocal, True, SmInteractStyleNone, False); }
    void ShutdownCancelled() { SmsShutdownCancelled(client_); }
    void Die() { SmsDie(client_); }
    // Gone without a word, as when the session manager crashes: the client sees the end of the
    // stream, and nothing more is sent while the connection's memory is given back.
    void Disappear() {
        if (ice_ == nullptr) return;
        ::shutdown(IceConnectionNumber(ice_), SHUT_RDWR);
        EndConnection();
    }

    // Set by Register during Serve, so it changes only while Serve is being called.
    bool registered = false;
    int saves_done = 0;

private:
    void EndConnection() {
        if (client_ != nullptr) SmsCleanUp(client_);
        client_ = nullptr;
        // With negotiation on, IceCloseConnection could ask the other side first and leave the
        // connection open until it answers.
        IceSetShutdownNegotiation(ice_, False);
        IceCloseConnection(ice_);
        ice_ = nullptr;
    }
    static bool Readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        // A positive result also covers a hang-up, which poll reports unasked. Serve therefore
        // notices a closed stream too.
        return ::poll(&entry, 1, 0) > 0;
    }
    static Bool AnyHost(char*) { return True; }
    // Returning 1 accepts the client. The mask names the callbacks filled in below, so a new
    // callback needs its bit as well.
    static Status NewClient(SmsConn connection, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks, char**) {
        auto* self = static_cast<test_session_manager*>(data);
        self->client_ = connection;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        callbacks->register_client = {&Register, data};
        callbacks->interact_request = {[](SmsConn, SmPointer, int) {}, data};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, data};
        callbacks->save_yourself_phase2_request = {[](SmsConn, SmPointer) {}, data};
        callbacks->save_yourself_done = {
            [](SmsConn, SmPointer me, Bool) { ++static_cast<test_session_manager*>(me)->saves_done; }, data};
        callbacks->close_connection = {[](SmsConn closing, SmPointer me, int count, char** reasons) {
                                           // The reasons are handed over to the callback, which
                                           // has to free them.
                                           SmFreeReasons(count, reasons);
                                           // Freed once the message being processed is done with.
                                           IceConn ice = SmsGetIceConnection(closing);
                                           // The ICE connection was fetched first because this
                                           // call frees the object it is read from. ice_ is left
                                           // alone: Serve clears it when the library reports the
                                           // connection closed.
                                           SmsCleanUp(closing);
                                           static_cast<test_session_manager*>(me)->client_ = nullptr;
                                           IceSetShutdownNegotiation(ice, False);
                                           IceCloseConnection(ice);
                                       },
                                       data};
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp** properties) {
                                         for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
                                         // Both the properties and the array holding them belong
                                         // to the callback.
                                         std::free(properties);
                                     },
                                     data};
        // SmFreeReasons frees an array of strings, which is just what the names are.
        callbacks->delete_properties = {
            [](SmsConn, SmPointer, int count, char** names) { SmFreeReasons(count, names); }, data};
        // An empty list is still an answer, so a client that asks is not left waiting.
        callbacks->get_properties = {[](SmsConn asking, SmPointer) { SmsReturnProperties(asking, 0, nullptr); }, data};
        return 1;
    }
    static Status Register(SmsConn connection, SmPointer data, char* previous_id) {
        // Null for a client that is new to the session, which free accepts.
        std::free(previous_id);
        char* id = SmsGenerateClientID(connection);  // the reply keeps a copy
        SmsRegisterClientReply(connection, id);
        std::free(id);
        static_cast<test_session_manager*>(data)->registered = true;
        return 1;
    }

    IceListenObj* listeners_ = nullptr;
    int listener_count_ = 0;
    std::string address_;
    IceConn ice_ = nullptr;
    // Lives on top of ice_, so it is cleaned up before ice_ is closed.
    SmsConn client_ = nullptr;
};

class X11SessionManagerTest : public X11LifecycleTest {
protected:
    void SetUp() override {
        X11LifecycleTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be checked here.
        if (IsSkipped()) return;
        ASSERT_FALSE(manager.address().empty()) << "the session manager did not start";
        // Needed only until the client has registered; the old value is back when SetUp returns.
        environment_scope address("SESSION_MANAGER", manager.address());
        OpenFocusedWindow();
        ASSERT_TRUE(PumpUntil([&] {
            // The manager is served from the test's own thread, so without this call in each round
            // the handshake would stall.
            manager.Serve();
            return manager.registered;
        }));
    }
    bool PumpAndServeUntil(int kind, std::uint64_t parameter) {
        return PumpUntil([&] {
            manager.Serve();
            const lifecycle_state state = ReadLifecycleRecord();
            return state.kind == kind && state.parameter == parameter;
        });
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it outlasts the
    // window.
    test_session_manager manager;
};

TEST_F(X11SessionManagerTest, ASaveOnTheWayOutQueriesTheEndAndDieEndsTheSession) {
    manager.SaveYourselfForShutdown();
    ASSERT_TRUE(PumpAndServeUntil(lifecycle_query_end_session, 0));
    EXPECT_FALSE(ReadLifecycleRecord().flag);
    EXPECT_EQ(ReadLifecycleRecord().window_id, TestWindow().id);
    // The record changes before the client's reply has been read, so serving goes on until the
    // reply is counted.
    ASSERT_TRUE(PumpUntil([&] {
        manager.Serve();
        return manager.saves_done == 1;
    }));

    manager.ShutdownCancelled();
    ASSERT_TRUE(PumpAndServeUntil(lifecycle_end_session, 0));
    EXPECT_TRUE(ReadLifecycleRecord().flag);

    // The newest record is now an end of session, so the wait for the query can end only on a new
    // one.
    manager.SaveYourselfForShutdown();
    ASSERT_TRUE(PumpAndServeUntil(lifecycle_query_end_session, 0));
    manager.Die();
    ASSERT_TRUE(PumpAndServeUntil(lifecycle_end_session, 1));
    EXPECT_FALSE(ReadLifecycleRecord().flag);
    EXPECT_TRUE(TestWindow().open);  // the program decides itself when to go
}

TEST_F(X11SessionManagerTest, ASessionManagerThatDisappearsIsForgottenQuietly) {
    const std::uint64_t count = ReadLifecycleRecord().count;
    manager.Disappear();
    // Thirty rounds of 10 ms give the program about 300 ms to meet the end of the stream.
    for (int i = 0; i < 30; ++i) {
        PumpMessages();
        SleepCancellable(10);
    }
    EXPECT_TRUE(TestWindow().open);
    EXPECT_EQ(ReadLifecycleRecord().count, count);
}

}  // namespace
}  // namespace nevrane

namespace nevrane {
namespace {

// A bus that takes the connection and then never says a word: the library would wait for its
// greeting for as long as its own timeouts allow, many seconds.
TEST(SessionServicesEnd, ABusThatNeverAnswersDoesNotHoldUpTheEnd) {
    // The process id keeps test runs side by side from sharing a socket.
    const std::string path = "/tmp/nevrane-silent-bus-" + std::to_string(getpid());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // bind fails if a file of that name is left over from an earlier run.
    unlink(path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Nothing ever calls accept: the kernel completes connections from the backlog, so the client
    // connects and then gets no reply.
    ASSERT_EQ(listen(listener, 4), 0);
    {
        environment_scope bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path);
        environment_scope session("SESSION_MANAGER", "");
        std::optional<x11_session_services> services;
        services.emplace([](lifecycle_kind) {});
        // Long enough for the connecting thread to be waiting on the silent bus.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        services->poll();
        const auto before = std::chrono::steady_clock::now();
        // Only the destructor is timed; the optional lets it run at this point.
        services.reset();
        const auto ending = std::chrono::steady_clock::now() - before;
        // The patience is a tenth of a second; far below anything the bus library would wait.
        EXPECT_LT(ending, std::chrono::seconds(1));
    }
    // The abandoned connection fails once the bus goes, and its thread closes it.
    close(listener);
    // Closing a Unix socket leaves its file in place.
    unlink(path.c_str());
}

TEST(LoginSessionPath, EscapesAsTheBusDoes) {
    EXPECT_EQ(LoginSessionPath("c7"), "/org/freedesktop/login1/session/c7");
    EXPECT_EQ(LoginSessionPath("2"), "/org/freedesktop/login1/session/_32");
    // Bytes other than letters and digits become an underscore and two hex digits: "-" is 2d and
    // "_" is 5f. A digit is escaped only in first place, so "2" turns into _32 above while the 9
    // here stays.
    EXPECT_EQ(LoginSessionPath("a-b_9"), "/org/freedesktop/login1/session/a_2db_5f9");
    EXPECT_EQ(LoginSessionPath(""), "/org/freedesktop/login1/session/_");
}

}  // namespace
}  // namespace nevrane
