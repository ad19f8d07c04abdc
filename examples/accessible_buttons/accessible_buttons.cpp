// Three buttons a screen reader can see and press. The canvas only draws pixels, so the program
// publishes what it drew: a root for its window and one element per button, with the same
// bounds it draws them at. When an accessibility client invokes a button the program prints
// "invoked <name>" and lights the button up; Pause becomes Resume and back, and clients are told
// of the new name. Escape or closing the window ends it with status 0.
#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

#include <array>
#include <cstdint>
#include <iostream>
#include <string>

namespace {

using namespace nevrane;

constexpr const char* kTitle = "Accessible buttons";

struct button {
    std::string name;
    accessible_bounds bounds;
    std::int32_t element = 0;
};

std::array<button, 3> buttons = {{
    {"Start", {100, 300, 240, 72}},
    {"Pause", {380, 300, 240, 72}},
    {"Reset", {660, 300, 240, 72}},
}};

constexpr accessible_bounds kHeading{100, 180, 800, 40};
constexpr const char* kHeadingText = "Press a button with a screen reader";

bool Publish() {
    const accessibility_result root = RegisterAccessibleRoot(kTitle, "Three buttons an accessibility client can press");
    if (root != accessibility_result::accepted) {
        std::cerr << "accessible_buttons: root refused: " << AccessibilityResultText(root) << '\n';
        return false;
    }
    const accessible_element_added heading = AddAccessibleElement(kHeadingText, accessible_role::text, kHeading);
    if (heading.result != accessibility_result::accepted) {
        std::cerr << "accessible_buttons: heading refused: " << AccessibilityResultText(heading.result) << '\n';
        return false;
    }
    for (button& each : buttons) {
        const accessible_element_added added = AddAccessibleElement(each.name, accessible_role::button, each.bounds);
        if (added.result != accessibility_result::accepted) {
            std::cerr << "accessible_buttons: " << each.name << " refused: " << AccessibilityResultText(added.result)
                      << '\n';
            return false;
        }
        each.element = added.element;
    }
    return true;
}

// Pause and Resume are one button that changes its name.
void Toggle(button& pressed) {
    if (pressed.name != "Pause" && pressed.name != "Resume") return;
    pressed.name = pressed.name == "Pause" ? "Resume" : "Pause";
    UpdateAccessibleElement(pressed.element, pressed.name, accessible_role::button, pressed.bounds);
}

// Reports every invocation since the last frame; answers the button pressed last, if any.
const button* ReportInvocations(const button* lit) {
    for (std::int32_t element = NextInvokedElement(); element != 0; element = NextInvokedElement()) {
        for (button& each : buttons) {
            if (each.element != element) continue;
            std::cout << "invoked " << each.name << std::endl;
            Toggle(each);
            lit = &each;
        }
    }
    return lit;
}

void DrawFrame(const button* lit) {
    BeginFrame(24, 28, 36);
    DrawTextStyled(kTitle, 100, 100, 330, 235, 238, 245);
    DrawTextStyled(kHeadingText, kHeading.x, kHeading.y, 400, 170, 178, 195);
    for (const button& each : buttons) {
        const bool on = &each == lit;
        const accessible_bounds& box = each.bounds;
        DrawRectRgba(box.x, box.y, box.width, box.height, on ? 70 : 52, on ? 150 : 60, on ? 240 : 78);
        DrawTextStyled(each.name, box.x + 24, box.y + 22, 400, 245, 247, 250);
    }
    EndFrame();
}

}  // namespace

int main() {
    try {
        OpenWindow(kTitle, 0);
        if (!Publish()) {
            CloseAllWindows();
            return 1;
        }
        const button* lit = nullptr;
        while (CurrentWindowStillOpen()) {
            if (KeyPressed("ESCAPE")) break;
            lit = ReportInvocations(lit);
            DrawFrame(lit);
            SleepCancellable(16);
        }
    } catch (const kelm_runtime_exception& error) {
        // A close that lands inside a frame makes the next canvas call fail: a normal end.
        if (CurrentWindowStillOpen()) {
            std::cerr << error.what() << '\n';
            return 1;
        }
    }
    CloseAllWindows();
    return 0;
}
