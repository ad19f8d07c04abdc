#include "canvas/integration_hooks.h"

namespace nevrane {

void ReleasePointerLock(canvas_window&) {}
void PointerLockUpkeep(canvas_window&) {}
void ReconfineCursor(canvas_window&) {}
void ReleaseCursorConfinement(canvas_window&) {}
bool PointerLockHidesCursor(canvas_window&) { return false; }
void AccumulateRawMotion(canvas_window&, message_lparam) {}

void ReleaseOwnedClipboard(canvas_window&) {}
void RenderClipboard(canvas_window&, message_id, message_wparam) {}

void RecordLifecycleNotification(canvas_window*, int, message_wparam, message_lparam) {}

}  // namespace nevrane
