// Delayed clipboard text on a private X server, read by xclip and xsel: converted once on
// request, large texts in pieces, another owner ending the offer, and a clipboard manager
// keeping the text when the window goes.
#include "nevrane/canvas/canvas.h"
#include "canvas/services/clipboard_offer.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nevrane {
namespace {

// A command run beside the test, which keeps pumping while it waits for the answer.
class background_command {
public:
    // The thread starts while the object is being constructed and writes to its members through
    // this. thread_ is declared last so that output_, status_ and done_ exist before it runs;
    // moving it up would break that.
    explicit background_command(std::string command)
        : thread_([this, command = std::move(command)] {
              FILE* pipe = popen(command.c_str(), "r");
              if (pipe != nullptr) {
                  char buffer[65536];
                  std::size_t count = 0;
                  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output_.append(buffer, count);
                  // pclose gives a wait status, not the plain exit code, so the tests only compare
                  // it with 0. If popen fails, status_ stays -1.
                  status_ = pclose(pipe);
              }
              // Set last: a reader that sees done() true also sees the finished output_ and
              // status_, which have no lock of their own. Ask for them only after that.
              done_ = true;
          }) {}
    ~background_command() { thread_.join(); }
    bool done() const { return done_; }
    const std::string& output() const { return output_; }
    int status() const { return status_; }

private:
    std::string output_;
    int status_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class X11ClipboardTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // here.
        if (IsSkipped()) return;
        // The offer is state that outlives one test; clearing it here and in TearDown lets each
        // test count rendered and released from zero.
        ClipboardOffer() = {};
        if (std::system("command -v xclip >/dev/null && command -v xsel >/dev/null") != 0) {
            GTEST_SKIP() << "xclip and xsel are needed";
        }
        OpenWindow("clipboard", 0);
        display_ = DisplayString(observer());
    }
    void TearDown() override {
        X11CanvasTest::TearDown();
        ClipboardOffer() = {};
    }
    // Runs the command with the private display and pumps until it ends.
    std::string Read(const std::string& command, int* status = nullptr) {
        // The program itself answers the command, so it has to pump while the command runs on its
        // own thread. The 20 seconds of timeout are shorter than the 25 of the wait, so a stuck
        // command is ended first.
        background_command reader("DISPLAY=" + display_ + " timeout 20 " + command + " 2>/dev/null");
        EXPECT_TRUE(PumpUntil([&] { return reader.done(); }, 25)) << command;
        while (!reader.done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (status != nullptr) *status = reader.status();
        return reader.output();
    }
    std::string display_;
};

TEST_F(X11ClipboardTest, OtherClientsReadTheTextConvertedOnceOnRequest) {
    const std::string text = "nevrane clipboard \xC3\xBC \xE2\x82\xAC";
    ASSERT_TRUE(OfferClipboardText(text));
    PumpMessages();
    EXPECT_EQ(ReadClipboardOffer().rendered, 0u);

    const std::string targets = Read("xclip -o -selection clipboard -t TARGETS");
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_NE(targets.find("STRING"), std::string::npos);
    EXPECT_EQ(ReadClipboardOffer().rendered, 0u);  // the list needs no text

    EXPECT_EQ(Read("xclip -o -selection clipboard -t UTF8_STRING"), text);
    EXPECT_EQ(Read("xsel --clipboard --output"), text);
    // STRING is Latin-1: the ü becomes the single byte FC, and the euro sign, which has no place
    // there, becomes a question mark. Although this is the third read of the text and a second
    // target, rendered is still 1 below.
    EXPECT_EQ(Read("xclip -o -selection clipboard -t STRING"), "nevrane clipboard \xFC ?");
    const clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.rendered, 1u);
    EXPECT_EQ(state.last_event, clipboard_event_rendered);

