// nevrane_hostile_client <window id>: another X client behaving badly towards a canvas program
// whose window is given and which owns CLIPBOARD. In turn it sends selection requests that name
// the program's own window as requestor, a MULTIPLE request of 10 000 pairs, 200 large
// requests whose pieces it never reads, requests naming destroyed and made-up windows, XDND
// messages out of order and from a made-up source, drops whose data never comes (answered
// with a SelectionNotify for another property), and 1 000 random client messages. Prints one
// line per step; exits 0 when the program answered what it must (every request, a refusal for
// each stalled drop, the clipboard's targets at the end), 1 otherwise.
#include "tools/x11_tool_support.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

Display* g_display = nullptr;
Window g_root = 0;

Atom Intern(const char* name) { return XInternAtom(g_display, name, False); }

Window MakeWindow() { return XCreateSimpleWindow(g_display, g_root, 0, 0, 1, 1, 0, 0, 0); }

void SendClientMessage(Window to, Atom type, std::initializer_list<long> items) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (const long item : items) event.xclient.data.l[i++] = item;
    XSendEvent(g_display, to, False, NoEventMask, &event);
}

// A selection request as the server would forward it, but sent straight to the owner: it can
// name any requestor at all.
void SendSelectionRequest(Window owner, Window requestor, Atom selection, Atom target, Atom property) {
    XEvent event{};
    event.xselectionrequest.type = SelectionRequest;
    event.xselectionrequest.owner = owner;
    event.xselectionrequest.requestor = requestor;
    event.xselectionrequest.selection = selection;
    event.xselectionrequest.target = target;
    event.xselectionrequest.property = property;
    event.xselectionrequest.time = CurrentTime;
    XSendEvent(g_display, owner, False, NoEventMask, &event);
}

// Reads events until `take` says it has what it waited for or the time is up; the requests for
// the XDND selection are never answered as asked, only with a notice for another property.
bool WaitFor(std::chrono::milliseconds patience, const std::function<bool(const XEvent&)>& take) {
    const auto deadline = clock_type::now() + patience;
    XFlush(g_display);
    while (clock_type::now() < deadline) {
        if (XPending(g_display) == 0) {
            struct timespec pause {0, 5'000'000};
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent(g_display, &event);
        if (event.type == SelectionRequest && event.xselectionrequest.selection == Intern("XdndSelection")) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent wrong{};
            wrong.xselection.type = SelectionNotify;
            wrong.xselection.requestor = request.requestor;
            wrong.xselection.selection = request.selection;
            wrong.xselection.target = request.target;
            wrong.xselection.property = XA_WM_NAME;
            wrong.xselection.time = request.time;
            XSendEvent(g_display, request.requestor, False, NoEventMask, &wrong);
            wrong.xselection.target = XA_STRING;
            wrong.xselection.property = request.property;
            XSendEvent(g_display, request.requestor, False, NoEventMask, &wrong);
            XFlush(g_display);
            continue;
        }
        if (take(event)) return true;
    }
    return false;
}

bool Step(const char* name, bool passed) {
    std::printf("%s %s\n", name, passed ? "ok" : "failed");
    std::fflush(stdout);
    return passed;
}

bool OwnWindowAsRequestor(Window owner, Window target) {
    const Atom clipboard = Intern("CLIPBOARD");
    for (const char* name : {"UTF8_STRING", "STRING", "TARGETS", "MULTIPLE", "TEXT"}) {
        SendSelectionRequest(owner, target, clipboard, Intern(name), Intern("WM_NAME"));
        SendSelectionRequest(owner, target, clipboard, Intern(name), Intern("NEVRANE_HOSTILE"));
    }
    XSync(g_display, False);
    return true;
}

