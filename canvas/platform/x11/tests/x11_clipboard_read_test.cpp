// Reading the clipboard's text on a private X server: offered by xclip (small, in pieces, beyond
// ASCII), by the program itself, by nobody, and by owners that never answer or answer garbage.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/window.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace nevrane {
namespace {

class X11ClipboardReadTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is needed";
        OpenWindowWithOptions({});
    }

    // xclip takes the clipboard with the file's bytes and serves them from the background.
    void OfferWithXclip(const std::string& text) {
        const std::string path = testing::TempDir() + "clipboard_read_" + std::to_string(text.size());
        std::ofstream(path, std::ios::binary) << text;
        const Atom clipboard = XInternAtom(observer(), "CLIPBOARD", False);
        const Window previous = XGetSelectionOwner(observer(), clipboard);
        ASSERT_EQ(std::system(("xclip -selection clipboard -i " + path).c_str()), 0);
        // xclip serves from a background process that may take the clipboard after this returns.
        for (int i = 0; i < 500 && XGetSelectionOwner(observer(), clipboard) == previous; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(X11ClipboardReadTest, ReadsWhatAnotherProgramOfferedSmallLargeAndBeyondAscii) {
    std::string large;
    // 3 MB: far beyond one request, so it arrives in pieces.
    for (int i = 0; large.size() < 3 * 1024 * 1024; ++i) large += "line " + std::to_string(i) + " äöü\n";
    const std::string cases[] = {"hello", "Grüße 👋🏽 مرحبا नमस्ते", large};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.size());
        OfferWithXclip(text);
        const clipboard_text read = ReadClipboardText();
        ASSERT_TRUE(read.available) << read.reason;
        EXPECT_EQ(read.utf8.size(), text.size());
        EXPECT_TRUE(read.utf8 == text);
    }
}

TEST_F(X11ClipboardReadTest, ReadsTheProgramsOwnOfferAsOffered) {
    ASSERT_TRUE(OfferClipboardText("mine ✓"));
    const clipboard_text read = ReadClipboardText();
    ASSERT_TRUE(read.available) << read.reason;
    EXPECT_EQ(read.utf8, "mine ✓");
    EXPECT_EQ(ReadClipboardOffer().rendered, 1u);
}

TEST_F(X11ClipboardReadTest, WithoutAnOwnerTheAnswerIsEmptyWithItsReason) {
    const clipboard_text read = ReadClipboardText();
    EXPECT_FALSE(read.available);
    EXPECT_EQ(read.utf8, "");
    EXPECT_EQ(read.reason, "no owner");
}

TEST_F(X11ClipboardReadTest, AnOwnerThatNeverAnswersIsGivenUpOnAfterTheBound) {
    // The observer takes the clipboard and never reads its requests.
    const Window silent = XCreateSimpleWindow(observer(), DefaultRootWindow(observer()), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(observer(), XInternAtom(observer(), "CLIPBOARD", False), silent, CurrentTime);
    XSync(observer(), False);
    const auto start = std::chrono::steady_clock::now();
    const clipboard_text read = ReadClipboardText();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(read.available);
    EXPECT_EQ(read.reason, "timed out");
    // About the one-second bound: not forever, and not at once.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

// Serves one conversion request on the observer's connection with the given property.
void AnswerOnce(Display* display, Window owner, Atom type, int format, const std::string& bytes) {
    for (int i = 0; i < 500; ++i) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != SelectionRequest || event.xselectionrequest.owner != owner) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            // Xlib takes 32-bit items as longs.
            const long items[2] = {1, 2};
            if (format == 32) {
                XChangeProperty(display, request.requestor, request.property, type, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(items), 2);
            } else {
                XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            }
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.property = request.property;
            reply.time = request.time;
            XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(X11ClipboardReadTest, AnOwnerAnsweringGarbageGivesAnEmptyAnswerWithItsReason) {
    struct garbage_case {
        const char* atom;
        int format;
        std::string bytes;
        const char* reason;
    };
    const garbage_case cases[] = {
        {"UTF8_STRING", 8, std::string("ab\xFF\xFE", 4), "invalid text"},
        {"UTF8_STRING", 8, std::string("\xF0\x9F\x98", 3), "invalid text"},  // cut inside a character
        {"INTEGER", 32, "", "not text"},
    };
    const Window owner = XCreateSimpleWindow(observer(), DefaultRootWindow(observer()), 0, 0, 1, 1, 0, 0, 0);
    for (const garbage_case& c : cases) {
        SCOPED_TRACE(c.reason);
        XSetSelectionOwner(observer(), XInternAtom(observer(), "CLIPBOARD", False), owner, CurrentTime);
        const Atom type = XInternAtom(observer(), c.atom, False);
        XSync(observer(), False);
        std::thread answer([&] { AnswerOnce(observer(), owner, type, c.format, c.bytes); });
        const clipboard_text read = ReadClipboardText();
        answer.join();
        EXPECT_FALSE(read.available);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.utf8, "");
    }
}

}  // namespace
}  // namespace nevrane