    int status = 0;
    EXPECT_EQ(Read("xclip -o -selection clipboard -t image/png", &status), "");
    EXPECT_NE(status, 0);
    EXPECT_EQ(Read("xclip -o -selection clipboard -t UTF8_STRING"), text);  // still offered
}

TEST_F(X11ClipboardTest, ALargeTextArrivesWholeInPieces) {
    std::string text(3'000'000, 'x');
    // A letter every 997 bytes, from a to z and round again: index 0 is a, 997 is b, 25922 is a
    // once more. Pieces out of order would then change the text even where its length stays right.
    for (std::size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('a' + (i / 997) % 26);
    ASSERT_TRUE(OfferClipboardText(text));
    const std::string read = Read("xclip -o -selection clipboard -t UTF8_STRING");
    EXPECT_EQ(read.size(), text.size());
    // Compared as a bool so that a failure does not print both texts of 3 MB.
    EXPECT_TRUE(read == text);
    EXPECT_EQ(ReadClipboardOffer().rendered, 1u);
}

TEST_F(X11ClipboardTest, ARequestorVanishingMidTransferLeavesTheOfferIntact) {
    ASSERT_TRUE(OfferClipboardText(std::string(1'000'000, 'q')));
    Display* dpy = observer();
    const Window requestor = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom property = XInternAtom(dpy, "VANISHING", False);
    // The test plays the requestor by hand here, since xclip would take the text to the end.
    XConvertSelection(dpy, clipboard, XInternAtom(dpy, "UTF8_STRING", False), property, requestor, CurrentTime);
    XSync(dpy, False);
    XEvent event{};
    ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(dpy, requestor, SelectionNotify, &event) == True; }));
    EXPECT_EQ(event.xselection.property, property);
    // Gone before taking a single piece.
    XDestroyWindow(dpy, requestor);
    XSync(dpy, False);
    for (int i = 0; i < 20; ++i) PumpMessages();
    EXPECT_TRUE(ReadClipboardOffer().active);
    EXPECT_EQ(Read("xclip -o -selection clipboard -t UTF8_STRING").size(), 1'000'000u);
}

TEST_F(X11ClipboardTest, AMultipleRequestNamesTargetsInPairsUpToALimit) {
    ASSERT_TRUE(OfferClipboardText("pairs"));
    Display* dpy = observer();
    const Window requestor = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom multiple = XInternAtom(dpy, "MULTIPLE", False);
    const Atom atom_pair = XInternAtom(dpy, "ATOM_PAIR", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom unknown = XInternAtom(dpy, "image/png", False);
    const Atom text_property = XInternAtom(dpy, "PAIR_TEXT", False);
    const Atom unknown_property = XInternAtom(dpy, "PAIR_UNKNOWN", False);
    const Atom request = XInternAtom(dpy, "PAIRS", False);
    // Writes the pairs to a property on the requestor, asks for MULTIPLE with that property, and
    // returns the property named in the answer; None means the whole request was refused. Xlib
    // takes 32-bit items as longs, and Atom is an unsigned long, so the vector can be passed as it
    // stands.
    auto ask = [&](const std::vector<Atom>& pairs) {
        XChangeProperty(dpy, requestor, request, atom_pair, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
        XConvertSelection(dpy, clipboard, multiple, request, requestor, CurrentTime);
        XSync(dpy, False);
        XEvent event{};
        EXPECT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(dpy, requestor, SelectionNotify, &event) == True; }));
        return event.xselection.property;
    };
    // Even places hold the target and odd ones the property for its result. One unknown target
    // does not fail the request.
    EXPECT_EQ(ask({utf8, text_property, unknown, unknown_property}), request);
    std::optional<std::string> text;
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The length is in units of four bytes, so up to 4096 bytes are read. A property that was
        // not written gives null data; text then stays empty and fails the comparison below.
        XGetWindowProperty(dpy, requestor, text_property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data);
        if (data != nullptr) {
            text = std::string(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        XGetWindowProperty(dpy, requestor, request, 0, 1024, False, atom_pair, &type, &format, &count, &remaining,
                           &data);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(count, 4u);
        // Items of format 32 come back as longs, even where a long has 64 bits, so a cast to a
        // 32-bit type would read the wrong places.
        const auto* answered = reinterpret_cast<const unsigned long*>(data);
        EXPECT_EQ(answered[1], text_property);
        EXPECT_EQ(answered[3], static_cast<unsigned long>(None));  // the unknown target was refused
        XFree(data);
    }
    EXPECT_EQ(text, "pairs");

    // Far more pairs than any client needs: refused whole, and the offer stays.
    std::vector<Atom> many;
    // 500 pairs make 1000 atoms. Each pair alone would be valid, so only their number can be the
    // reason for the refusal.
    for (int i = 0; i < 500; ++i) {
        many.push_back(utf8);
        many.push_back(text_property);
    }
    EXPECT_EQ(ask(many), static_cast<Atom>(None));
    EXPECT_TRUE(ReadClipboardOffer().active);
    EXPECT_EQ(Read("xclip -o -selection clipboard -t UTF8_STRING"), "pairs");
    XDestroyWindow(dpy, requestor);
}