bool ManyPairs(Window self) {
    const Atom pairs_property = Intern("NEVRANE_HOSTILE_PAIRS");
    std::vector<long> pairs;
    for (int i = 0; i < 10000; ++i) {
        pairs.push_back(static_cast<long>(Intern("UTF8_STRING")));
        pairs.push_back(static_cast<long>(Intern(("NEVRANE_HOSTILE_" + std::to_string(i % 50)).c_str())));
    }
    XChangeProperty(g_display, self, pairs_property, Intern("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    XConvertSelection(g_display, Intern("CLIPBOARD"), Intern("MULTIPLE"), pairs_property, self, CurrentTime);
    return WaitFor(std::chrono::seconds(10), [&](const XEvent& event) {
        return event.type == SelectionNotify && event.xselection.target == Intern("MULTIPLE");
    });
}

// 200 requests for the large text from 20 windows, ten properties each: every one is answered
// (in pieces, or refused), and no piece is ever taken.
bool StalledTransfers() {
    constexpr int kWindows = 20;
    constexpr int kPerWindow = 10;
    int answered = 0;
    int incremental = 0;
    for (int w = 0; w < kWindows; ++w) {
        const Window requestor = MakeWindow();
        for (int p = 0; p < kPerWindow; ++p) {
            const std::string property = "NEVRANE_HOSTILE_INCR_" + std::to_string(p);
            XConvertSelection(g_display, Intern("CLIPBOARD"), Intern("UTF8_STRING"), Intern(property.c_str()), requestor,
                              CurrentTime);
        }
    }
    WaitFor(std::chrono::seconds(20), [&](const XEvent& event) {
        if (event.type != SelectionNotify || event.xselection.target != Intern("UTF8_STRING")) return false;
        ++answered;
        if (event.xselection.property != None) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(g_display, event.xselection.requestor, event.xselection.property, 0, 1, False,
                               AnyPropertyType, &type, &format, &count, &remaining, &data);
            if (type == Intern("INCR")) ++incremental;
            if (data != nullptr) XFree(data);
        }
        return answered == kWindows * kPerWindow;
    });
    std::printf("transfers answered %d incremental %d\n", answered, incremental);
    return answered == kWindows * kPerWindow;
}

bool GoneWindows(Window owner) {
    const Window gone = MakeWindow();
    XDestroyWindow(g_display, gone);
    XSync(g_display, False);
    const Atom clipboard = Intern("CLIPBOARD");
    for (const Window requestor : {gone, Window{0x1fffff0}, Window{0x7ffffff}}) {
        for (const char* target : {"UTF8_STRING", "TARGETS", "MULTIPLE", "STRING"}) {
            for (int i = 0; i < 20; ++i) {
                SendSelectionRequest(owner, requestor, clipboard, Intern(target), Intern("NEVRANE_HOSTILE"));
            }
        }
    }
    XSync(g_display, False);
    return true;
}

bool OutOfOrderDrags(Window target) {
    const Window bogus = 0x1fffff0;
    const long copy = static_cast<long>(Intern("XdndActionCopy"));
    const long uri_list = static_cast<long>(Intern("text/uri-list"));
    SendClientMessage(target, Intern("XdndPosition"), {static_cast<long>(bogus), 0, 0, CurrentTime, copy});
    SendClientMessage(target, Intern("XdndDrop"), {static_cast<long>(bogus), 0, CurrentTime});
    SendClientMessage(target, Intern("XdndLeave"), {static_cast<long>(bogus)});
    // The type list in a property of a window that does not exist.
    SendClientMessage(target, Intern("XdndEnter"), {static_cast<long>(bogus), (5L << 24) | 1, 0, 0, 0});
    SendClientMessage(target, Intern("XdndEnter"), {static_cast<long>(bogus), 5L << 24, uri_list, 0, 0});
    SendClientMessage(target, Intern("XdndPosition"), {static_cast<long>(bogus), 0, 0, CurrentTime, copy});
    SendClientMessage(target, Intern("XdndDrop"), {static_cast<long>(bogus), 0, CurrentTime});
    SendClientMessage(target, Intern("XdndFinished"), {static_cast<long>(bogus), 1, copy});
    XSync(g_display, False);
    return true;
}

// Waits for the target's XdndFinished to this source; its accepted flag, or -1 without one.
int FinishedFlag(Window source, std::chrono::milliseconds patience) {
    int accepted = -1;
    WaitFor(patience, [&](const XEvent& event) {
        if (event.type != ClientMessage || event.xclient.window != source ||
            event.xclient.message_type != Intern("XdndFinished")) {
            return false;
        }
        accepted = static_cast<int>(event.xclient.data.l[1] & 1);
        return true;
    });
    return accepted;
}

void EnterAndDrop(Window target, Window source) {
    XSetSelectionOwner(g_display, Intern("XdndSelection"), source, CurrentTime);
    SendClientMessage(target, Intern("XdndEnter"),
                      {static_cast<long>(source), 5L << 24, static_cast<long>(Intern("text/uri-list")), 0, 0});
    SendClientMessage(target, Intern("XdndPosition"),
                      {static_cast<long>(source), 0, (10 << 16) | 10, CurrentTime,
                       static_cast<long>(Intern("XdndActionCopy"))});
    SendClientMessage(target, Intern("XdndDrop"), {static_cast<long>(source), 0, CurrentTime});
    XFlush(g_display);
}

// A drop whose data never comes is refused when the next drag enters; the next one is refused
// when the target stops waiting.
bool StalledDrops(Window target) {
    const Window first = MakeWindow();
    const Window second = MakeWindow();
    EnterAndDrop(target, first);
    WaitFor(std::chrono::milliseconds(300), [](const XEvent&) { return false; });
    EnterAndDrop(target, second);
    const int first_flag = FinishedFlag(first, std::chrono::seconds(2));
    const auto waited_from = clock_type::now();
    const int second_flag = FinishedFlag(second, std::chrono::seconds(10));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - waited_from);
    std::printf("stalled drops finished %d %d (second after %lld ms)\n", first_flag, second_flag,
                static_cast<long long>(waited.count()));
    return first_flag == 0 && second_flag == 0;
}

