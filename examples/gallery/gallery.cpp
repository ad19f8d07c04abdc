// gallery: every drawing primitive of the canvas in one resizable window: anti-aliased shapes,
// outlines with their joins, clipped and transformed panels, text, and the sprite sheet beside
// this file (sprites.png, made by make_sprites.py) drawn 1:1, scaled, faded and cut into sprites.
//
// Ends on Escape or when the window is closed. `gallery --frames N` ends by itself after N frames;
// with `--save FILE.png` it saves its last frame as a PNG file first. `--image FILE` names
// another sprite sheet.
#include <nevrane/canvas/canvas.h>
#include <nevrane/canvas/drawing.h>
#include <nevrane/runtime/runtime_error.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef NEVRANE_GALLERY_IMAGE
// Applies only when the build has not defined the path itself; --image replaces either at run
// time.
#define NEVRANE_GALLERY_IMAGE "sprites.png"
#endif

namespace {

using nevrane::point_2d;
using nevrane::rgba_colour;

// Answers the argument after the first match of `name`. The loop stops one short of the end, so a
// name given last, with no value behind it, counts as absent and gives the fallback. The pointer
// is into argv or is the fallback itself, so the caller frees nothing.
const char* option(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    }
    return fallback;
}

// The outer box in window pixels, title strip included; the drawing area starts 28 px below its
// top.
struct panel {
    float x, y, width, height;
};

// A titled panel with a dark rounded background; what is drawn inside is clipped to it.
void begin_panel(const panel& p, const char* title) {
    nevrane::FillRoundedRect(p.x, p.y, p.width, p.height, 10, {34, 38, 48, 255});
    // Half a pixel inward and one pixel smaller, the outline runs through the middle of the border
    // pixels when the panel lies on whole pixels, so a 1 px line stays sharp.
    nevrane::StrokeRoundedRect(p.x + 0.5f, p.y + 0.5f, p.width - 1, p.height - 1, 10, 1, {70, 78, 96, 255});
    nevrane::DrawTextStyled(title, static_cast<int>(p.x) + 12, static_cast<int>(p.y) + 8, 100, 200, 205, 215);
    // The title is drawn first because it lies above this clip. The clip leaves 4 px free at the
    // left, right and bottom (28 + height - 32 = height - 4). It is pushed before the translation
    // because its numbers are window coordinates.
    nevrane::PushClipRect(p.x + 4, p.y + 28, p.width - 8, p.height - 32);
    nevrane::PushTransform();
    // From here (0, 0) is the top left of the drawing area, so the panel functions need only their
    // width and height.
    nevrane::Translate(p.x, p.y + 28);
}

// Undoes the pushes of begin_panel in reverse order. A panel function must pop whatever it pushed
// itself, or these calls remove the wrong entries and the next panel is shifted or cut.
void end_panel() {
    nevrane::PopTransform();
    nevrane::PopClip();
}

void circles_and_ellipses(float w, float h) {
    // The smaller limit keeps the shapes inside at any window shape: the outlined ellipse reaches
    // 5.4 r, at most 0.675 w, and the first circle's top stays at 0.05 h or lower.
    const float r = std::min(w / 8, h / 4);
    nevrane::FillCircle(r * 1.3f, h * 0.3f, r, {240, 90, 70, 255});
    nevrane::StrokeCircle(r * 3.6f, h * 0.3f, r * 0.9f, 3, {250, 200, 80, 255});
    nevrane::FillEllipse(r * 1.6f, h * 0.72f, r * 1.3f, r * 0.55f, {80, 170, 240, 200});
    nevrane::StrokeEllipse(r * 4.2f, h * 0.72f, r * 1.2f, r * 0.5f, 1.5f, {160, 230, 140, 255});
    // Translucent circles overlap in linear light.
    for (int i = 0; i < 3; ++i) {
        const rgba_colour colours[3] = {{255, 60, 60, 140}, {60, 255, 60, 140}, {60, 60, 255, 140}};
        // i - 1 gives -1, 0 and 1 for the sideways offset and the middle circle is raised, so the
        // three form a triangle with a shared overlap.
        nevrane::FillCircle(w * 0.78f + (i - 1) * r * 0.5f, h * 0.45f + (i == 1 ? -r * 0.4f : 0), r * 0.7f, colours[i]);
    }
}

