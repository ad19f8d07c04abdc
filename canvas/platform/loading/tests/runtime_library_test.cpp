/*
 * Checks how system libraries are opened by a list of names and how a missing library or function
 * is reported. The library tests open the real math library or names that do not exist, then bind
 * a function pointer and compare the raised text. The OpenGL test replaces the lookup with a
 * function of its own, so it needs no OpenGL library or display.
 */
#include "canvas/platform/loading/runtime_library.h"
#include "canvas/platform/opengl/gl_functions.h"

#include "nevrane/runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace nevrane {
namespace {

// What the canvas's error says when `action` raises it; empty when it raises nothing.
template <typename Action>
std::string RaisedText(Action action) {
    // Only the canvas's own exception type becomes text; another type escapes and fails the test.
    try {
        action();
    } catch (const kelm_runtime_exception& error) {
        return error.what();
    }
    return {};
}

using cosine_fn = double(double);

TEST(RuntimeLibrary, OpensTheFirstNameThatLoadsAndFindsItsFunctions) {
    // The first name fails to open, so the constructor moves on to the second, and name() must
    // then report that one.
    const runtime_library library{"libnevrane-no-such-library.so.0", "libm.so.6"};
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.name(), "libm.so.6");
    cosine_fn* cosine = nullptr;
    library.bind(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(RuntimeLibrary, AMissingLibraryIsNamedWithTheLoadersReasonWhenAFunctionIsAskedFor) {
    const runtime_library library{"libnevrane-no-such-library.so.0", "libnevrane-nor-this.so.1"};
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.symbol("cos"), nullptr);
    cosine_fn* cosine = nullptr;
    // bind raises before it assigns the slot, which is why the pointer is still null at the end.
    const std::string text = RaisedText([&] { library.bind(cosine, "cos"); });
    // The first name asked for, and what the dynamic loader said about it.
    EXPECT_EQ(text.rfind("window.canvas: failed to load window/canvas system library libnevrane-no-such-library.so.0: ", 0),
              0u)
        << text;
    // The loader's reason starts with the soname itself, so the name appears twice in the full
    // message.
    EXPECT_NE(text.find("libnevrane-no-such-library.so.0: cannot open shared object file"), std::string::npos) << text;
    EXPECT_EQ(cosine, nullptr);
}

TEST(RuntimeLibrary, AMissingFunctionIsNamedWithItsLibrary) {
    const runtime_library library{"libm.so.6"};
    cosine_fn* cosine = nullptr;
    // The library is open here, so the failure comes from the symbol lookup and the message
    // carries no loader reason.
    EXPECT_EQ(RaisedText([&] { library.bind(cosine, "nevrane_no_such_function"); }),
              "window.canvas: window/canvas system library libm.so.6 lacks nevrane_no_such_function");
}

// A lookup that knows every OpenGL function but one, standing in for a backend's loader.
void* AllButScissor(const char* name) {
    // Its address only has to be non-null to count as found; it is not code, so nothing may be
    // called through it.
    static int stand_in = 0;
    return std::strcmp(name, "glScissor") == 0 ? nullptr : &stand_in;
}

TEST(GlFunctions, TheFirstFunctionTheBackendsLookupLacksIsNamed) {
    EXPECT_EQ(RaisedText([] { load_gl_functions(AllButScissor, "libnevrane-test-gl.so.1"); }),
              "window.canvas: window/canvas system library libnevrane-test-gl.so.1 lacks glScissor");
}

}  // namespace
}  // namespace nevrane
