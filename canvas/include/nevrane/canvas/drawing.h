#pragma once
// Drawing beyond the first shapes: images, anti-aliased shapes, clipping, transforms, batched
// drawing and reading a frame back. Like everything in canvas.h, these work on the window the
// program opened last, between BeginFrame and EndFrame, and throw kelm_runtime_exception with
// "window/canvas runtime window is not open for <name>" when there is no open window.
//
// Coordinates are pixels of the client area (origin top-left, y down) as seen through the current
// transform; angles are in degrees, clockwise on the screen (0 points right). Colours are sRGB
// channels 0..255 with a straight alpha; on the sRGB framebuffer, blending, anti-aliased edges and
// image filtering all happen in linear light.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nevrane {

struct rgba_colour {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
};

struct point_2d {
    float x = 0.0f;
    float y = 0.0f;
};

// Images.

// An image held by the program: the texture lives in the window that was current when it was made
// and goes when the window closes or the image is released. Its size never changes.
struct canvas_image {
    std::int32_t id = 0;  // 0: no image
    int width = 0;
    int height = 0;
};

enum class image_filter { nearest, linear };

// A rectangle of an image's pixels (a sprite of a sheet).
struct image_region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Decodes a PNG or JPEG file. A missing, unreadable, truncated or corrupt file, an unknown format
// or an image above 16384 pixels a side throws kelm_runtime_exception with a message that names
// the file and says what was wrong.
canvas_image LoadImageFile(const std::string& path);
// The same from bytes in memory; `name` stands for the file in error messages.
canvas_image LoadImageMemory(const void* bytes, std::size_t size, const std::string& name);
// An image of width x height sRGB pixels of 4 bytes (red, green, blue, straight alpha), top row
// first. Throws for a size below 1 or above 16384 a side.
canvas_image CreateImageRgba(int width, int height, const std::uint8_t* rgba);
// Replaces every pixel (the image's own size, same layout as CreateImageRgba).
void UpdateImageRgba(const canvas_image& image, const std::uint8_t* rgba);
// Frees the image's texture; drawing it afterwards throws. Releasing an image twice, or an image
// whose window has closed (even with no window open), does nothing.
void ReleaseImage(const canvas_image& image);
// Draws the whole image into the rectangle with the given alpha (0..255) and filter. Nearest
// filtering at 1:1 or at whole multiples puts each pixel exactly; linear filtering mixes
// neighbouring pixels in linear light.
void DrawImage(const canvas_image& image, float x, float y, float width, float height, int alpha,
               image_filter filter);
// Draws the part of the image inside `source` (clamped to the image) into the rectangle.
void DrawImageRegion(const canvas_image& image, const image_region& source, float x, float y, float width,
                     float height, int alpha, image_filter filter);

// Shapes with anti-aliased edges: a pixel half covered by the shape gets half its alpha. Edges
// that fall on pixel boundaries (whole coordinates, no rotation) cover whole pixels exactly.

// A rectangle of any colour and alpha.
void FillRect(float x, float y, float width, float height, rgba_colour colour);
void FillCircle(float cx, float cy, float radius, rgba_colour colour);
void FillEllipse(float cx, float cy, float radius_x, float radius_y, rgba_colour colour);
// The slice of the circle between the angles start and start + sweep (|sweep| >= 360: the circle).
void FillPie(float cx, float cy, float radius, float start_degrees, float sweep_degrees, rgba_colour colour);
// Corners of the given radius, made smaller where the rectangle is too small for them.
void FillRoundedRect(float x, float y, float width, float height, float radius, rgba_colour colour);
// Any simple polygon, convex or concave, in either winding; fewer than 3 points draw nothing.
// Self-intersecting outlines are filled as well as their triangulation allows.
void FillPolygon(std::span<const point_2d> points, rgba_colour colour);

// Outlines: `thickness` pixels wide, centred on the path.
enum class line_join { mitre, round, bevel };
void StrokeCircle(float cx, float cy, float radius, float thickness, rgba_colour colour);
void StrokeEllipse(float cx, float cy, float radius_x, float radius_y, float thickness, rgba_colour colour);
// The arc from angle start to start + sweep, with square (butt) ends.
void StrokeArc(float cx, float cy, float radius, float start_degrees, float sweep_degrees, float thickness,
               rgba_colour colour);
void StrokeRoundedRect(float x, float y, float width, float height, float radius, float thickness,
                       rgba_colour colour);
// Connected segments through the points with the given joins (a mitre longer than four times the
// thickness becomes a bevel) and butt ends; `closed` joins the last point back to the first.
void StrokePolyline(std::span<const point_2d> points, float thickness, line_join join, rgba_colour colour,
                    bool closed = false);

// Clipping and transforms. Both start afresh with every frame: no clip, no transform.

// Limits drawing to the rectangle, intersected with the clip already in force. The rectangle goes
// through the current transform; when that rotates it, the clip is the axis-aligned box around
// the rotated rectangle (clips are always axis-aligned in the window).
void PushClipRect(float x, float y, float width, float height);
// Restores the clip in force before the matching PushClipRect; throws when there is none.
void PopClip();
// Saves the current transform; PopTransform restores it (throws when nothing was saved).
void PushTransform();
void PopTransform();
// Each of these changes the current transform so that what is drawn next is moved, scaled or
// rotated first and then placed by the transform before: the last one named acts first.
void Translate(float dx, float dy);
// Scales about the point (cx, cy).
void Scale(float sx, float sy, float cx = 0.0f, float cy = 0.0f);
// Rotates clockwise about the point (cx, cy).
void Rotate(float degrees, float cx = 0.0f, float cy = 0.0f);
// Back to no transform (the saved ones stay saved).
void ResetTransform();

// Batched drawing: consecutive draws that share their state go to OpenGL together. It is on by
// default; turned off, the first shapes (DrawLineRgba, DrawRectRgba, DrawRoundedRectRgba) and
// DrawTextStyled go one by one in immediate mode (the same pixels either way).
void SetBatchedDrawing(bool batched);

// Reading a frame back.

// The client area's size in pixels now (it follows the window as it is resized).
struct canvas_size {
    int width = 0;
    int height = 0;
};
canvas_size FrameSize();

// Pixels of the frame being drawn (call before EndFrame): width x height, 4 bytes (red, green,
// blue, alpha) each, top row first.
struct frame_pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
frame_pixels ReadFramePixels();
// Writes ReadFramePixels() to a PNG file (8 bits a channel, opaque for an opaque window); throws
// with the file's name when it cannot be written.
void SaveFramePng(const std::string& path);

}  // namespace nevrane
