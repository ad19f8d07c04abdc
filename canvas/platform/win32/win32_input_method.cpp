// Placing the input method's composition and candidate windows at the caret.
#include "canvas/platform/win32/win32_platform.h"

#include <imm.h>

namespace nevrane {

void win32_platform::place_input_method_windows(native_window window, screen_point composition,
                                                screen_point candidate) {
    const HWND hwnd = AsHwnd(window);
    const HIMC context = ImmGetContext(hwnd);
    if (context == nullptr) return;
    COMPOSITIONFORM composition_form{};
    composition_form.dwStyle = CFS_POINT;
    composition_form.ptCurrentPos = {composition.x, composition.y};
    ImmSetCompositionWindow(context, &composition_form);
    // The candidate list opens below the caret and keeps out of its rectangle.
    CANDIDATEFORM candidate_form{};
    candidate_form.dwIndex = 0;
    candidate_form.dwStyle = CFS_EXCLUDE;
    candidate_form.ptCurrentPos = {candidate.x, candidate.y};
    candidate_form.rcArea = {composition.x, composition.y, composition.x + 1, candidate.y};
    ImmSetCandidateWindow(context, &candidate_form);
    ImmReleaseContext(hwnd, context);
}

}  // namespace nevrane
