#pragma once
// The window's queue of typed events for the program (NextEvent), fed by the neutral event
// functions in the order the events arrive.
#include "canvas/window/canvas_window.h"
#include "nevrane/canvas/events.h"

namespace nevrane {

// Appends the event; when the queue holds kEventQueueCapacity events the oldest is dropped and
// counted first.
void QueueEvent(canvas_window& window, canvas_event event);

}  // namespace nevrane