void arcs_and_pies(float w, float h, int frame) {
    const float r = std::min(w / 6, h / 2.6f);
    nevrane::FillPie(r * 1.3f, h * 0.45f, r, -90, 250, {250, 170, 60, 255});
    // The pies take a start and a sweep in degrees: -90 + 250 = 160, where this one starts, and
    // its 110 complete the circle. Its centre is 0.1 r further right, which sets the slice apart.
    nevrane::FillPie(r * 1.4f, h * 0.45f, r, 160, 110, {90, 200, 170, 255});
    const float sweep = static_cast<float>((frame * 4) % 360);
    nevrane::StrokeArc(w * 0.62f, h * 0.45f, r * 0.9f, -90, 360, 6, {60, 66, 80, 255});
    // Drawn over the full grey ring, so it must come second. The sweep grows 4 degrees a frame and
    // starts again after 90 frames; the minimum of 30 keeps an arc visible in frames 0 to 7.
    nevrane::StrokeArc(w * 0.62f, h * 0.45f, r * 0.9f, -90, std::max(sweep, 30.0f), 6, {120, 200, 255, 255});
    nevrane::StrokeArc(w * 0.62f, h * 0.45f, r * 0.6f, 200, -160, 2, {240, 120, 200, 255});
}

void rounded_and_translucent(float w, float h) {
    const float radii[4] = {0, 4, 14, 40};
    for (int i = 0; i < 4; ++i) {
        nevrane::FillRoundedRect(12 + i * (w - 24) / 4, 10, (w - 24) / 4 - 10, h * 0.38f, radii[i],
                                 {90 + i * 40, 110, 200 - i * 30, 255});
    }
    for (int i = 0; i < 5; ++i) {
        // Each bar is two steps wide, so it overlaps half of the next one and shows the blending.
        // The last ends at w - 40.
        nevrane::FillRect(20 + i * (w - 60) / 6, h * 0.55f, (w - 60) / 3, h * 0.3f,
                          {255, 255 - i * 40, 80 + i * 30, 90});
    }
}

