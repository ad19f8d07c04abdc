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
    if (!wglUseFontBitmapsW(device_context, kFirstGlyph, kGlyphCount, base)) {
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
