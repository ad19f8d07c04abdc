#pragma once
// The OpenGL 1.1 functions the shared drawing calls. Windows links opengl32, which every Windows
// has. Elsewhere each name below is, inside namespace nevrane, a pointer that the backend fills
// from its own loader when it starts (load_gl_functions), so the OpenGL library is opened only
// by programs that open a window, and the calls keep their usual spelling.
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

#include <string>

// clang-format off
#define NEVRANE_GL_FUNCTIONS(F) \
    F(glBegin) F(glBindTexture) F(glBlendFunc) F(glClear) F(glClearColor) F(glClearStencil) \
    F(glColor4f) F(glColor4ub) F(glColorMask) F(glColorPointer) F(glDeleteTextures) F(glDisable) \
    F(glDisableClientState) F(glDrawArrays) F(glEnable) F(glEnableClientState) F(glEnd) F(glFlush) \
    F(glGenTextures) F(glGetFloatv) F(glGetIntegerv) F(glGetTexLevelParameteriv) F(glIsEnabled) \
    F(glLoadIdentity) F(glLoadMatrixf) F(glMatrixMode) F(glOrtho) F(glPixelStorei) F(glReadBuffer) \
    F(glReadPixels) F(glScissor) F(glStencilFunc) F(glStencilMask) F(glStencilOp) F(glTexCoordPointer) \
    F(glTexEnvi) F(glTexImage2D) F(glTexParameteri) F(glTexSubImage2D) F(glVertex2f) F(glVertexPointer) \
    F(glViewport)
// clang-format on

#ifndef _WIN32
namespace nevrane {

#define NEVRANE_DECLARE_GL_FUNCTION(name) extern decltype(&::name) name;
NEVRANE_GL_FUNCTIONS(NEVRANE_DECLARE_GL_FUNCTION)
#undef NEVRANE_DECLARE_GL_FUNCTION

// Finds one OpenGL function of the backend's library by name; null when there is none.
using gl_function_lookup = void* (*)(const char* name);

// Fills every pointer through `lookup`, whose functions come from `library` (the name the error
// gives). Raises the canvas's error "window/canvas system library {0} lacks {1}" naming the first
// function the lookup cannot find.
void load_gl_functions(gl_function_lookup lookup, const std::string& library);

}  // namespace nevrane
#endif
