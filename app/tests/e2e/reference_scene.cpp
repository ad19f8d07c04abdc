// Draws a few canvas elements at fixed places, frame after frame, so an end-to-end test can
// compare the playground's texts and buttons with the same texts drawn on their own.
// Items: "clear:R:G:B", "rect:X:Y:W:H:R:G:B", "round:X:Y:W:R:G:B", "text:X:Y:SIZE:R:G:B:TEXT".
// Ends on Escape or when its window is closed.
#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The numbers keep the order of the argument's fields; text stays empty except for a text item.
struct item {
    std::string kind;
    std::vector<int> numbers;
    std::string text;
};

// Splits "kind:n:n:...[:text]"; a text item keeps everything after its sixth number.
bool parse(const std::string& argument, item& out) {
    const auto colon = argument.find(':');
    if (colon == std::string::npos) return false;
    out.kind = argument.substr(0, colon);
    // How many numbers each kind needs; 0 marks an unknown kind, which is refused. draw indexes
    // numbers without checking, so it relies on these counts.
    const std::size_t count = out.kind == "clear"   ? 3
                              : out.kind == "rect"  ? 7
                              : out.kind == "round" ? 6
                              : out.kind == "text"  ? 6
                                                    : 0;
    if (count == 0) return false;
    std::size_t at = colon + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const auto next = argument.find(':', at);
        const bool last = i + 1 == count;
        // Only the last number of an item without text may end the argument. In clear:1:2:3 no
        // colon follows the 3 and that is accepted, while a text item needs a colon after its
        // sixth number even if its text is empty.
        if (next == std::string::npos && !(last && out.kind != "text")) return false;
        try {
            // stoi throws when the field does not start with a number or does not fit an int, and
            // the item is then refused.
            out.numbers.push_back(
                std::stoi(argument.substr(at, next == std::string::npos ? std::string::npos : next - at)));
        } catch (const std::exception&) {
            return false;
        }
        at = next == std::string::npos ? argument.size() : next + 1;
    }
    // Taken whole from here, so the text may itself contain colons.
    if (out.kind == "text") out.text = argument.substr(at);
    return true;
}

void draw(const std::vector<item>& items) {
    // The same background as the playground's frame, used when no clear item is given; with
    // several, the last one wins wherever it stands.
    int clear[3] = {17, 27, 34};
    for (const auto& i : items)
        if (i.kind == "clear") std::copy(i.numbers.begin(), i.numbers.end(), clear);
    nevrane::BeginFrame(clear[0], clear[1], clear[2]);
    for (const auto& i : items) {
        const auto& n = i.numbers;
        if (i.kind == "rect") nevrane::DrawRectRgba(n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
        if (i.kind == "round") nevrane::DrawRoundedRectRgba(n[0], n[1], n[2], n[3], n[4], n[5]);
        if (i.kind == "text") nevrane::DrawTextStyled(i.text, n[0], n[1], n[2], n[3], n[4], n[5]);
    }
    nevrane::EndFrame();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<item> items;
    for (int a = 1; a < argc; ++a) {
        item parsed;
        // The arguments are all read before the window opens, so a bad one ends with status 2 and
        // no window.
        if (!parse(argv[a], parsed)) {
            std::fprintf(stderr, "reference_scene: cannot read item %s\n", argv[a]);
            return 2;
        }
        items.push_back(parsed);
    }
    try {
        nevrane::OpenWindow("Nevrane reference scene", 0);
        while (true) {
            nevrane::PumpMessages();
            if (!nevrane::CurrentWindowStillOpen()) break;
            draw(items);
            if (nevrane::KeyPressed("ESCAPE")) break;
            nevrane::SleepCancellable(16);
        }
    } catch (const nevrane::kelm_runtime_exception& error) {
        // A canvas call that throws once the window is gone counts as the normal end and goes on
        // to status 0.
        if (nevrane::CurrentWindowStillOpen()) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    nevrane::CloseAllWindows();
    return 0;
}
