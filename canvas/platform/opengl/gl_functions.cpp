/*
 * Defines a null pointer for each listed OpenGL function and fills them in list order from a
 * backend's lookup, so no drawing call may run before load_gl_functions has returned.
 */
#include "canvas/platform/opengl/gl_functions.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/runtime_error.h"

#include <type_traits>

namespace nevrane {

// The global declaration ::name supplies only the type; decltype never refers to the library's
// symbol.
#define NEVRANE_DEFINE_GL_FUNCTION(name) decltype(&::name) name = nullptr;
NEVRANE_GL_FUNCTIONS(NEVRANE_DEFINE_GL_FUNCTION)
#undef NEVRANE_DEFINE_GL_FUNCTION

namespace {

template <typename Function>
void Fill(Function*& slot, gl_function_lookup lookup, const std::string& library, const char* name) {
    void* address = lookup(name);
    canvas_require(address != nullptr, format_message("window/canvas system library {0} lacks {1}", {library, name}));
    slot = reinterpret_cast<Function*>(address);
}

}  // namespace

void load_gl_functions(gl_function_lookup lookup, const std::string& library) {
#define NEVRANE_FILL_GL_FUNCTION(name) Fill(name, lookup, library, #name);
    NEVRANE_GL_FUNCTIONS(NEVRANE_FILL_GL_FUNCTION)
#undef NEVRANE_FILL_GL_FUNCTION
}

}  // namespace nevrane
