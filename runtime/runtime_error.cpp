/*
 * Builds the runtime's exception and its two checks, one that throws and one that ends the
 * process. The what() text is joined once, in the constructor, so what() only hands out a pointer
 * into the exception's own string.
 */
#include "nevrane/runtime/runtime_error.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace nevrane {

namespace {
constexpr const char* kCanvasDomain = "window.canvas";
constexpr const char* kCanvasModule = "kelm_window_input_canvas";
}  // namespace

kelm_runtime_exception::kelm_runtime_exception(runtime_error_info info) : info_(std::move(info)) {
    // canvas_require passes no module and relies on this default.
    if (info_.module.empty()) info_.module = kCanvasModule;
    what_text_.reserve(info_.domain.size() + 2 + info_.message.size());
    what_text_.append(info_.domain).append(": ").append(info_.message);
}

const char* kelm_runtime_exception::what() const noexcept { return what_text_.c_str(); }

void canvas_require(bool condition, const std::string& message) {
    if (condition) return;
    throw kelm_runtime_exception(runtime_error_info{kCanvasDomain, message, 0, {}, {}});
}

void check_or_exit(bool condition, const std::string& message) {
    if (condition) return;
    std::cerr << message << '\n';
    std::cerr.flush();
    std::exit(2);
}

}  // namespace nevrane
