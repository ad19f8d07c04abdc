#pragma once
// Xlib, the X extensions, the session-management libraries and GLX are opened when the X11
// backend starts, not when the program does: a program that never opens a window neither maps
// them nor needs them installed. Inside namespace nevrane each function the backend calls is a
// pointer of the same name, filled by load_x11_libraries, so the calls keep their usual spelling.
// Every X header whose functions are listed is included here, before the names are taken.
#include <GL/glx.h>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

// clang-format off
#define NEVRANE_XLIB_FUNCTIONS(F) \
    F(XAllocSizeHints) F(XChangeProperty) F(XCheckIfEvent) F(XCloseDisplay) F(XCloseIM) F(XConvertSelection) \
    F(XCreateBitmapFromData) F(XCreateColormap) F(XCreateFontCursor) F(XCreateGC) F(XCreateIC) \
    F(XCreateImage) F(XCreatePixmapCursor) F(XCreateWindow) F(XDefineCursor) F(XDeleteProperty) \
    F(XDestroyIC) F(XDestroyWindow) F(XEventsQueued) F(XFilterEvent) F(XFlush) F(XFree) \
    F(XFreeColormap) F(XFreeCursor) F(XFreeEventData) F(XFreeGC) F(XFreePixmap) F(XGetErrorText) \
    F(XGetEventData) F(XGetICValues) F(XGetIMValues) F(XGetInputFocus) F(XGetSelectionOwner) \
    F(XGetWindowAttributes) F(XGetWindowProperty) F(XGrabPointer) F(XIconifyWindow) F(XIfEvent) \
    F(XInternAtom) F(XLookupKeysym) F(XLookupString) F(XMapRaised) F(XMatchVisualInfo) \
    F(XMaxRequestSize) F(XMoveResizeWindow) F(XNextEvent) F(XOpenDisplay) F(XOpenIM) F(XPeekEvent) \
    F(XPending) F(XPutImage) F(XQueryExtension) F(XQueryPointer) F(XQueryTree) F(XRaiseWindow) \
    F(XRefreshKeyboardMapping) F(XSelectInput) F(XSendEvent) F(XSetClassHint) F(XSetErrorHandler) \
    F(XSetICFocus) F(XSetICValues) F(XSetIMValues) F(XSetIOErrorHandler) F(XSetInputFocus) \
    F(XSetLocaleModifiers) F(XSetSelectionOwner) F(XSetTransientForHint) F(XSetWMHints) F(XSetWMNormalHints) \
    F(XSetWMProtocols) F(XSupportsLocale) F(XSync) F(XTranslateCoordinates) F(XUngrabPointer) \
    F(XUnsetICFocus) F(XVaCreateNestedList) F(XVisualIDFromVisual) F(XWithdrawWindow) \
    F(XkbSetDetectableAutoRepeat) F(XrmDestroyDatabase) F(XrmGetResource) F(XrmGetStringDatabase) \
    F(XrmInitialize) F(Xutf8LookupString)
#define NEVRANE_XRANDR_FUNCTIONS(F) F(XRRFreeMonitors) F(XRRGetMonitors) F(XRRQueryExtension)
#define NEVRANE_XI_FUNCTIONS(F) F(XIFreeDeviceInfo) F(XIQueryDevice) F(XIQueryVersion) F(XISelectEvents)
#define NEVRANE_SM_FUNCTIONS(F) \
    F(SmcCloseConnection) F(SmcGetIceConnection) F(SmcOpenConnection) F(SmcSaveYourselfDone) F(SmcSetErrorHandler)
#define NEVRANE_ICE_FUNCTIONS(F) \
    F(IceConnectionNumber) F(IceInitThreads) F(IceProcessMessages) F(IceSetErrorHandler) F(IceSetIOErrorHandler)
#define NEVRANE_GLX_FUNCTIONS(F) \
    F(glXChooseFBConfig) F(glXCreateNewContext) F(glXDestroyContext) F(glXGetCurrentContext) \
    F(glXGetCurrentDisplay) F(glXGetCurrentDrawable) F(glXGetFBConfigAttrib) F(glXGetProcAddressARB) \
    F(glXGetVisualFromFBConfig) F(glXMakeCurrent) F(glXQueryExtensionsString) F(glXQueryVersion) \
    F(glXSwapBuffers)
// clang-format on

namespace nevrane {

#define NEVRANE_DECLARE_X11_FUNCTION(name) extern decltype(&::name) name;
NEVRANE_XLIB_FUNCTIONS(NEVRANE_DECLARE_X11_FUNCTION)
NEVRANE_XRANDR_FUNCTIONS(NEVRANE_DECLARE_X11_FUNCTION)
NEVRANE_XI_FUNCTIONS(NEVRANE_DECLARE_X11_FUNCTION)
NEVRANE_SM_FUNCTIONS(NEVRANE_DECLARE_X11_FUNCTION)
NEVRANE_ICE_FUNCTIONS(NEVRANE_DECLARE_X11_FUNCTION)
NEVRANE_GLX_FUNCTIONS(NEVRANE_DECLARE_X11_FUNCTION)
#undef NEVRANE_DECLARE_X11_FUNCTION

// Opens the libraries and fills every pointer above and the OpenGL functions (gl_functions.h),
// once per process; later calls return at once. Raises the canvas's error naming the library or
// the function that is missing, and tries again on the next call.
void load_x11_libraries();

// Opens the session manager's libraries (SM and ICE) and fills their pointers above, once per
// process; false when either is missing. The session services need them under any window
// system, and only they do.
bool load_session_manager_libraries();

}  // namespace nevrane
