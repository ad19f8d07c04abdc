// The frame being drawn, read back from the back buffer after the batch is drawn, and saved as PNG.
#include "nevrane/canvas/drawing.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/images/image_codec.h"
#include "canvas/window/canvas_runtime.h"
#include "nevrane/runtime/runtime_error.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace nevrane {

namespace {
frame_pixels ReadFrom(canvas_window& window) {
    FlushDrawing(window);
    frame_pixels frame;
    frame.width = std::max(window.client_width, 0);
    frame.height = std::max(window.client_height, 0);
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    std::vector<std::uint8_t> bgra(row * static_cast<std::size_t>(frame.height));
    if (!bgra.empty()) Platform().read_back_buffer(frame.width, frame.height, bgra.data());
    // Bottom row first in blue, green, red, alpha; turned into top row first RGBA.
    frame.rgba.resize(bgra.size());
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* from = bgra.data() + static_cast<std::size_t>(frame.height - 1 - y) * row;
        std::uint8_t* to = frame.rgba.data() + static_cast<std::size_t>(y) * row;
        for (std::size_t x = 0; x < row; x += 4) {
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
            to[x + 3] = from[x + 3];
        }
    }
    return frame;
}
}  // namespace

canvas_size FrameSize() {
    const canvas_window& window = RequireOpenWindow("FrameSize");
    return {std::max(window.client_width, 0), std::max(window.client_height, 0)};
}

frame_pixels ReadFramePixels() { return ReadFrom(RequireOpenWindow("ReadFramePixels")); }

void SaveFramePng(const std::string& path) {
    canvas_window& window = RequireOpenWindow("SaveFramePng");
    frame_pixels frame = ReadFrom(window);
    canvas_require(frame.width > 0 && frame.height > 0, "SaveFramePng: the window has no pixels to save");
    // An opaque window's frame is opaque: whatever alpha its framebuffer kept is not part of the
    // picture. A translucent window's alpha is.
    if (!window.translucent) {
        for (std::size_t i = 3; i < frame.rgba.size(); i += 4) frame.rgba[i] = 255;
    }
    rgba_pixels image{frame.width, frame.height, std::move(frame.rgba)};
    std::vector<std::uint8_t> bytes;
    std::string error;
    canvas_require(encode_png(image, bytes, error), "SaveFramePng failed for \"" + path + "\": " + error);
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    canvas_require(!stream.fail(), "SaveFramePng failed for \"" + path + "\": the file cannot be written");
}

}  // namespace nevrane