bool RandomMessages(Window target) {
    std::mt19937 random(24);
    std::vector<Atom> types;
    for (const char* name : {"XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
                             "_NET_WM_STATE", "_XIM_PROTOCOL", "_NET_WM_PING", "NEVRANE_HOSTILE"}) {
        types.push_back(Intern(name));
    }
    for (int i = 0; i < 1000; ++i) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        // Any atom but the window manager's protocols, whose close request is a real request.
        event.xclient.message_type = types[random() % types.size()];
        if (random() % 4 == 0) event.xclient.message_type = static_cast<Atom>(random() % 400 + 1);
        if (event.xclient.message_type == Intern("WM_PROTOCOLS")) continue;
        event.xclient.format = (random() % 5 == 0) ? 8 : 32;
        for (long& item : event.xclient.data.l) item = static_cast<long>(random());
        // Often a plausible source: one of the program's windows or a made-up one.
        if (random() % 2 == 0) event.xclient.data.l[0] = static_cast<long>(target + random() % 8);
        XSendEvent(g_display, target, False, NoEventMask, &event);
    }
    XSync(g_display, False);
    return true;
}

bool TargetsStillAnswered(Window self) {
    XConvertSelection(g_display, Intern("CLIPBOARD"), Intern("TARGETS"), Intern("NEVRANE_HOSTILE_TARGETS"), self,
                      CurrentTime);
    bool answered = false;
    WaitFor(std::chrono::seconds(10), [&](const XEvent& event) {
        if (event.type != SelectionNotify || event.xselection.target != Intern("TARGETS")) return false;
        answered = event.xselection.property != None;
        return true;
    });
    return answered;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nevrane_hostile_client <window id>\n");
        return 2;
    }
    const Window target = x11_tool::window_argument("nevrane_hostile_client", argv[1]);
    g_display = x11_tool::open_display("nevrane_hostile_client");
    g_root = DefaultRootWindow(g_display);
    const Window owner = XGetSelectionOwner(g_display, Intern("CLIPBOARD"));
    if (owner == None) {
        std::fprintf(stderr, "nevrane_hostile_client: nobody owns CLIPBOARD\n");
        return 1;
    }
    const Window self = MakeWindow();
    bool passed = Step("own-window-requestor", OwnWindowAsRequestor(owner, target));
    passed = Step("multiple-10000-pairs", ManyPairs(self)) && passed;
    passed = Step("stalled-transfers", StalledTransfers()) && passed;
    passed = Step("gone-requestors", GoneWindows(owner)) && passed;
    passed = Step("out-of-order-drags", OutOfOrderDrags(target)) && passed;
    passed = Step("stalled-drops", StalledDrops(target)) && passed;
    passed = Step("random-client-messages", RandomMessages(target)) && passed;
    passed = Step("targets-after", TargetsStillAnswered(self)) && passed;
    XCloseDisplay(g_display);
    return passed ? 0 : 1;
}
