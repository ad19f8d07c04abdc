#pragma once
// The interface between the Linux backends (X11, Wayland) and their accessibility module. The
// module links the accessibility libraries (ATK, its AT-SPI bridge, GLib); the backend loads it
// only when a program publishes a root, so programs that publish nothing never load those
// libraries. Plain C types only: the two sides are built separately and meet through dlsym.
#include <cstddef>
#include <cstdint>

extern "C" {

// Version of the table below; the backend refuses a module of another version.
inline constexpr std::uint32_t kAtspiModuleVersion = 2;

// Role codes: 0 is a window's frame (its root), the others are the canvas's element roles.
inline constexpr std::int32_t kAtspiRoleFrame = 0;

struct atspi_node_data {
    std::int32_t window_id;
    std::int32_t element;  // 0 for a frame
    std::int32_t role;
    const char* name;  // UTF-8
    const char* description;
    std::int32_t x;  // client-area pixels
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::uint64_t native_window;  // the frame's window as its backend names it (frames only)
};

// Where a window's client area starts on the screen; 0 when unknown.
using atspi_client_origin_fn = int (*)(std::uint64_t native_window, std::int32_t* x, std::int32_t* y);

struct atspi_module_api {
    std::uint32_t version;
    // Connects to the accessibility bus; 0 when there is none (the module then stays idle).
    int (*start)(const char* application_name, atspi_client_origin_fn client_origin);
    // A frame (its window's root) or an element under its window's frame; announced to clients.
    void* (*create)(const atspi_node_data* data);
    void (*update)(void* node, const atspi_node_data* data);
    // Removes the node from the tree; a client still holding it finds it defunct.
    void (*release)(void* node);
    // Serves pending requests from clients without waiting.
    void (*iterate)();
    // One invocation a client asked for; 0 when there is none.
    int (*take_invocation)(std::int32_t* window_id, std::int32_t* element);
    // Nothing leaves the module as an exception: the calls above and the callbacks the
    // accessibility libraries make catch what fails inside them (out of memory included), give a
    // neutral answer and keep the first failure's text until it is taken here. Copies it into
    // text[0..capacity) with a terminating zero and returns 1; 0 when nothing failed.
    int (*take_failure)(char* text, std::size_t capacity);
};

// The module's one exported symbol.
const atspi_module_api* nevrane_atspi_module();
using atspi_module_entry_fn = const atspi_module_api* (*)();
inline constexpr const char* kAtspiModuleEntry = "nevrane_atspi_module";
}