TEST_F(X11ClipboardTest, AnotherOwnerReleasesTheOffer) {
    ASSERT_TRUE(OfferClipboardText("mine"));
    Display* dpy = observer();
    const Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    // Taking the selection makes the server tell the previous owner it has lost it; the canvas
    // sees that when pumped.
    XSetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False), other, CurrentTime);
    XSync(dpy, False);
    ASSERT_TRUE(PumpUntil([] { return !ReadClipboardOffer().active; }));
    const clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_EQ(state.last_event, clipboard_event_released);
    EXPECT_EQ(state.released, 1u);
    EXPECT_EQ(state.rendered, 0u);
}

// A clipboard manager of the freedesktop kind on the test's own connection: asked to save, it
// fetches the text and then owns CLIPBOARD itself.
class test_clipboard_manager {
public:
    explicit test_clipboard_manager(Display* dpy) : dpy_(dpy) {
        window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(dpy, "CLIPBOARD", False);
        manager_ = XInternAtom(dpy, "CLIPBOARD_MANAGER", False);
        save_targets_ = XInternAtom(dpy, "SAVE_TARGETS", False);
        utf8_ = XInternAtom(dpy, "UTF8_STRING", False);
        targets_ = XInternAtom(dpy, "TARGETS", False);
        saved_ = XInternAtom(dpy, "SAVED", False);
        // Owning CLIPBOARD_MANAGER is how a manager makes itself known. The sync makes sure the
        // server has recorded it before a test closes its window.
        XSetSelectionOwner(dpy, manager_, window_, CurrentTime);
        XSync(dpy, False);
    }
    // Handles what arrived; true once the text is saved.
    bool Serve() {
        // Handles only what has arrived and does not wait for more, so it can be called again and
        // again between the pumps of the program that supplies the text.
        while (XPending(dpy_) > 0) {
            XEvent event;
            XNextEvent(dpy_, &event);
            if (event.type == SelectionRequest) Answer(event.xselectionrequest);
            if (event.type == SelectionNotify && event.xselection.selection == clipboard_) Take(event.xselection);
        }
        return saved_text_.has_value();
    }
    const std::optional<std::string>& saved_text() const { return saved_text_; }

private:
    void Answer(const XSelectionRequestEvent& request) {
        // The reply starts with None as its property, which means refused; only the branch that
        // writes a property changes that.
        XSelectionEvent reply{SelectionNotify, 0,    True,        dpy_, request.requestor, request.selection,
                              request.target,  None, request.time};
        if (request.selection == manager_ && request.target == save_targets_) {
            // Kept because the answer must wait. The conversion asked for here arrives later as a
            // SelectionNotify, which Serve passes to Take, and Take answers this request.
            save_request_ = request;
            XConvertSelection(dpy_, clipboard_, utf8_, saved_, window_, CurrentTime);
            return;  // answered once saved
        }
        if (request.selection == clipboard_ && saved_text_ && (request.target == utf8_ || request.target == targets_)) {
            if (request.target == utf8_) {
                XChangeProperty(dpy_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(saved_text_->data()),
                                static_cast<int>(saved_text_->size()));
            } else {
                XChangeProperty(dpy_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&utf8_), 1);
            }
            reply.property = request.property;
        }
        XSendEvent(dpy_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy_);
    }
    void Take(const XSelectionEvent& event) {
        if (event.property == None) return;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // Reads up to 4 MiB, as the length counts units of four bytes, and deletes the property
        // once it is read whole.
        XGetWindowProperty(dpy_, window_, saved_, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &remaining,
                           &data);
        saved_text_ = std::string(reinterpret_cast<const char*>(data), count);
        if (data != nullptr) XFree(data);
        // Ownership is taken before the reply, so that by the time the program hears the text is
        // saved, the manager is already the one serving it.
        XSetSelectionOwner(dpy_, clipboard_, window_, CurrentTime);
        XSelectionEvent reply{SelectionNotify,         0,        True,          dpy_,
                              save_request_.requestor, manager_, save_targets_, save_request_.property,
                              save_request_.time};
        XSendEvent(dpy_, save_request_.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy_);
    }

    Display* dpy_;
    Window window_ = 0;
    Atom clipboard_, manager_, save_targets_, utf8_, targets_, saved_;
    XSelectionRequestEvent save_request_{};
    std::optional<std::string> saved_text_;
};

