#pragma once
// The window/canvas runtime's exception type, its raising check, and the process-ending check.
#include <cstdint>
#include <exception>
#include <string>

namespace nevrane {

// What a runtime error carries: for the canvas the domain is "window.canvas" and the module
// "kelm_window_input_canvas".
struct runtime_error_info {
    std::string domain;
    std::string message;
    std::int64_t code = 0;
    std::string module;
    std::string detail;
};

// The runtime's exception: what() is the domain, ": " and the message, for instance
// "window.canvas: failed to create window/canvas window".
class kelm_runtime_exception : public std::exception {
public:
    explicit kelm_runtime_exception(runtime_error_info info);
    ~kelm_runtime_exception() override = default;
    const char* what() const noexcept override;

    const runtime_error_info& info() const noexcept { return info_; }

private:
    runtime_error_info info_;
    std::string what_text_;
};

// Raises kelm_runtime_exception in domain "window.canvas" when condition is false.
void canvas_require(bool condition, const std::string& message);

// Writes message and a newline to standard error and exits with status 2 when condition is false.
void check_or_exit(bool condition, const std::string& message);

}  // namespace nevrane
