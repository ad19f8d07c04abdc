#pragma once
// Accessibility over AT-SPI for the Linux backends (X11 and Wayland): the bridge runs over the
// session bus, so nothing of it depends on the window system but where a window's client area
// lies on the screen, which it asks the platform (screen_to_client). The module that speaks
// AT-SPI is loaded by path when the first root is published, so a program that publishes nothing
// never loads the accessibility libraries, and a machine without them (or without a bus) runs
// the program silently. Each backend's accessibility virtuals forward to these functions.
#include "canvas/platform/accessible_object.h"
#include "canvas/platform/native_handles.h"

namespace nevrane {

// The object clients see for a root or an element of the window; none without module or bus.
native_accessible atspi_create_accessible(native_window window, const accessible_description& what);
void atspi_update_accessible(native_accessible object, const accessible_description& what);
void atspi_release_accessible(native_accessible object);
// One invocation a client asked for, after serving pending requests; false when there is none.
bool atspi_take_accessible_invocation(accessible_invocation& invocation);
// Serves pending client requests without waiting, at most once a millisecond.
void atspi_service_accessibility();

}  // namespace nevrane
