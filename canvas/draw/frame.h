#pragma once
// Frames: BeginFrame/EndFrame (declared in canvas.h) and the blank repaint used while resizing.
#include "canvas/window/canvas_window.h"

namespace nevrane {

// Clears both buffers of an opaque window to the background colour (a translucent one to
// transparent, without presenting).
void RepaintBlank(canvas_window& window);

}  // namespace nevrane
