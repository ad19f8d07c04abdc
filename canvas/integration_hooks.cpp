/*
 * Gives the accessibility hook an empty body, leaving the window unchanged.
 */
#include "canvas/integration_hooks.h"

namespace nevrane {

void ClearAccessibilityEntries(canvas_window&) {}

}  // namespace nevrane