TEST_F(X11ClipboardTest, DestroyingTheWindowHandsTheTextToAClipboardManager) {
    // A connection of its own, so Serve, which takes every pending event, cannot swallow those of
    // the observer.
    Display* manager_display = XOpenDisplay(display_.c_str());
    ASSERT_NE(manager_display, nullptr);
    {
        // Must own its selection before the windows close, as that is when the text is handed
        // over. The inner block ends the manager's life before its connection closes.
        test_clipboard_manager manager(manager_display);
        ASSERT_TRUE(OfferClipboardText("kept after the window"));
        CloseAllWindows();
        clipboard_offer_state state = ReadClipboardOffer();
        EXPECT_FALSE(state.active);
        EXPECT_EQ(state.last_event, clipboard_event_owner_destroyed);
        // Nobody had read the text, so this one conversion is due to the closing.
        EXPECT_EQ(state.rendered, 1u);
        EXPECT_EQ(state.owner_destroyed, 1u);
        // Both sides move in turn: PumpUntil pumps the program, which supplies the text, and Serve
        // fetches it.
        ASSERT_TRUE(PumpUntil([&] { return manager.Serve(); }));
        EXPECT_EQ(*manager.saved_text(), "kept after the window");
        // Now the manager serves it.
        background_command reader("DISPLAY=" + display_ + " timeout 20 xclip -o -selection clipboard -t UTF8_STRING");
        EXPECT_TRUE(PumpUntil(
            [&] {
                manager.Serve();
                return reader.done();
            },
            25));
        while (!reader.done()) manager.Serve();
        EXPECT_EQ(reader.output(), "kept after the window");
    }
    XCloseDisplay(manager_display);
}

TEST_F(X11ClipboardTest, WithoutAManagerTheTextStaysServedWhileTheProgramRuns) {
    ASSERT_TRUE(OfferClipboardText("still here"));
    CloseAllWindows();
    EXPECT_EQ(ReadClipboardOffer().last_event, clipboard_event_owner_destroyed);
    // No window is left, yet the pumping in Read is enough to serve the request.
    EXPECT_EQ(Read("xclip -o -selection clipboard -t UTF8_STRING"), "still here");
}

}  // namespace
}  // namespace nevrane
