// Reading the clipboard's text, with a bounded wait for its owner.
#include "canvas/window/canvas_runtime.h"
#include "nevrane/canvas/window.h"

namespace nevrane {

namespace {
// Long enough for a busy owner on a loaded machine, short enough that a program that asked on a
// key press does not look hung.
constexpr int kClipboardPatienceMs = 1000;
}  // namespace

clipboard_text ReadClipboardText() {
    const canvas_window& window = RequireOpenWindow("ReadClipboardText");
    return Platform().read_clipboard_text(window.window, kClipboardPatienceMs);
}

}  // namespace nevrane
