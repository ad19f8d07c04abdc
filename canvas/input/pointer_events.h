#pragma once
// Mouse, touch, pen and wheel input: the pointer record with its down snapshot, the touch count
// and the program's pointer events.
#include "canvas/platform/platform_events.h"
#include "canvas/window/canvas_window.h"
