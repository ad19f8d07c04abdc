// Clipboard text offered with delayed rendering: rendered on request, released by another
// owner, rendered and released when the owner window goes.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/services/clipboard_offer.h"
#include "canvas/tests/integration_fake_platform.h"
#include "canvas/tests/one_window_test.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace nevrane {
namespace {

class ClipboardOfferTest : public OneWindowTest<integration_fake_platform> {
protected:
    void SetUp() override {
        // The offer is a single record outside the fixture, so it is cleared before and after each
        // test to keep one test's counts out of the next.
        ClipboardOffer() = {};
        OneWindowTest::SetUp();
    }
    void TearDown() override { ClipboardOffer() = {}; }

    // The clipboard events in the window's event queue, oldest first.
    std::vector<clipboard_offer_kind> QueuedEvents() const {
        std::vector<clipboard_offer_kind> kinds;
        for (const canvas_event& queued : window->events) {
            // get_if gives null for an event of another kind, so focus or size events in the same
            // queue are skipped.
            if (const auto* clipboard = std::get_if<event::clipboard>(&queued)) kinds.push_back(clipboard->kind);
        }
        return kinds;
    }
};

TEST_F(ClipboardOfferTest, TextIsHandedOverOnlyWhenItIsAskedFor) {
    ASSERT_TRUE(OfferClipboardText("nevrane clipboard"));
    EXPECT_TRUE(ReadClipboardOffer().active);
    // An offer only keeps the text in a block of its own; the clipboard gets it on the first
    // render request. Making the offer is not an event, so the count stays 0.
    EXPECT_TRUE(platform.clipboard_texts.empty());
    EXPECT_EQ(ReadClipboardOffer().events, 0u);

    OnClipboardRenderRequest(handle);
    ASSERT_EQ(platform.clipboard_texts.size(), 1u);
    EXPECT_EQ(platform.clipboard_texts[0], "nevrane clipboard");
    clipboard_offer_state state = ReadClipboardOffer();
    // Rendering does not end the offer: the window still owns the clipboard until another owner or
    // its own destruction ends it.
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.last_event, clipboard_event_rendered);
    EXPECT_EQ(state.rendered, 1u);
    EXPECT_EQ(state.events, 1u);

    // The block is the system's now: a second request has nothing left to hand over.
    OnClipboardRenderRequest(handle);
    EXPECT_EQ(platform.clipboard_texts.size(), 1u);
    EXPECT_EQ(ReadClipboardOffer().rendered, 1u);
    // The fake's table of blocks is empty because ownership passed on with the hand-over, so the
    // program must not free the block afterwards.
    EXPECT_TRUE(platform.blocks.empty());
    EXPECT_EQ(QueuedEvents(), std::vector<clipboard_offer_kind>{clipboard_offer_kind::rendered});
}

// The text was never asked for, so the block is still the program's and has to be freed here;
// after a rendering it would not be.
TEST_F(ClipboardOfferTest, AnotherOwnerReleasesTheOfferAndFreesTheText) {
    ASSERT_TRUE(OfferClipboardText("x"));
    OnClipboardLost(handle);
    const clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.last_event, clipboard_event_released);
    EXPECT_EQ(state.released, 1u);
    EXPECT_TRUE(platform.blocks.empty());
    EXPECT_EQ(ClipboardOffer().owner_window, native_window::none);
    EXPECT_EQ(ClipboardOffer().offered_bytes, 0u);
    // Nothing is left to render.
    OnClipboardRenderRequest(handle);
    EXPECT_TRUE(platform.clipboard_texts.empty());
    EXPECT_EQ(QueuedEvents(), std::vector<clipboard_offer_kind>{clipboard_offer_kind::released});
}

TEST_F(ClipboardOfferTest, DestroyingTheOwnerRendersTheTextOnceAndEndsTheOffer) {
    ASSERT_TRUE(OfferClipboardText("kept"));
    OnWindowDestroyed(handle);
    ASSERT_EQ(platform.clipboard_texts.size(), 1u);
    EXPECT_EQ(platform.clipboard_texts[0], "kept");
    // These entries come from the destroy: an offer and a render request log no open_clipboard, as
    // the next test's count of 0 shows.
    EXPECT_TRUE(platform.logged("open_clipboard"));
    EXPECT_TRUE(platform.logged("close_clipboard"));
    clipboard_offer_state state = ReadClipboardOffer();
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.last_event, clipboard_event_owner_destroyed);
    EXPECT_EQ(state.rendered, 1u);
    EXPECT_EQ(state.owner_destroyed, 1u);
    // One event for the rendering and one for the end of the offer. The order matters: the text
    // has to be handed over before the offer is cleared, and last_event keeps only the second.
    EXPECT_EQ(state.events, 2u);
    EXPECT_EQ(QueuedEvents(),
              (std::vector<clipboard_offer_kind>{clipboard_offer_kind::rendered, clipboard_offer_kind::owner_destroyed}));
}

TEST_F(ClipboardOfferTest, AnOwnerDestroyedAfterRenderingOrAfterLosingTheClipboardRendersNothingMore) {
    ASSERT_TRUE(OfferClipboardText("a"));
    OnClipboardRenderRequest(handle);
    // The offer is still active in the record, but the window no longer owns the clipboard.
    // Neither the render-all nor the destroy may open it then, or they would touch another owner's
    // content; the end of the offer is recorded all the same.
    platform.owner = native_window::none;  // someone else took it without telling
    OnClipboardRenderAll(handle);
    OnWindowDestroyed(handle);
    EXPECT_EQ(platform.clipboard_texts.size(), 1u);
    EXPECT_EQ(ReadClipboardOffer().last_event, clipboard_event_owner_destroyed);
    EXPECT_EQ(platform.count("open_clipboard"), 0);
}

TEST_F(ClipboardOfferTest, ANewOfferReplacesTheOldOneAndARefusedOneLeavesNothingBehind) {
    ASSERT_TRUE(OfferClipboardText("first"));
    ASSERT_TRUE(OfferClipboardText("second"));
    // Replacing an offer counts as a release of the old one even though the same window made both.
    // Its block is freed, which leaves only "second".
    EXPECT_EQ(ReadClipboardOffer().released, 1u);
    EXPECT_TRUE(ReadClipboardOffer().active);
    ASSERT_EQ(platform.blocks.size(), 1u);
    EXPECT_EQ(platform.blocks.begin()->second, "second");
    OnClipboardRenderRequest(handle);
    EXPECT_EQ(platform.clipboard_texts.back(), "second");

    // The refusal comes after the block for "third" was made, so the failing path has to free it.
    // The previous offer is not brought back.
    platform.clipboard_takes_text = false;
    EXPECT_FALSE(OfferClipboardText("third"));
    EXPECT_FALSE(ReadClipboardOffer().active);
    EXPECT_TRUE(platform.blocks.empty());
}

}  // namespace
}  // namespace nevrane
