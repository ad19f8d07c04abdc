#pragma once
// Accessible elements of a canvas window. A canvas draws pixels, so a screen reader sees an empty
// window unless the program describes what it drew: a root for the window and a flat list of
// named elements with a role and client-area bounds. Programs call these between frames like
// every other canvas operation; none of them waits for an accessibility client.
#include <cstdint>
#include <string>

namespace nevrane {

// What an element is to an accessibility client.
enum class accessible_role : std::int32_t {
    button = 1,  // can be invoked (pressed) by a client
    text = 2,    // static text
    image = 3,
    group = 4,
};

// The answer of every accessibility operation; anything but `accepted` changed nothing.
enum class accessibility_result : std::int32_t {
    accepted = 0,
    no_root,          // the window has no registered root yet
    elements_full,    // all element entries of the process are in use
    unknown_element,  // not an element of the current window
    invalid_role,
    invalid_bounds,  // negative width or height
    invalid_text,    // not valid UTF-8
};

// A rectangle in client-area pixels (origin top-left).
struct accessible_bounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct accessible_element_added {
    accessibility_result result = accessibility_result::accepted;
    std::int32_t element = 0;  // the new element's id (1..256) when accepted, else 0
};

// Short lower-case text of a result, for messages ("elements-full").
const char* AccessibilityResultText(accessibility_result result);

// Publishes the current window to accessibility clients under this name and description. A
// second call renames the root. Raises the runtime's not-open error when there is no open window.
accessibility_result RegisterAccessibleRoot(const std::string& name, const std::string& description);

// Adds an element to the current window's root. At most 256 elements exist at a time, across all
// windows.
accessible_element_added AddAccessibleElement(const std::string& name, accessible_role role,
                                              const accessible_bounds& bounds, const std::string& description = {});

// Replaces an element's name, role, bounds and description; clients are told of the change.
accessibility_result UpdateAccessibleElement(std::int32_t element, const std::string& name, accessible_role role,
                                             const accessible_bounds& bounds, const std::string& description = {});

// Removes an element of the current window; its id may be given to a later element.
accessibility_result RemoveAccessibleElement(std::int32_t element);

// The next element of the current window that a client asked to invoke, each request once, in
// the order they came; 0 when there is none.
std::int32_t NextInvokedElement();

}  // namespace nevrane
