/*
 * Turns the cursor a program picks into the platform's own shape and keeps it in the window
 * record. SetCursorShape stores the shape, marks it as chosen and only then raises a cursor
 * request, so that an answer to that request finds the new values. ShowProgramCursor reads the
 * same two fields and hands the shape to the platform, or sets nothing while no cursor has been
 * chosen.
 */
#include "canvas/input/program_cursor.h"

#include "canvas/platform/platform_events.h"
#include "canvas/window/canvas_runtime.h"
#include "nevrane/canvas/window.h"

namespace nevrane {

namespace {

cursor_shape ShapeOf(cursor_kind cursor) {
    switch (cursor) {
        case cursor_kind::arrow:
            return cursor_shape::arrow;
        case cursor_kind::text:
            return cursor_shape::text;
        case cursor_kind::hand:
            return cursor_shape::hand;
        case cursor_kind::crosshair:
            return cursor_shape::crosshair;
        case cursor_kind::resize_west_east:
            return cursor_shape::size_west_east;
        case cursor_kind::resize_north_south:
            return cursor_shape::size_north_south;
        case cursor_kind::resize_north_west_south_east:
            return cursor_shape::size_north_west_south_east;
        case cursor_kind::resize_north_east_south_west:
            return cursor_shape::size_north_east_south_west;
        case cursor_kind::not_allowed:
            return cursor_shape::not_allowed;
        case cursor_kind::hidden:
            return cursor_shape::hidden;
    }
    // Reached only by a value that names no enumerator, such as a cast integer. With no default
    // case, compilers can still warn when a new enumerator lacks its case.
    return cursor_shape::arrow;
}

}  // namespace

bool ShowProgramCursor(const canvas_window& window) {
    if (!window.cursor_chosen) return false;
    Platform().set_cursor(window.cursor);
    return true;
}

void SetCursorShape(cursor_kind cursor) {
    canvas_window& window = RequireOpenWindow("SetCursorShape");
    window.cursor = ShapeOf(cursor);
    window.cursor_chosen = true;
    // Shown at once where the pointer is now, unless the chrome or a pointer lock decides there.
    OnCursorRequest(window.window);
}

}  // namespace nevrane
