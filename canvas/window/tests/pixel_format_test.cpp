// The strict sRGB format negotiation, its fallbacks and the sRGB proof, on the platform double.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/window/pixel_format.h"
#include "canvas/tests/fake_platform.h"

#include <gtest/gtest.h>

#include <functional>

namespace nevrane {
namespace {

// The value shows up in the log, so "set_format 2 7" means surface 2 and format 7.
const auto kSurface = static_cast<native_surface>(2);

// The scope is declared before the reference because members are initialised in order and the
// reference points into it.
class PixelFormatTest : public ::testing::Test {
protected:
    fake_platform_scope scope;
    fake_platform& platform = scope.platform();
};

TEST_F(PixelFormatTest, StrictFormatIsVerifiedDescribedAndSet) {
    // The double offers 7 as its strict format, and the same number must come back after the
    // query, the description and the set call.
    EXPECT_EQ(ChooseCanvasPixelFormat(kSurface), 7);
    EXPECT_TRUE(platform.logged("query_format_attributes 7"));
    EXPECT_TRUE(platform.logged("describe_format 7"));
    EXPECT_TRUE(platform.logged("set_format 2 7"));
    EXPECT_EQ(platform.count("choose_legacy_format"), 0);
    // Equal counts show that a probe which was begun was also ended.
    EXPECT_EQ(platform.count("begin_format_probe"), platform.count("end_format_probe"));
}

// One way to break the negotiation; the name appears in the trace of a failing case.
struct fallback_case {
    const char* name;
    std::function<void(fake_platform&)> arrange;
};

// Each case spoils a single condition and leaves the others at the double's working defaults, so a
// check dropped from the negotiation makes its own case fail.
TEST_F(PixelFormatTest, AnyFailedStepOfTheNegotiationFallsBackToTheLegacyDescriptor) {
    // The index is a position in kStrictFormatAttributeNames. Both numbers are captured by value
    // because the returned function runs after this helper has ended.
    const auto broken_attribute = [](int index, int value) {
        return [index, value](fake_platform& p) { p.strict_attribute_values[static_cast<std::size_t>(index)] = value; };
    };
    const std::vector<fallback_case> cases = {
        {"no probe context", [](fake_platform& p) { p.probe_available = false; }},
        {"no choice entry point", [](fake_platform& p) { p.strict_choice.entry_point_present = false; }},
        {"choice call failed", [](fake_platform& p) { p.strict_choice.call_result = 0; }},
        {"nothing matched", [](fake_platform& p) { p.strict_choice.count = 0; }},
        {"format number not positive", [](fake_platform& p) { p.strict_choice.format = 0; }},
        {"no attribute query", [](fake_platform& p) { p.attribute_query_works = false; }},
        {"not for windows", broken_attribute(0, 0)},
        {"no OpenGL", broken_attribute(1, 0)},
        {"single buffered", broken_attribute(2, 0)},
        {"colour index", broken_attribute(3, format_attribute::pixel_type_colour_index)},
        {"16-bit colour", broken_attribute(4, 16)},
        {"7-bit red", broken_attribute(5, 7)},
        {"7-bit green", broken_attribute(6, 7)},
        {"7-bit blue", broken_attribute(7, 7)},
        {"no alpha", broken_attribute(8, 0)},
        {"16-bit depth", broken_attribute(9, 16)},
        {"no stencil", broken_attribute(10, 0)},
        {"not sRGB capable", broken_attribute(11, 0)},
        {"caller's context cannot be restored",
         [](fake_platform& p) {
             // Here the format itself passes, and the strict result is dropped only because
             // make_current fails for context 91.
             p.bound = {static_cast<native_surface>(90), static_cast<native_context>(91)};
             p.unrestorable_context = static_cast<native_context>(91);
         }},
        {"caller had a surface without a context",
         [](fake_platform& p) {
             // Half a binding cannot be made current again, so this case and the next end in the
             // legacy format without a failing call.
             p.bound = {static_cast<native_surface>(90), native_context::none};
         }},
        {"caller had a context without a surface",
         [](fake_platform& p) {
             p.bound = {native_surface::none, static_cast<native_context>(91)};
         }},
    };
    for (const fallback_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A double of its own keeps one case's broken setting out of the next.
        fake_platform_scope local;
        fake_platform& p = local.platform();
        c.arrange(p);
        EXPECT_EQ(ChooseCanvasPixelFormat(kSurface), 0);
        // The 32 is the colour depth in the legacy descriptor, and the 3 below is the format the
        // double answers for it.
        EXPECT_TRUE(p.logged("choose_legacy_format 32"));
        EXPECT_TRUE(p.logged("set_format 2 3"));
        // The legacy path fills in its descriptor itself and needs no description from the driver.
        EXPECT_EQ(p.count("describe_format"), 0);
        EXPECT_EQ(p.count("destroy_window"), 0);
    }
}

// The log line shows the explicit call that restores the binding, and the last check shows that
// the binding really holds afterwards.
TEST_F(PixelFormatTest, TheCallersContextIsCurrentAgainAfterTheChoice) {
    platform.bound = {static_cast<native_surface>(90), static_cast<native_context>(91)};
    EXPECT_EQ(ChooseCanvasPixelFormat(kSurface), 7);
    EXPECT_TRUE(platform.logged("make_current 90 91"));
    EXPECT_EQ(platform.bound.context, static_cast<native_context>(91));
}

TEST_F(PixelFormatTest, OpeningWithoutAnySrgbFormatUsesLegacyAndSendsColoursAsBytes) {
    // Without a probe the strict number is 0, so VerifySrgbFramebuffer returns before it tries to
    // enable conversion.
    platform.probe_available = false;
    OpenWindow("legacy", 0);
    canvas_window* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->strict_srgb_format);
    EXPECT_FALSE(window->srgb_framebuffer);
    EXPECT_EQ(platform.count("enable_srgb"), 0);
    DrawRectRgba(0, 0, 1, 1, 128, 128, 128);
    ASSERT_EQ(platform.colour_forms.size(), 1u);
    EXPECT_EQ(platform.colour_forms[0], "bytes");
    // The call passes no alpha, and 255 arrives as the fourth value. The grey stays 128 and is not
    // converted to a linear fraction.
    EXPECT_EQ(platform.colours[0], (std::vector<float>{128, 128, 128, 255}));
}

// Covers the three possible results: both flags false, only the strict format confirmed, and both
// true. left_enabled also checks that conversion stays on in the last of these alone.
TEST_F(PixelFormatTest, SrgbIsProvenByTheTextureProbe) {
    struct verify_case {
        const char* name;
        std::function<void(fake_platform&)> arrange;
        int strict_format;
        bool strict;
        bool framebuffer;
        bool left_enabled;
    };
    const std::vector<verify_case> cases = {
        {"verified", [](fake_platform&) {}, 7, true, true, true},
        {"legacy format", [](fake_platform&) {}, 0, false, false, false},
        {"another format is set", [](fake_platform&) {}, 8, false, false, false},
        {"attributes no longer pass", [](fake_platform& p) { p.strict_attribute_values[11] = 0; }, 7, false, false,
         false},
        {"conversion cannot be enabled", [](fake_platform& p) { p.srgb_enable_reads_back = false; }, 7, true, false,
         false},
        {"texture stored as plain RGBA", [](fake_platform& p) { p.srgb_texture_format = 0x8058; }, 7, true, false,
         false},
        {"no texture name", [](fake_platform& p) { p.srgb_texture_format = 0; }, 7, true, false, false},
    };
    for (const verify_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_platform_scope local;
        fake_platform& p = local.platform();
        // Format 7 is set first so that current_format has an answer. The case that passes 8 then
        // fails on the comparison, before the attributes are queried.
        p.set_format(kSurface, 7, pixel_format_descriptor{});
        c.arrange(p);
        const srgb_verification result = VerifySrgbFramebuffer(kSurface, c.strict_format);
        EXPECT_EQ(result.strict_srgb_format, c.strict);
        EXPECT_EQ(result.srgb_framebuffer, c.framebuffer);
        // In the two texture cases conversion was enabled before the probe, so false here means it
        // was switched off again.
        EXPECT_EQ(p.srgb_enabled, c.left_enabled);
    }
}

}  // namespace
}  // namespace nevrane