void polygons_and_joins(float w, float h) {
    std::vector<point_2d> star;
    const float cx = w * 0.22f, cy = h * 0.33f, outer = std::min(w * 0.18f, h * 0.3f);
    for (int i = 0; i < 10; ++i) {
        // Angles in radians: start at -90 degrees, which is up because y grows downwards, then
        // steps of 36 degrees. Even points lie on the outer radius and odd ones on the inner,
        // giving five tips.
        const float a = -1.5708f + i * 0.6283f;
        const float r = i % 2 == 0 ? outer : outer * 0.42f;
        star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    nevrane::FillPolygon(star, {250, 220, 90, 255});
    // The fourth point lies right of the back edge (0.65 w against 0.55 w), so the arrow is
    // concave, like the star.
    const std::vector<point_2d> arrow = {{w * 0.55f, h * 0.1f}, {w * 0.9f, h * 0.33f}, {w * 0.55f, h * 0.56f},
                                         {w * 0.65f, h * 0.33f}};
    nevrane::FillPolygon(arrow, {110, 220, 160, 255});
    const nevrane::line_join joins[3] = {nevrane::line_join::mitre, nevrane::line_join::round,
                                         nevrane::line_join::bevel};
    for (int i = 0; i < 3; ++i) {
        const float x = w * 0.2f + i * w * 0.27f;
        const std::vector<point_2d> zigzag = {{x - w * 0.1f, h * 0.95f}, {x, h * 0.75f}, {x + w * 0.1f, h * 0.95f}};
        nevrane::StrokePolyline(zigzag, 9, joins[i], {200, 160, 255, 255});
        // A thin line over the same points shows the true path, so the shape each join adds at the
        // corner can be seen.
        nevrane::StrokePolyline(zigzag, 1, nevrane::line_join::mitre, {40, 20, 60, 255});
    }
}

void clipped(float w, float h) {
    // Rings cut by a clip inside the panel's own clip: the two intersect.
    nevrane::PushClipRect(w * 0.1f, h * 0.15f, w * 0.55f, h * 0.6f);
    // Largest first, from radius 168 down to 14; in the other order the big circles would cover
    // the small ones.
    for (int i = 12; i > 0; --i) {
        nevrane::FillCircle(w * 0.6f, h * 0.5f, static_cast<float>(i) * 14, {30 + i * 18, 80, 220 - i * 14, 255});
    }
    nevrane::DrawTextStyled("clipped text runs off the edge of its clip", static_cast<int>(w * 0.12f),
                            static_cast<int>(h * 0.62f), 300, 255, 255, 255);
    // Popped before the outline of the same rectangle is drawn, or the clip could cut the
    // outline's outer half.
    nevrane::PopClip();
    nevrane::StrokeRoundedRect(w * 0.1f, h * 0.15f, w * 0.55f, h * 0.6f, 0, 1, {255, 255, 255, 120});
}

void transformed(float w, float h, int frame, const nevrane::canvas_image& sprites) {
    const float cx = w * 0.3f, cy = h * 0.5f;
    for (int i = 0; i < 6; ++i) {
        // Each bar has its own push and pop, so the rotations do not add up. Bars stand 60 degrees
        // apart and turn 2 degrees a frame, a full turn in 180 frames.
        nevrane::PushTransform();
        nevrane::Rotate(static_cast<float>(frame * 2 + i * 60), cx, cy);
        nevrane::FillRoundedRect(cx + 18, cy - 6, 46, 12, 6, {120 + i * 20, 200 - i * 20, 240, 220});
        nevrane::PopTransform();
    }
    nevrane::PushTransform();
    nevrane::Scale(1.6f, 1.6f, w * 0.62f, h * 0.3f);
    nevrane::Rotate(-12, w * 0.62f, h * 0.3f);
    nevrane::DrawTextStyled("scaled", static_cast<int>(w * 0.55f), static_cast<int>(h * 0.2f), 300, 250, 250, 250);
    nevrane::PopTransform();
    // An id of 0 means that no sheet was loaded. Otherwise the fourth sprite is drawn at 48 px,
    // offset by 24 so that its middle is the pivot.
    if (sprites.id != 0) {
        nevrane::PushTransform();
        nevrane::Rotate(static_cast<float>(frame * 3), w * 0.75f, h * 0.7f);
        nevrane::DrawImageRegion(sprites, {96, 0, 32, 32}, w * 0.75f - 24, h * 0.7f - 24, 48, 48, 255,
                                 nevrane::image_filter::linear);
        nevrane::PopTransform();
    }
}

void images(float w, float h, const nevrane::canvas_image& sprites) {
    if (sprites.id == 0) {
        nevrane::DrawTextStyled("no sprite sheet", 12, 12, 100, 255, 120, 120);
        return;
    }
    nevrane::DrawImage(sprites, 12, 8, 128, 32, 255, nevrane::image_filter::nearest);  // 1:1
    nevrane::DrawImageRegion(sprites, {0, 0, 32, 32}, 12, 48, 96, 96, 255, nevrane::image_filter::nearest);
    nevrane::DrawImageRegion(sprites, {0, 0, 32, 32}, 116, 48, 96, 96, 255, nevrane::image_filter::linear);
    for (int i = 0; i < 4; ++i) {
        // Sprite i starts at x = 32 i in the sheet; opacity falls through 255, 195, 135 and 75.
        nevrane::DrawImageRegion(sprites, {32 * i, 0, 32, 32}, 12 + i * 40.0f, 156, 32, 32, 255 - i * 60,
                                 nevrane::image_filter::nearest);
    }
    nevrane::DrawTextStyled("1:1; x3 nearest and linear;", 12, 200, 100, 170, 175, 190);
    nevrane::DrawTextStyled("sprites fading out", 12, 218, 100, 170, 175, 190);
    // This panel uses fixed pixel positions, so a small window clips its lower rows. The casts
    // only silence unused-parameter warnings.
    static_cast<void>(w);
    static_cast<void>(h);
}

void first_shapes(float w, float h) {
    nevrane::DrawRectRgba(12, 10, static_cast<int>(w * 0.3f), 40, 52, 120, 220);
    nevrane::DrawRoundedRectRgba(static_cast<int>(w * 0.36f), 10, static_cast<int>(w * 0.3f), 200, 120, 90);
    nevrane::DrawLineRgba(12, static_cast<int>(h * 0.55f), static_cast<int>(w * 0.6f), static_cast<int>(h * 0.4f), 5,
                          255, 160, 40, 200);
    // The numbers 330, 300 and 100 select the face; they are not pixel heights.
    nevrane::DrawTextStyled("Text 28 px", 12, static_cast<int>(h * 0.6f), 330, 240, 240, 240);
    nevrane::DrawTextStyled("Text 20 px", 12, static_cast<int>(h * 0.6f) + 40, 300, 220, 220, 220);
    nevrane::DrawTextStyled("Text 15 px", 12, static_cast<int>(h * 0.6f) + 70, 100, 200, 200, 200);
}

// Leaves the frame open: the caller must call EndFrame, and can save the picture before that.
void draw_frame(int frame, const nevrane::canvas_image& sprites) {
    nevrane::BeginFrame(18, 20, 26);
    const nevrane::canvas_size size = nevrane::FrameSize();
    const float margin = 12;
    // One margin is taken off first because each cell holds a panel and one margin. At width 1212
    // a cell is 300 and a panel 288; the panels start at 12, 312, 612 and 912, and the last ends
    // 12 short of the edge.
    const float cell_w = (static_cast<float>(size.width) - margin) / 4;
    const float cell_h = (static_cast<float>(size.height) - margin) / 2;
    // The order must match the cases of the switch below.
    const char* titles[8] = {"Circles and ellipses", "Arcs and pies", "Rounded and translucent",
                             "Polygons and joins", "Clipped",       "Transformed",
                             "Images",                "First shapes and text"};
    for (int i = 0; i < 8; ++i) {
        // Column and row come from the index: panel 6 is in column 2 of row 1, by integer
        // division.
        const panel p{margin + (i % 4) * cell_w, margin + static_cast<float>(i / 4) * cell_h, cell_w - margin,
                      cell_h - margin};
        begin_panel(p, titles[i]);
        const float w = p.width, h = p.height - 28;
        switch (i) {
            case 0: circles_and_ellipses(w, h); break;
            case 1: arcs_and_pies(w, h, frame); break;
            case 2: rounded_and_translucent(w, h); break;
            case 3: polygons_and_joins(w, h); break;
            case 4: clipped(w, h); break;
            case 5: transformed(w, h, frame, sprites); break;
            case 6: images(w, h, sprites); break;
            default: first_shapes(w, h); break;
        }
        end_panel();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Negative means no limit. Text that is not a number reads as 0, which opens the window and
    // draws no frame.
    const long frames = std::strtol(option(argc, argv, "--frames", "-1"), nullptr, 10);
    const char* save = option(argc, argv, "--save", nullptr);
    const char* image_path = option(argc, argv, "--image", NEVRANE_GALLERY_IMAGE);
    try {
        nevrane::OpenWindow("gallery", 0);
    } catch (const nevrane::kelm_runtime_exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    int status = 0;
    try {
        // Stays at id 0 when loading fails, which the panels and the release below test for.
        nevrane::canvas_image sprites;
        try {
            sprites = nevrane::LoadImageFile(image_path);
        } catch (const nevrane::kelm_runtime_exception& error) {
            std::fprintf(stderr, "%s\n", error.what());  // the gallery goes on without it
        }
        for (long frame = 0; frames < 0 || frame < frames; ++frame) {
            nevrane::PumpMessages();
            if (!nevrane::CurrentWindowStillOpen()) break;
            draw_frame(static_cast<int>(frame), sprites);
            // True only with a frame limit, so --save writes nothing without --frames or when
            // Escape or a close ends the loop earlier.
            const bool last = frames >= 0 && frame + 1 == frames;
            if (last && save != nullptr) nevrane::SaveFramePng(save);
            nevrane::EndFrame();
            if (nevrane::KeyPressed("ESCAPE")) break;
            nevrane::SleepCancellable(16);
        }
        if (sprites.id != 0) nevrane::ReleaseImage(sprites);
    } catch (const nevrane::kelm_runtime_exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    // Reached after a failure too, because the handler above only sets the status.
    nevrane::CloseAllWindows();
    return status;
}
