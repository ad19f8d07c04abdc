#include "canvas/platform/win32/gdi_text_face.h"

#include <GL/gl.h>

namespace nevrane {

namespace {

constexpr unsigned kFirstGlyph = 32;
constexpr unsigned kGlyphCount = 96;

class gdi_text_face : public text_face {
public:
    gdi_text_face(HFONT font, unsigned list_base) : font_(font), list_base_(list_base) {}
    ~gdi_text_face() override {
        if (list_base_ != 0) glDeleteLists(list_base_, static_cast<GLsizei>(kGlyphCount));
        if (font_ != nullptr) DeleteObject(font_);
    }
    gdi_text_face(const gdi_text_face&) = delete;
    gdi_text_face& operator=(const gdi_text_face&) = delete;

    bool usable() const override { return list_base_ != 0; }

    void set_pen(float x, float baseline_y) override { glRasterPos2f(x, baseline_y); }

    void draw_run(const unsigned char* bytes, std::size_t count) override {
        if (list_base_ == 0 || count == 0) return;
        // A byte selects its own glyph.
        glListBase(list_base_ - kFirstGlyph);
        glCallLists(static_cast<GLsizei>(count), GL_UNSIGNED_BYTE, bytes);
    }

private:
    HFONT font_;
    unsigned list_base_;
};

// A glyph without pixels (the space) is a bitmap of size 0 whose only effect is its advance. Some
// drivers drop that advance inside a display list when the bitmap comes as a null pointer, which
// runs words together; such lists are recorded again with a pointer to an empty bitmap.
void RecordEmptyGlyphAdvances(HDC device_context, GLuint base) {
    static const GLubyte kNoPixels[4] = {0, 0, 0, 0};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (unsigned c = kFirstGlyph; c < kFirstGlyph + kGlyphCount; ++c) {
        GLYPHMETRICS metrics{};
        if (GetGlyphOutlineW(device_context, c, GGO_BITMAP, &metrics, 0, nullptr, &identity) != 0) continue;
        glNewList(base + (c - kFirstGlyph), GL_COMPILE);
        glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(metrics.gmCellIncX), static_cast<GLfloat>(metrics.gmCellIncY),
                 kNoPixels);
        glEndList();
    }
}

}  // namespace

HFONT CreateFace(int pixel_height, int weight) {
    // A negative height asks for the character height rather than the cell height.
    return CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

unsigned BuildGlyphLists(HDC device_context, HFONT font) {
    if (font == nullptr || device_context == nullptr) return 0;
    const GLuint base = glGenLists(static_cast<GLsizei>(kGlyphCount));
    if (base == 0) return 0;
    HGDIOBJ previous = SelectObject(device_context, font);
    if (previous == nullptr || previous == HGDI_ERROR) {
        glDeleteLists(base, static_cast<GLsizei>(kGlyphCount));
        return 0;
    }
    unsigned result = base;
    if (wglUseFontBitmapsW(device_context, kFirstGlyph, kGlyphCount, base)) {
        RecordEmptyGlyphAdvances(device_context, base);
    } else {
        glDeleteLists(base, static_cast<GLsizei>(kGlyphCount));
        result = 0;
    }
    SelectObject(device_context, previous);
    return result;
}

std::unique_ptr<text_face> create_gdi_text_face(int pixel_height, int weight) {
    HFONT font = CreateFace(pixel_height, weight);
    const unsigned base = BuildGlyphLists(wglGetCurrentDC(), font);
    return std::make_unique<gdi_text_face>(font, base);
}

}  // namespace nevrane
